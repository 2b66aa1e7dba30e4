/*
 * Defines both page events and sends an export selection through the sender's handler, which
 * passes command events up to parents.
 */
#include "views/psExportSelection.h"

#include <wx/window.h>

wxDEFINE_EVENT(psEVT_EXPORT_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(psEVT_FOLLOW_REFERENCE, wxCommandEvent);

void psSendExportSelected(wxWindow* from, int exportIndex)
{
    wxCommandEvent event(psEVT_EXPORT_SELECTED, from->GetId());
    event.SetEventObject(from);
    event.SetInt(exportIndex);
    from->GetEventHandler()->ProcessEvent(event);
}

/*
 * Fills the Sound tab's two labels for a Sound or Music export. ShowSound clears both labels and
 * reads the stored sound. It then writes a format line, decoded from the header for a WAV file or
 * else the type and size, and a line with the stored file's size and offset. If the read fails,
 * only the reason is shown.
 */
#include "views/psSoundTab.h"

#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgSoundData.h"
#include "package/pkgWaveFormat.h"

#include <exception>

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// A count with its thousands grouped: "48,213".
wxString Grouped(uint64_t value)
{
    wxString digits = wxString::Format("%llu", static_cast<unsigned long long>(value));
    // Commas are inserted from the right, every three digits, at the highest position first, so no
    // insert shifts a position still to come. For example, "1234567" gets a comma at 4, then at 1,
    // giving "1,234,567".
    for (int at = static_cast<int>(digits.length()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

wxString Bytes(uint64_t count)
{
    return Grouped(count) + (count == 1 ? " byte" : " bytes");
}
} // namespace

psSoundTab::psSoundTab(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    m_format = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                "psSoundFormat");
    m_file = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              "psSoundFile");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_format, 0, wxEXPAND | wxALL, 6);
    // This label has no top border, so the two labels are 6 pixels apart, not 12.
    sizer->Add(m_file, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizer(sizer);
}

void psSoundTab::Clear()
{
    m_format->SetLabel(wxString());
    m_file->SetLabel(wxString());
}

void psSoundTab::ShowSound(const pkgPackage& package, const pkgObjectData& data, bool music)
{
    // Clearing first means a failed read leaves no text from the previous object.
    Clear();
    pkgSoundFile sound;
    try
    {
        sound = pkgReadSound(package, data, music);
    }
    catch (const std::exception& e)
    {
        m_format->SetLabel(wxString(music ? "The song" : "The sound") +
                           " cannot be read: " + wxString::FromUTF8(e.what()));
        // The label's size follows its text, so the panel is laid out again after each change.
        Layout();
        return;
    }
    const wxString type = psAnsiToWx(sound.FileType);
    // The type is compared without regard to case. The header is read from the object's bytes,
    // starting at Start and Size bytes long.
    if (psStricmp(sound.FileType, "WAV") == 0)
    {
        try
        {
            const pkgWaveFormat format =
                pkgReadWaveFormat(data.Bytes().data() + sound.Start, sound.Size);
            m_format->SetLabel(wxString::FromUTF8(format.Describe()));
        }
        catch (const std::exception& e)
        {
            // A header that cannot be read still leaves the stored-file line below it.
            m_format->SetLabel(type +
                               ": the format cannot be read: " + wxString::FromUTF8(e.what()));
        }
    }
    else
    {
        m_format->SetLabel(type + ": " + Bytes(sound.Size));
    }
    m_file->SetLabel(wxString::Format("Stored file: %s at 0x%08llX", Bytes(sound.Size),
                                      static_cast<unsigned long long>(sound.Offset)));
    Layout();
}

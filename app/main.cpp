#include "app/wxPakscopeApp.h"

wxIMPLEMENT_APP(wxPakscopeApp);

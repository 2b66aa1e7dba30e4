#include "base/psProduct.h"

// The program's name and version, as psProduct.h declares them.
const wxString g_productName = "Pakscope";
const wxString g_productVersion = "v0.2";

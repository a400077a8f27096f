// The class library's resource module: where its strings, dialogs and menus
// come from. The program's own module until a language resource module is set.
#pragma once

#include "platform/win32/windows.h"

HINSTANCE AfxGetResourceHandle();
// A null handle goes back to the program's own module.
void AfxSetResourceHandle(HINSTANCE hInstResource);

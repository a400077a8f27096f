// Registers the functions that code looks up at run time in the system
// libraries of the window side; the kernel's own are in the module table.
#include "platform/gdi/wingdi.h"
#include "platform/user/winuser.h"
#include "platform/win32/windows.h"

namespace {

// Function is deduced from each argument, so one helper takes every signature. The cast drops that
// signature: a caller must cast the FARPROC back to the function's exact type before calling it,
// as a call through another type is undefined.
template <class Function>
FARPROC Export(Function* function) {
    return reinterpret_cast<FARPROC>(function);
}

// The lambda runs while this file's static variables are initialized, so nobody has to call a
// registration function. The order against other files' static initializers is unspecified, so a
// lookup made from one of those may come too early.
const bool g_registered = [] {
    platform::RegisterSystemLibrary("msimg32.dll", {{"GradientFill", Export(&GradientFill)}});
    // The compiler ties no string to the function beside it: a misspelt name still builds.
    platform::RegisterSystemLibrary(
        "uxtheme.dll", {
                           {"IsThemeActive", Export(&IsThemeActive)},
                           {"SetWindowTheme", Export(&SetWindowTheme)},
                           {"OpenThemeData", Export(&OpenThemeData)},
                           {"DrawThemeBackground", Export(&DrawThemeBackground)},
                           {"CloseThemeData", Export(&CloseThemeData)},
                           {"DrawThemeText", Export(&DrawThemeText)},
                           {"GetThemeBackgroundContentRect", Export(&GetThemeBackgroundContentRect)},
                           {"GetThemePartSize", Export(&GetThemePartSize)},
                       });
    platform::RegisterSystemLibrary("dwmapi.dll", {
                                                      {"DwmIsCompositionEnabled", Export(&DwmIsCompositionEnabled)},
                                                      {"DwmGetColorizationColor", Export(&DwmGetColorizationColor)},
                                                      {"DwmGetWindowAttribute", Export(&DwmGetWindowAttribute)},
                                                  });
    platform::RegisterSystemLibrary(
        "user32.dll", {
                          {"SetLayeredWindowAttributes", Export(&SetLayeredWindowAttributes)},
                          {"SetThreadDpiAwarenessContext", Export(&SetThreadDpiAwarenessContext)},
                      });
    return true;
}();

}  // namespace

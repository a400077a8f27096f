// The standard classes exist from the program's start, as the system's do;
// InitCommonControlsEx only confirms them.
#include "platform/controls/commoncontrols.h"
#include "platform/controls/internal/registration.h"

#include <mutex>

namespace platform::controls {

void RegisterStandardClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterButtonClass();
        RegisterEditClass();
        RegisterStaticClass();
        RegisterListBoxClasses();
        RegisterComboBoxClass();
        RegisterScrollBarClass();
        RegisterProgressClass();
        RegisterToolTipClass();
        RegisterHeaderClass();
        RegisterListViewClass();
        RegisterTreeViewClass();
        RegisterTabControlClass();
        RegisterRichTextViewClass();
    });
}

namespace {

// Runs when the program starts (the library is linked whole).
const bool registeredAtStart = (RegisterStandardClasses(), true);

}  // namespace

}  // namespace platform::controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    platform::controls::RegisterStandardClasses();
    return TRUE;
}

void InitCommonControls() { platform::controls::RegisterStandardClasses(); }

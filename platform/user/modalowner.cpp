#include "platform/user/modalowner.h"

#include "platform/user/internal/input.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/winuser.h"

namespace platform {

namespace {

// A window that can take the activation or the focus back.
bool StillThere(HWND hwnd) { return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

}  // namespace

ModalOwner::ModalOwner(HWND owner) : owner_(owner && IsWindow(owner) ? owner : nullptr) {
    // A menu open now (the modal window comes from a timer or another
    // program's request taken in the menu's loop) closes first: the desktop
    // would show the modal window under it, and the keys would stay the menu's.
    if (user::IsGuiThread())
        user::CloseQtPopups();
    active_ = GetActiveWindow();
    for (HWND focus = GetFocus(); focus && (GetWindowLongW(focus, GWL_STYLE) & WS_CHILD); focus = GetParent(focus))
        focus_.push_back(focus);
    // Deactivated before it is disabled: disabling takes the focus away
    // first, and the window would keep none for later.
    if (active_)
        user::ActivateWindow(nullptr, WA_INACTIVE);
    if (owner_ && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, FALSE);
        disabled_ = true;
    }
}

ModalOwner::~ModalOwner() { End(); }

void ModalOwner::End() {
    if (ended_)
        return;
    ended_ = true;
    if (disabled_ && IsWindow(owner_))
        EnableWindow(owner_, TRUE);
    const HWND back = StillThere(active_) ? active_ : StillThere(owner_) ? owner_ : nullptr;
    if (!back)
        return;
    SetActiveWindow(back);
    // The window's own activation may have put the focus elsewhere (a frame
    // on its view); the control that had the keys gets them back, also one
    // in a window that floated off the active one (a tool box).
    for (HWND focus : focus_)
        if (StillThere(focus) && StillThere(GetAncestor(focus, GA_ROOT))) {
            if (GetFocus() != focus)
                SetFocus(focus);
            return;
        }
}

}  // namespace platform

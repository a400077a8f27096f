// The owner of a modal window while the modal window runs, and the keyboard
// given back when it ends: every modal loop of the layer (dialogs, property
// sheets, message boxes, Qt's dialogs) and of the class library goes through
// it, so that all of them hand the activation back alike.
#pragma once

#include "platform/user/handles.h"

#include <vector>

namespace platform {

// Made before the modal window is: a pop-up menu open then closes (the modal
// window comes in front of everything the person sees), the window that is
// active then hears that it loses the activation (a dialog keeps its focus
// control for later), and the owner is disabled (a frame disables its
// floating windows with it).
// End, called before the modal window hides (or the destructor, however the
// loop ends), enables the owner again and gives the activation back to the
// window that was active before, with the focus on the control that had it,
// as long as they are still there, shown and enabled (a control that went
// meanwhile, as an in-place editor does, leaves the keys to its nearest
// parent that is still there); else the owner gets the activation.
// User-interface thread.
class ModalOwner {
public:
    explicit ModalOwner(HWND owner);
    ~ModalOwner();
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;

    HWND Owner() const { return owner_; }
    // Once only; later calls do nothing.
    void End();

private:
    HWND owner_;
    bool disabled_ = false;    // disabled here, so enabled again at the end
    HWND active_ = nullptr;    // active before
    std::vector<HWND> focus_;  // had the focus before, then its parents below its top-level window
    bool ended_ = false;
};

}  // namespace platform

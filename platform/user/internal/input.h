// The layer's input handling: from the desktop's (or a test's) mouse and key
// events to Windows' input messages.
#pragma once

#include "platform/user/internal/state.h"

#include <QPoint>
#include <Qt>

namespace platform::user {

enum class MouseAction { Move, Press, Release, Wheel };

struct MouseEvent {
    MouseAction action = MouseAction::Move;
    QPoint screen;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    int wheelDelta = 0;
    bool horizontal = false;
    DWORD time = 0;
    bool fromDesktop = false;  // a real event (not a test's)
};

// Queues input on the calling (user-interface) thread.
void DeliverMouse(const MouseEvent& event);
void DeliverMouseExit(DWORD time);
// vk: the virtual key; chars: what the key types; repeat: auto-repeat.
void DeliverKey(UINT vk, bool down, bool repeat, const std::wstring& chars, DWORD time, bool extended = false);
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
// The modifiers the desktop reports with a key event for a window of the
// layer, before the key is delivered: Shift, Ctrl and Alt other than vk
// itself are held as the desktop says, whatever releases the layer missed.
void NoteDesktopModifiers(Qt::KeyboardModifiers modifiers, UINT vk);
// Input that reached another widget of the program (an open pop-up menu, a
// Qt dialog): the key state follows it, as the keyboard's state follows
// every key, and no message is queued.
void NoteKeyElsewhere(UINT vk, bool down, Qt::KeyboardModifiers modifiers);
void NoteMouseElsewhere(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// Finds the target and message of queued input. With sideEffects (the input
// is being removed from the queue) it also does what Windows does then:
// mouse activation, WM_SETCURSOR, double clicks and mouse-leave tracking.
// False when the input goes nowhere or is eaten.
bool ResolveInput(const QueuedMessage& input, bool sideEffects, MSG* out);
bool IsExtendedKey(UINT vk);
// The keyboard scan code of a virtual key (set 1, US layout); 0 for none.
UINT ScanCodeOfKey(UINT vk);

// The desktop activated one of our top-level windows, or all of ours lost
// activation.
void ActivatedByDesktop(HWND top);
void DeactivatedByDesktop();
// Activation with WA_ACTIVE or WA_CLICKACTIVE; returns the previous window.
HWND ActivateWindow(HWND hwnd, WORD how);
// Focus, activation and capture leave a window that is going away.
void ForgetInputOf(HWND hwnd);
// Re-checks mouse-leave tracking after the capture was released.
void RecheckMouseLeave();

}  // namespace platform::user

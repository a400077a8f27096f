// Input: mouse and keys to Windows' input messages, with hit testing,
// capture, mouse activation, double clicks, leave tracking, focus,
// activation, key state and cursors.
#include "platform/user/internal/input.h"

#include "platform/user/input.h"
#include "platform/user/internal/cursors.h"
#include "platform/user/internal/geometry.h"
#include "platform/user/internal/lifecycle.h"
#include "platform/user/internal/x11server.h"
#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/queue.h"
#include "platform/user/internal/widget.h"
#include "platform/user/messagequeue.h"
#include "platform/user/messages.h"
#include "platform/user/messagestructs.h"
#include "platform/user/metrics.h"
#include "platform/user/simulate.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"

#include <QApplication>
#include <QCursor>
#include <QStyleHints>

#include <cstdlib>
#include <mutex>

namespace platform::user {

namespace {

// DoubleClick compares each press with this record. `wasDouble` keeps a third quick press from
// making a second double click: four quick presses give single, double, single, double.
struct LastPress {
    HWND window = nullptr;
    Qt::MouseButton button = Qt::NoButton;
    DWORD time = 0;
    POINT at{};
    bool nonClient = false;
    bool wasDouble = false;
};

// What the input system knows across threads; guarded by its lock.
struct InputState {
    // DoubleClick takes the registry's lock while it holds this one. Code that needs both must
    // keep that order, input lock first, or two threads could wait for each other. Messages are
    // sent after this lock is released, since their handlers call back into these functions.
    std::mutex lock;
    std::array<BYTE, 256> keys{};  // the keys right now (GetAsyncKeyState)
    POINT cursor{};
    // Set by mouse events that come from the desktop and cleared by the others. GetCursorPos asks
    // the desktop for a fresh position while it is set and otherwise answers with `cursor`.
    bool cursorFromDesktop = false;
    HCURSOR shape = nullptr;
    // Mouse-leave tracking and the window under the mouse.
    HWND hover = nullptr;
    bool hoverClient = false;
    // One window at a time is tracked, and one leave message ends the tracking; the window must
    // ask again with TrackMouseEvent to hear of the next.
    HWND tracked = nullptr;
    DWORD trackFlags = 0;
    LastPress lastPress;
    QWidget* grabbing = nullptr;  // the widget grabbing Qt's mouse for the capture
};

InputState& State() {
    // The state is created on first use and not deleted, so it is still there for calls made while
    // static objects are being destroyed.
    static InputState* state = new InputState;
    return *state;
}

BYTE& Key(std::array<BYTE, 256>& keys, int vk) { return keys[static_cast<std::size_t>(vk)]; }

void SetKey(std::array<BYTE, 256>& keys, int vk, bool down) {
    BYTE& k = Key(keys, vk);
    // Only the high bit, key down, changes here. The low bit holds the toggle of the lock keys and
    // must survive a release: 0x81 becomes 0x01.
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

std::shared_ptr<const std::array<BYTE, 256>> KeysNow() {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // The copy is constant and shared, so a queued message can carry the keys as they were at its
    // event, whatever is pressed before the message is read.
    return std::make_shared<const std::array<BYTE, 256>>(s.keys);
}

// The modifier keys as the desktop reports them with one of its events. A
// release the layer never heard (it reached an open pop-up menu or a Qt
// dialog of the program, or another program that had the keyboard then)
// leaves no modifier held down here. `own` is the key the event is about: its
// own press or release sets it. Called with the input lock held.
void FollowDesktopModifiers(std::array<BYTE, 256>& keys, Qt::KeyboardModifiers modifiers, UINT own) {
    struct Modifier {
        Qt::KeyboardModifier flag;
        int generic, left, right;
    };
    static constexpr Modifier kModifiers[] = {
        {Qt::ShiftModifier, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
        {Qt::ControlModifier, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
        {Qt::AltModifier, VK_MENU, VK_LMENU, VK_RMENU},
    };
    for (const Modifier& m : kModifiers) {
        const int key = static_cast<int>(own);
        if (key == m.generic || key == m.left || key == m.right)
            continue;
        const bool down = (modifiers & m.flag) != 0;
        // The desktop's flag does not say which side is held. A set flag therefore marks the
        // generic key alone, while a cleared flag means that both sides are up.
        SetKey(keys, m.generic, down);
        if (!down)
            SetKey(keys, m.left, false), SetKey(keys, m.right, false);
    }
}

void FollowDesktopButtons(std::array<BYTE, 256>& keys, Qt::MouseButtons buttons) {
    SetKey(keys, VK_LBUTTON, buttons & Qt::LeftButton);
    SetKey(keys, VK_RBUTTON, buttons & Qt::RightButton);
    SetKey(keys, VK_MBUTTON, buttons & Qt::MiddleButton);
    SetKey(keys, VK_XBUTTON1, buttons & Qt::XButton1);
    SetKey(keys, VK_XBUTTON2, buttons & Qt::XButton2);
}

// Mouse buttons and modifiers as the event reports them.
void NoteMouseState(const MouseEvent& e) {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.cursor = POINT{e.screen.x(), e.screen.y()};
    s.cursorFromDesktop = e.fromDesktop;
    FollowDesktopButtons(s.keys, e.buttons);
    // Events that do not come from the desktop leave the modifier keys as they are, so keys set
    // down through the layer itself stay down.
    if (e.fromDesktop)
        FollowDesktopModifiers(s.keys, e.modifiers, 0);
}

// A key goes down or up in the layer's key state; whether it was down before.
// Called with the input lock held.
bool SetKeyState(std::array<BYTE, 256>& keys, UINT vk, bool down) {
    const bool wasDown = (keys[vk] & 0x80) != 0;
    SetKey(keys, static_cast<int>(vk), down);
    // The toggle flips when the key goes from up to down, so auto-repeat does not flip it again.
    // Caps Lock from 0x00 goes to 0x81 on the press, stays there on repeats, falls to 0x01 on
    // release, and the next press gives 0x80.
    if (down && !wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
        keys[vk] ^= 0x01;
    // The generic modifier keys follow their left- and right-hand variants.
    auto generic = [&](UINT key, UINT left, UINT right) {
        // With both Shift keys held, releasing the left one leaves VK_SHIFT down, because the
        // right one still has its high bit. This runs after the side's own state was set and
        // depends on that order.
        if (vk == left || vk == right)
            SetKey(keys, static_cast<int>(key), ((keys[left] | keys[right]) & 0x80) != 0);
    };
    generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    generic(VK_MENU, VK_LMENU, VK_RMENU);
    return wasDown;
}

WPARAM MouseKeyFlags(const std::array<BYTE, 256>& keys) {
    static const std::pair<int, WPARAM> kFlags[] = {
        {VK_LBUTTON, MK_LBUTTON},   {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON}, {VK_XBUTTON1, MK_XBUTTON1},
        {VK_XBUTTON2, MK_XBUTTON2}, {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL},
    };
    WPARAM flags = 0;
    for (const auto& [key, flag] : kFlags)
        if (keys[static_cast<std::size_t>(key)] & 0x80)
            flags |= flag;
    return flags;
}

// The client message of a button event (down, up, double click) and its
// non-client counterpart.
UINT ButtonMessage(Qt::MouseButton button, MouseAction action, bool doubleClick, bool nonClient) {
    // Windows numbers the messages of each button in the order down, up, double click, so the step
    // is added to the down message: WM_RBUTTONDOWN + 2 is WM_RBUTTONDBLCLK. The same holds for the
    // non-client set.
    int step = action == MouseAction::Release ? 1 : (doubleClick ? 2 : 0);
    UINT base = 0;
    switch (button) {
    case Qt::RightButton: base = nonClient ? WM_NCRBUTTONDOWN : WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = nonClient ? WM_NCMBUTTONDOWN : WM_MBUTTONDOWN; break;
    case Qt::XButton1:
    case Qt::XButton2: base = nonClient ? WM_NCXBUTTONDOWN : WM_XBUTTONDOWN; break;
    default: base = nonClient ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN; break;
    }
    return base + static_cast<UINT>(step);
}

void PostLeave(HWND hwnd, bool nonClient) {
    PostMessageW(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// The mouse is now over `under` (client area or not): a tracked window it
// left hears of it, unless that window holds the capture.
void UpdateHover(HWND under, bool client) {
    InputState& s = State();
    HWND leave = nullptr;
    bool leaveNonClient = false;
    HWND capture = nullptr;
    {
        Guard guard(Reg().lock);
        capture = Reg().capture;
    }
    {
        std::lock_guard<std::mutex> lock(s.lock);
        s.hover = under;
        s.hoverClient = client;
        if (s.tracked) {
            bool nonClientTracking = (s.trackFlags & TME_NONCLIENT) != 0;
            // Tracking applies to one part of the window, the client area or the frame. A window
            // tracked for its client area counts as left when the mouse moves onto its title bar,
            // although it is still under the mouse.
            bool stillInside = s.tracked == under && client != nonClientTracking;
            // During a capture the window keeps its tracking even with the mouse elsewhere;
            // ReleaseCapture calls RecheckMouseLeave to settle it afterwards. The record is
            // cleared before the message is posted, so one request gives at most one leave.
            if (!stillInside && s.tracked != capture) {
                leave = s.tracked;
                leaveNonClient = nonClientTracking;
                s.tracked = nullptr;
                s.trackFlags = 0;
            }
        }
    }
    if (leave)
        PostLeave(leave, leaveNonClient);
}

// The window a person meets instead of a disabled top-level window (the
// owner of a modal window, or a floating window of that owner): the one of
// its owner tree that was active last, while that one shows and works; null
// when there is none (a Qt dialog of the program is not one of the layer's).
HWND ModalWindowOver(HWND top) {
    HWND last = GetLastActivePopup(GetAncestor(top, GA_ROOTOWNER));
    return last && last != top && IsWindowVisible(last) && IsWindowEnabled(last) ? last : nullptr;
}

bool ClientUnder(HWND under, POINT screen) {
    Guard guard(Reg().lock);
    WindowPtr w = Find(under);
    return w && InClientArea(*w, screen);
}

// Asks the windows under the point which is hit, passing over those that
// answer HTTRANSPARENT.
HWND HitTest(POINT screen, HWND under, LRESULT* hit) {
    std::vector<HWND> passed;
    HWND target = under;
    while (target) {
        *hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (*hit != HTTRANSPARENT)
            return target;
        // Each window that lets the point through joins the list that WindowAtPoint passes over,
        // so every round looks further behind. Without the list a transparent window would be
        // found again and again. If none is left the result is null; a null `under` leaves *hit as
        // the caller set it.
        passed.push_back(target);
        target = WindowAtPoint(screen, passed);
    }
    return nullptr;
}

// Whether a press makes a double click; `remember` records it as the last press.
bool DoubleClick(HWND target, int button, DWORD time, POINT at, bool nonClient, bool remember) {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    LastPress& last = s.lastPress;
    // A double click on the frame needs no consent from the class. In the client area the class
    // must carry CS_DBLCLKS, otherwise the second press arrives as a plain one and is also
    // recorded as such.
    bool classWants = nonClient;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(target))
            classWants = classWants || (w->cls->style & CS_DBLCLKS);
    }
    // The time difference is unsigned and survives the tick counter's wrap: 0x10 - 0xFFFFFFF0 is
    // 32 ms. The metrics give the full size of a box around the first press, so a width of 4
    // allows 2 pixels to either side.
    bool second = last.window == target && last.button == static_cast<Qt::MouseButton>(button) && !last.wasDouble &&
                  last.nonClient == nonClient && time - last.time <= GetDoubleClickTime() &&
                  std::abs(at.x - last.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                  std::abs(at.y - last.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool isDouble = second && classWants;
    if (remember)
        last = LastPress{target, static_cast<Qt::MouseButton>(button), time, at, nonClient, isDouble};
    return isDouble;
}

std::shared_ptr<const std::array<BYTE, 256>> Snapshot(const QueuedMessage& input) {
    return input.keys ? input.keys : KeysNow();
}

// As today's desktops do, the wheel turns the window under the pointer,
// focused or not; the focused window gets it only while the pointer is over
// none of ours, and the capture (a drag under way) keeps it. A disabled
// window (the owner of a modal dialog) turns nothing.
bool ResolveWheel(const QueuedMessage& input, HWND under, MSG* out) {
    const RawInput& raw = input.raw;
    HWND target = nullptr;
    {
        Guard guard(Reg().lock);
        target = Reg().capture;
    }
    const bool captured = target != nullptr;
    if (!target && under) {
        LRESULT hit = HTCLIENT;
        target = HitTest(raw.screen, under, &hit);
    }
    // This also covers the case where every window under the pointer let the point through. A
    // target that belongs to another thread is refused below, since its messages are not the
    // caller's to read.
    if (!target)
        target = CurrentThread().focus;
    WindowPtr w = Find(target);
    if (!w || !IsOwnedByCallingThread(*w))
        return false;
    {
        Guard guard(Reg().lock);
        if (!captured && !IsEnabledForInput(*w))
            return false;
    }
    // The high word carries the signed turn: -120 becomes 0xFF88, which the receiver reads back as
    // a SHORT. Wheel messages carry screen coordinates, unlike the client mouse messages.
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(*Snapshot(input))),
                               static_cast<WORD>(static_cast<SHORT>(raw.wheelDelta)));
    *out = MSG{target, raw.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wParam,
               MAKELPARAM(raw.screen.x, raw.screen.y), input.msg.time, raw.screen};
    return true;
}

bool ResolveMouse(const QueuedMessage& input, bool sideEffects, MSG* out) {
    const RawInput& raw = input.raw;
    POINT screen = raw.screen;
    auto action = static_cast<MouseAction>(raw.action);
    auto button = static_cast<Qt::MouseButton>(raw.button);
    DWORD time = input.msg.time;
    HWND under = WindowAtPoint(screen);
    // `sideEffects` separates looking at the input from taking it. When false, the windows are
    // still asked WM_NCHITTEST, but no hover, activation, cursor message or parent notice follows
    // and the press is not remembered, so the same input can be resolved again with the same
    // outcome.
    if (sideEffects)
        UpdateHover(under, under && ClientUnder(under, screen));
    if (action == MouseAction::Wheel)
        return ResolveWheel(input, under, out);

    HWND capture = nullptr;
    {
        Guard guard(Reg().lock);
        capture = Reg().capture;
    }
    HWND target = capture;
    LRESULT hit = HTCLIENT;
    if (!capture) {
        target = HitTest(screen, under, &hit);
        if (!target)
            return false;
    }
    WindowPtr w = Find(target);
    if (!w || !IsOwnedByCallingThread(*w))
        return false;
    // Under capture no hit test is made and the input counts as client input, even with the mouse
    // over the frame or outside the window.
    bool nonClient = !capture && hit != HTCLIENT;
    bool press = action == MouseAction::Press;
    UINT message = action == MouseAction::Move ? (nonClient ? WM_NCMOUSEMOVE : WM_MOUSEMOVE)
                                               : ButtonMessage(button, action, false, nonClient);

    // Input for a disabled top-level window (the owner of a modal box) is refused.
    bool enabled = false;
    {
        Guard guard(Reg().lock);
        enabled = IsEnabledForInput(*w);
    }
    // A disabled window gets WM_SETCURSOR with HTERROR in place of the mouse message, and a press
    // brings the modal window over it to the front. While a window holds the capture this check is
    // passed over.
    if (!enabled && !capture) {
        if (sideEffects) {
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                         MAKELPARAM(static_cast<WORD>(HTERROR), message));
            if (press)
                if (HWND modal = ModalWindowOver(TopLevelOf(target)))
                    SetActiveWindow(modal);
        }
        return false;
    }

    // The parents hear of the press before any activation. Their handlers may destroy the target,
    // so it is looked up again before `w` is used further.
    if (sideEffects && press && w->IsChild()) {
        const WORD xButton = button == Qt::XButton1 ? XBUTTON1 : (button == Qt::XButton2 ? XBUTTON2 : 0);
        NotifyParentsOfPress(target, static_cast<WORD>(ButtonMessage(button, action, false, false)), xButton, screen);
        if (!(w = Find(target)))
            return false;
    }
    if (sideEffects && press && !capture) {
        HWND top = TopLevelOf(target);
        // A child is asked on each press, a top-level window when it is not the active one.
        // MA_ACTIVATE activates and passes the press on, MA_ACTIVATEANDEAT activates and swallows
        // it, MA_NOACTIVATEANDEAT just swallows it; other answers let the press through without
        // activation.
        if (w->IsChild() || top != CurrentThread().active) {
            LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                          MAKELPARAM(static_cast<WORD>(hit), message));
            bool activatable = false;
            {
                Guard guard(Reg().lock);
                WindowPtr t = Find(top);
                activatable = t && !t->messageOnly && !(t->exStyle & WS_EX_NOACTIVATE);
            }
            if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && activatable &&
                top != CurrentThread().active)
                ActivateWindow(top, WA_CLICKACTIVE);
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                return false;
        }
    }
    if (sideEffects && !capture && Find(target))
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(hit), message));
    w = Find(target);
    if (!w)
        return false;

    // The double click is decided last, after the handlers above have run, and so WM_MOUSEACTIVATE
    // and WM_SETCURSOR carry the plain down message. A press that was refused or swallowed on the
    // way does not reach this line and cannot be the first half of a double click.
    if (press && DoubleClick(target, raw.button, time, screen, nonClient, sideEffects))
        message = ButtonMessage(button, action, true, nonClient);
    WORD xButton = button == Qt::XButton1 ? XBUTTON1 : (button == Qt::XButton2 ? XBUTTON2 : 0);
    bool xMessage = action != MouseAction::Move && xButton;
    // Non-client messages carry the hit code and screen coordinates instead of the key flags and
    // client coordinates.
    if (nonClient) {
        WPARAM wParam = xMessage ? MAKEWPARAM(static_cast<WORD>(hit), xButton) : static_cast<WPARAM>(hit);
        *out = MSG{target, message, wParam, MAKELPARAM(screen.x, screen.y), time, screen};
        return true;
    }
    POINT client = screen;
    {
        Guard guard(Reg().lock);
        // With the client origin at 100, 50 a point at 90, 60 becomes -10, 10. Negative values are
        // normal under capture; they are packed as 16-bit words, -10 as 0xFFF6, and must be read
        // back as signed.
        POINT origin = ClientOriginOnScreen(*w);
        client.x -= origin.x;
        client.y -= origin.y;
    }
    WPARAM flags = MouseKeyFlags(*Snapshot(input));
    WPARAM wParam = xMessage ? MAKEWPARAM(static_cast<WORD>(flags), xButton) : flags;
    *out = MSG{target, message, wParam, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)), time,
               screen};
    return true;
}

bool ResolveKey(const QueuedMessage& input, MSG* out) {
    const RawInput& raw = input.raw;
    const std::array<BYTE, 256>& keys = *Snapshot(input);
    bool alt = (keys[VK_MENU] & 0x80) != 0;
    bool control = (keys[VK_CONTROL] & 0x80) != 0;
    bool altKey = raw.vk == VK_MENU || raw.vk == VK_LMENU || raw.vk == VK_RMENU;
    // Alt together with Control stays an ordinary key, since that pair stands for AltGr, which
    // types characters. The release of Alt needs its own test because the snapshot, taken after
    // the key went up, no longer shows Alt as held.
    bool system = (alt && !control) || raw.vk == VK_F10 || (altKey && !raw.down);
    ThreadState& ts = CurrentThread();
    // The focus is read when the message is fetched, not when the key was struck, so keys typed
    // ahead follow a focus change. With no focus the active window gets them, as system key
    // messages.
    HWND target = Find(ts.focus) ? ts.focus : nullptr;
    if (!target) {
        target = Find(ts.active) ? ts.active : nullptr;
        system = true;
    }
    if (!target)
        return false;
    UINT message = raw.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Bit 29 tells the receiver that Alt was held during the key.
    LPARAM lParam = raw.keyData | (alt ? (1 << 29) : 0);
    *out = MSG{target, message, static_cast<WPARAM>(raw.vk), static_cast<LPARAM>(static_cast<DWORD>(lParam)),
               input.msg.time, input.msg.pt};
    return true;
}

}  // namespace

bool ResolveInput(const QueuedMessage& input, bool sideEffects, MSG* out) {
    switch (input.raw.kind) {
    case RawInput::Kind::Mouse: return ResolveMouse(input, sideEffects, out);
    case RawInput::Kind::Key: return ResolveKey(input, out);
    default: return false;
    }
}

void DeliverMouse(const MouseEvent& e) {
    // The button state is updated before the snapshot is taken, so a press carries its own button
    // among the MK_ flags and a release no longer does.
    NoteMouseState(e);
    QueuedMessage input;
    input.msg.time = e.time ? e.time : TickCount();
    input.msg.pt = POINT{e.screen.x(), e.screen.y()};
    input.keys = KeysNow();
    input.raw.kind = RawInput::Kind::Mouse;
    input.raw.action = static_cast<int>(e.action);
    input.raw.screen = input.msg.pt;
    input.raw.button = static_cast<int>(e.button);
    input.raw.wheelDelta = e.wheelDelta;
    input.raw.horizontal = e.horizontal;
    QueueInput(std::move(input));
}

void DeliverMouseExit(DWORD) {
    {
        InputState& s = State();
        std::lock_guard<std::mutex> lock(s.lock);
        // No further positions arrive once the mouse is outside, so GetCursorPos must ask the
        // desktop from now on. The null window passed below makes a tracked window hear that the
        // mouse left.
        s.cursorFromDesktop = true;
    }
    UpdateHover(nullptr, false);
}

void RecheckMouseLeave() {
    POINT cursor;
    {
        InputState& s = State();
        std::lock_guard<std::mutex> lock(s.lock);
        cursor = s.cursor;
    }
    HWND under = WindowAtPoint(cursor);
    UpdateHover(under, under && ClientUnder(under, cursor));
}

void DeliverKey(UINT vk, bool down, bool repeat, const std::wstring& chars, DWORD time, bool extended) {
    InputState& s = State();
    bool wasDown = false;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        // The old state is fetched in the same step that sets the new one, because bit 30 of the
        // key data depends on it. The snapshot further down already contains this key.
        wasDown = SetKeyState(s.keys, vk, down);
    }
    QueuedMessage input;
    input.msg.time = time ? time : TickCount();
    input.msg.pt = s.cursor;
    input.keys = KeysNow();
    input.raw.kind = RawInput::Kind::Key;
    input.raw.vk = vk;
    input.raw.down = down;
    LPARAM data = 1;  // repeat count
    // Count in the low word, scan code from bit 16, extended key in bit 24, down before in bit 30,
    // release in bit 31. Releasing a key with scan code 0x1E gives 0xC01E0001.
    data |= static_cast<LPARAM>(ScanCodeOfKey(vk)) << 16;
    if (extended)
        data |= 1 << 24;
    if (wasDown || repeat || !down)
        data |= 1 << 30;  // the key was down before
    if (!down)
        data |= static_cast<LPARAM>(1u << 31);
    input.raw.keyData = data;
    // Characters belong to presses alone. Those that came with the event take precedence; the
    // others are worked out from the snapshot, so that they match the modifiers at the time of the
    // key.
    if (down)
        input.chars = chars.empty() ? CharactersForKey(vk, *input.keys) : chars;
    QueueInput(std::move(input));
}

void NoteDesktopModifiers(Qt::KeyboardModifiers modifiers, UINT vk) {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    FollowDesktopModifiers(s.keys, modifiers, vk);
}

void NoteKeyElsewhere(UINT vk, bool down, Qt::KeyboardModifiers modifiers) {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    FollowDesktopModifiers(s.keys, modifiers, vk);
    // Neither 0 nor VK_PACKET names a physical key; the latter is a carrier for characters. The
    // key state is updated without queuing a message, because the key went to something other than
    // the layer's windows.
    if (vk != 0 && vk != VK_PACKET)
        SetKeyState(s.keys, vk, down);
}

void NoteMouseElsewhere(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    FollowDesktopButtons(s.keys, buttons);
    FollowDesktopModifiers(s.keys, modifiers, 0);
}

namespace {

// The window that takes an activation meant for a top-level window: the
// modal window over it while a modal window disabled it, as Windows hands it
// on, so that the keys stay where the person answers; else the window.
HWND ActivationTakerOf(HWND top) {
    if (IsWindowEnabled(top))
        return top;
    const HWND modal = ModalWindowOver(top);
    return modal ? modal : top;
}

}  // namespace

HWND ActivateWindow(HWND hwnd, WORD how) {
    ThreadState& ts = CurrentThread();
    HWND old = ts.active;
    if (hwnd) {
        WindowPtr w = Find(hwnd);
        if (!w || w->IsChild() || w->messageOnly || !IsOwnedByCallingThread(*w))
            return old;
        hwnd = ActivationTakerOf(hwnd);
    }
    if (hwnd == old)
        return old;
    // The new active window is recorded before any message goes out, so handlers that ask for it
    // get the new one, and a repeated request for the same window ends at the test above. The old
    // window hears of its loss first, then the new one of its gain.
    ts.active = hwnd;
    if (old && Find(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    // The old window's handlers may have activated another window or destroyed this one. In either
    // case the rest would announce an activation that no longer holds.
    if (hwnd && ts.active == hwnd && Find(hwnd)) {
        {
            Guard guard(Reg().lock);
            // The window comes to the front of its group: a topmost one to the very front, another
            // behind the last of the leading topmost windows.
            auto& list = Reg().topLevels;
            WindowPtr w = Find(hwnd);
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
            auto position = list.begin();
            if (!(w->exStyle & WS_EX_TOPMOST))
                position = std::find_if(list.begin(), list.end(), [](HWND h) {
                    WindowPtr t = Find(h);
                    return !t || !(t->exStyle & WS_EX_TOPMOST);
                });
            list.insert(position, hwnd);
            // The root of its owner tree remembers it (GetLastActivePopup).
            WindowPtr root = w;
            // Just the root keeps the note. If a main window owns a dialog that owns a second
            // dialog, activating the second one records it in the main window, where
            // ModalWindowOver finds it for the whole tree.
            while (WindowPtr owner = Find(root->owner))
                root = owner;
            root->lastActive = hwnd;
        }
        ActivateWidget(hwnd);
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
    // The focus does not stay in a window that lost the activation.
    HWND focus = ts.focus;
    // A handler of WM_ACTIVATE often moves the focus into the new window; that focus does not lie
    // in the old one and stays. What still lies in the old window is taken away here, with no
    // window named as its successor.
    if (focus && old && old != ts.active && (focus == old || IsChild(old, focus))) {
        ts.focus = nullptr;
        if (Find(focus))
            SendMessageW(focus, WM_KILLFOCUS, 0, 0);
    }
    return old;
}

void ActivatedByDesktop(HWND top) {
    WindowPtr w = Find(top);
    // ActivateWindow records the new window before it calls ActivateWidget, so a desktop report of
    // an activation the layer itself asked for ends here and sends no second round of messages.
    if (!w || (w->exStyle & WS_EX_NOACTIVATE) || CurrentThread().active == top)
        return;
    bool enabled = false;
    {
        Guard guard(Reg().lock);
        enabled = !(w->style & WS_DISABLED);
    }
    if (!enabled) {
        // The owner of a modal window never becomes active: the modal window
        // does, and the desktop's focus goes there.
        HWND modal = ModalWindowOver(top);
        if (modal && CurrentThread().active != modal)
            ActivateWindow(modal, WA_ACTIVE);
        return;
    }
    ActivateWindow(top, WA_ACTIVE);
}

void DeactivatedByDesktop() {
    if (CurrentThread().active)
        ActivateWindow(nullptr, WA_INACTIVE);
}

void ForgetInputOf(HWND hwnd) {
    WindowPtr w = Find(hwnd);
    if (!w)
        return;
    // Everything held by the window or one of its children goes, so this must run while the window
    // and its parent links can still be looked up; otherwise the function returns at the top and
    // the state keeps the dead handle.
    auto within = [&](HWND other) { return other && (other == hwnd || IsChild(hwnd, other)); };
    HWND capture = nullptr;
    {
        Guard guard(Reg().lock);
        capture = Reg().capture;
    }
    if (within(capture))
        ReleaseCapture();
    ThreadState& ts = CurrentThread();
    if (within(ts.focus)) {
        HWND focus = ts.focus;
        // The focus is cleared before the message, so a handler that calls GetFocus does not get
        // the window that is going away.
        ts.focus = nullptr;
        SendMessageW(focus, WM_KILLFOCUS, 0, 0);
    }
    if (ts.active == hwnd)
        ActivateWindow(NextWindowToActivate(hwnd), WA_ACTIVE);
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (within(s.tracked)) {
        s.tracked = nullptr;
        s.trackFlags = 0;
    }
    if (within(s.hover))
        s.hover = nullptr;
    if (within(s.lastPress.window))
        s.lastPress = LastPress{};
}

namespace {

struct StandardCursor {
    WORD id;
    Qt::CursorShape shape;
};

// The standard cursors; a cursor handle points at its entry.
const StandardCursor kStandardCursors[] = {
    {32512, Qt::ArrowCursor},       {32513, Qt::IBeamCursor},    {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},       {32516, Qt::UpArrowCursor},  {32640, Qt::SizeAllCursor},
    {32641, Qt::ArrowCursor},       {32642, Qt::SizeFDiagCursor}, {32643, Qt::SizeBDiagCursor},
    {32644, Qt::SizeHorCursor},     {32645, Qt::SizeVerCursor},  {32646, Qt::SizeAllCursor},
    {32648, Qt::ForbiddenCursor},   {32649, Qt::PointingHandCursor}, {32650, Qt::BusyCursor},
    {32651, Qt::WhatsThisCursor},
};

const StandardCursor* CursorEntry(HCURSOR cursor) {
    // The handle is compared with the addresses of the table's entries and is not read through, so
    // a resource cursor, a null or a stale value can be asked about as well. It also means that
    // the entries must keep their addresses.
    for (const StandardCursor& c : kStandardCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c)) == cursor)
            return &c;
    return nullptr;
}

void ApplyCursorShape(HCURSOR cursor) {
    // Widgets may be touched on the GUI thread alone. A SetCursor call on another thread still
    // records its shape but does not change the pointer's look here.
    if (!IsGuiThread())
        return;
    HWND over = nullptr;
    {
        InputState& s = State();
        std::lock_guard<std::mutex> lock(s.lock);
        over = s.hover;
    }
    {
        Guard guard(Reg().lock);
        if (Reg().capture)
            over = Reg().capture;
    }
    WindowPtr top = Find(TopLevelOf(over));
    if (!top || !top->widget)
        return;
    const StandardCursor* entry = CursorEntry(cursor);
    // A null cursor hides the pointer. A handle that is not in the table starts as an arrow and is
    // replaced if ResourceCursorShape knows it.
    QCursor shape(entry ? entry->shape : (cursor ? Qt::ArrowCursor : Qt::BlankCursor));
    if (!entry && cursor)
        ResourceCursorShape(cursor, &shape);
    top->widget->setCursor(shape);
}

void GrabForCapture(HWND hwnd) {
    if (!IsGuiThread() || IsOffscreen())
        return;
    InputState& s = State();
    QWidget* widget = nullptr;
    {
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(hwnd))
            widget = w->widget;
    }
    // The former grab is released before a new one starts, and `grabbing` is cleared in between. A
    // window without a visible widget gets no grab from Qt; the capture in the registry still
    // directs the input the layer receives.
    if (s.grabbing && s.grabbing != widget)
        s.grabbing->releaseMouse();
    s.grabbing = nullptr;
    if (widget && widget->isVisible()) {
        widget->grabMouse();
        s.grabbing = widget;
    }
}

}  // namespace

}  // namespace platform::user

using namespace platform::user;

HWND SetFocus(HWND hWnd) {
    ThreadState& ts = CurrentThread();
    HWND old = ts.focus;
    if (hWnd) {
        WindowPtr w = FindOrFail(hWnd);
        if (!w)
            return nullptr;
        if (!IsOwnedByCallingThread(*w)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    if (hWnd == old)
        return old;
    if (hWnd) {
        HWND top = TopLevelOf(hWnd);
        // A window under a modal one takes no focus: the keys stay with the
        // modal window.
        if (ActivationTakerOf(top) != top)
            return nullptr;
        // Activation comes before the focus, and its handlers may set a focus of their own or
        // destroy this window. That is why the window is looked up again and the focus is read
        // afresh into `previous`, while the value returned stays the one from before the call.
        if (top != ts.active)
            ActivateWindow(top, WA_ACTIVE);
        if (!Find(hWnd))
            return old;
    }
    HWND previous = ts.focus;
    if (previous == hWnd)
        return old;
    // The new focus is recorded before both messages, so GetFocus answers with it inside the
    // handlers. If the WM_KILLFOCUS handler moves the focus on, the check below leaves out a
    // WM_SETFOCUS that would no longer be true.
    ts.focus = hWnd;
    if (previous && Find(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd && ts.focus == hWnd && Find(hWnd))
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return old;
}

HWND GetFocus() { return Find(CurrentThread().focus) ? CurrentThread().focus : nullptr; }

HWND SetActiveWindow(HWND hWnd) {
    if (hWnd) {
        WindowPtr w = FindOrFail(hWnd);
        if (!w)
            return nullptr;
        if (!IsOwnedByCallingThread(*w)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        hWnd = TopLevelOf(hWnd);
    }
    return ActivateWindow(hWnd, WA_ACTIVE);
}

HWND GetActiveWindow() { return Find(CurrentThread().active) ? CurrentThread().active : nullptr; }

BOOL SetForegroundWindow(HWND hWnd) {
    WindowPtr w = FindOrFail(hWnd);
    if (!w)
        return FALSE;
    HWND top = TopLevelOf(hWnd);
    RunOnWindowThread(top, [top] {
        const HWND activated = ActivationTakerOf(top);
        ActivateWindow(activated, WA_ACTIVE);
        // ActivateWindow returns early when the window is already its thread's active one, yet the
        // desktop may have the keyboard in another program. This call asks the desktop in that
        // case too.
        ActivateWidget(activated);
        return LRESULT{0};
    });
    return TRUE;
}

HWND GetForegroundWindow() {
    HWND active = GetActiveWindow();
    if (active)
        return active;
    // The calling thread may have no active window while another thread of the program does, so
    // the widgets are asked next. Null means that none of these windows has the desktop's
    // activation.
    Guard guard(Reg().lock);
    for (HWND top : Reg().topLevels)
        if (WindowPtr w = Find(top); w && w->widget && w->widget->isActiveWindow())
            return top;
    return nullptr;
}

HWND SetCapture(HWND hWnd) {
    if (!hWnd) {
        HWND old = GetCapture();
        ReleaseCapture();
        return old;
    }
    if (!FindOrFail(hWnd))
        return nullptr;
    HWND old = nullptr;
    {
        Guard guard(Reg().lock);
        // There is one capture for all threads, kept in the registry, though GetCapture shows it
        // just to the thread that owns the window. The new holder is recorded before the old one
        // hears WM_CAPTURECHANGED; a window that captures again gets no message.
        old = Reg().capture;
        Reg().capture = hWnd;
    }
    GrabForCapture(hWnd);
    if (old && old != hWnd && Find(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = nullptr;
    {
        Guard guard(Reg().lock);
        old = Reg().capture;
        // Clearing the capture first means that a handler of WM_CAPTURECHANGED which calls
        // ReleaseCapture again finds nothing to release and sends no further message.
        Reg().capture = nullptr;
    }
    InputState& s = State();
    if (s.grabbing && IsGuiThread()) {
        s.grabbing->releaseMouse();
        s.grabbing = nullptr;
    }
    if (old) {
        if (Find(old))
            SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
        RecheckMouseLeave();
    }
    return TRUE;
}

HWND GetCapture() {
    HWND capture = nullptr;
    {
        Guard guard(Reg().lock);
        capture = Reg().capture;
    }
    WindowPtr w = Find(capture);
    return (w && IsOwnedByCallingThread(*w)) ? capture : nullptr;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint)
        return FALSE;
    InputState& s = State();
    bool desktop = false;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        *lpPoint = s.cursor;
        desktop = s.cursorFromDesktop;
    }
    if (desktop && IsGuiThread() && !IsOffscreen()) {
        QPoint p = QCursor::pos();
        *lpPoint = POINT{p.x(), p.y()};
    }
    return TRUE;
}

UINT GetDoubleClickTime() {
    // Qt's setting is read on the GUI thread alone; other threads and offscreen runs use 500 ms.
    if (IsGuiThread() && !IsOffscreen())
        return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return 500;
}

namespace {

// A key's state byte with the lock keys' toggles as the desktop has them.
BYTE WithDesktopToggle(int vk, BYTE state) {
    // If the desktop knows the lock key, its toggle replaces the low bit: 0x80 with the lock on
    // becomes 0x81. For other keys there is no answer and the byte stays as it is.
    if (std::optional<bool> on = DesktopLockToggle(static_cast<UINT>(vk)))
        return static_cast<BYTE>((state & ~0x01) | (*on ? 0x01 : 0));
    return state;
}

}  // namespace

SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey > 255)
        return 0;
    // This reads the calling thread's own key table, whereas GetAsyncKeyState reads the shared one
    // that follows each event at once. A key that is down and toggled gives 0x8001, which is
    // negative as a SHORT, so callers can test for less than zero.
    BYTE k = WithDesktopToggle(nVirtKey, CurrentThread().keys[static_cast<std::size_t>(nVirtKey)]);
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255)
        return 0;
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return static_cast<SHORT>((s.keys[static_cast<std::size_t>(vKey)] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* lpKeyState) {
    if (!lpKeyState)
        return FALSE;
    const auto& keys = CurrentThread().keys;
    std::copy(keys.begin(), keys.end(), lpKeyState);
    for (int vk : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL})
        lpKeyState[vk] = WithDesktopToggle(vk, lpKeyState[vk]);
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InputState& s = State();
    DWORD flags = lpEventTrack->dwFlags;
    if (flags & TME_QUERY) {
        std::lock_guard<std::mutex> lock(s.lock);
        lpEventTrack->dwFlags = s.tracked ? s.trackFlags : 0;
        lpEventTrack->hwndTrack = s.tracked;
        lpEventTrack->dwHoverTime = HOVER_DEFAULT;
        return TRUE;
    }
    HWND hwnd = lpEventTrack->hwndTrack;
    if (!FindOrFail(hwnd))
        return FALSE;
    bool nonClient = (flags & TME_NONCLIENT) != 0;
    if (flags & TME_CANCEL) {
        std::lock_guard<std::mutex> lock(s.lock);
        // Cancelling touches the tracking if both the window and the part match; a request for the
        // frame leaves client tracking in place.
        if (s.tracked == hwnd && ((s.trackFlags & TME_NONCLIENT) != 0) == nonClient) {
            s.tracked = nullptr;
            s.trackFlags = 0;
        }
        return TRUE;
    }
    if (!(flags & TME_LEAVE))
        return TRUE;
    // Judged by where the mouse is now, not by the input still queued.
    POINT cursor;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        cursor = s.cursor;
    }
    HWND under = WindowAtPoint(cursor);
    bool client = under && ClientUnder(under, cursor);
    bool inside = false;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        inside = under == hwnd && client != nonClient;
        if (inside) {
            s.tracked = hwnd;
            s.trackFlags = TME_LEAVE | (nonClient ? TME_NONCLIENT : 0);
        }
    }
    // If the mouse is already outside, nothing is recorded and the leave is posted at once.
    // Otherwise the window would wait for a leave that has already happened.
    if (!inside)
        PostLeave(hwnd, nonClient);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    if (hInstance && lpCursorName)
        return LoadResourceCursor(hInstance, lpCursorName);
    if (!hInstance && IS_INTRESOURCE(lpCursorName)) {
        auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
        // Without an instance the name must be a numeric id from the table. A text name, or an id
        // not listed there, ends in the error below.
        for (const StandardCursor& c : kStandardCursors)
            if (c.id == id)
                return reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c));
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old = nullptr;
    {
        InputState& s = State();
        std::lock_guard<std::mutex> lock(s.lock);
        old = s.shape;
        s.shape = hCursor;
    }
    ApplyCursorShape(hCursor);
    return old;
}

HCURSOR GetCursor() {
    InputState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.shape;
}

BOOL DestroyCursor(HCURSOR hCursor) {
    // The standard cursors and those of resources are shared and stay.
    return CursorEntry(hCursor) || ResourceCursorShape(hCursor, nullptr) ? TRUE : FALSE;
}

namespace {

// Each thread has its own observer, which hears the beeps of that thread alone. SetBeepObserver
// hands back the one it replaced, so that a caller can put it back later.
thread_local platform::BeepObserver t_beepObserver;

}  // namespace

platform::BeepObserver platform::SetBeepObserver(BeepObserver observer) {
    std::swap(observer, t_beepObserver);
    return observer;
}

BOOL MessageBeep(UINT uType) {
    if (t_beepObserver)
        t_beepObserver(uType);
    if (IsGuiThread())
        QApplication::beep();
    return TRUE;
}

// The clipboard on Qt's clipboard; text only.
#include "platform/user/clipboard.h"

#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/state.h"
#include "platform/win32/errors.h"
#include "platform/win32/globalmemory.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// The clipboard's state while a thread has it open.
struct ClipboardState {
    // Held by the clipboard functions while they touch the fields below. It is not recursive, so
    // the helpers OpenedByCaller and CurrentText expect it to be held already and do not take it.
    std::mutex lock;
    bool open = false;
    DWORD openedBy = 0;
    // Tells a clipboard emptied on purpose, which is cleared on close, from one merely opened and
    // read, which is left alone.
    bool emptied = false;
    std::optional<std::wstring> pendingText;  // set while open, published on close
    std::wstring fallbackText;                // the clipboard of threads without Qt
    std::vector<HGLOBAL> handedOut;           // blocks GetClipboardData returned
};

ClipboardState& State() {
    // Never deleted, so threads still running at exit do not meet a destroyed mutex.
    static ClipboardState* state = new ClipboardState;
    return *state;
}

bool OpenedByCaller(ClipboardState& s) {
    if (!s.open || s.openedBy != platform::user::CurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}

// Text in Qt's clipboard wins whenever the GUI is available; otherwise it is the text last
// published by CloseClipboard, which keeps fallbackText up to date in both cases.
std::wstring CurrentText(ClipboardState& s) {
    if (platform::user::EnsureGui())
        return QGuiApplication::clipboard()->text().toStdWString();
    return s.fallbackText;
}

}  // namespace

BOOL OpenClipboard(HWND) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // The thread that has it open may open it again; that starts over and drops text set but not
    // yet published. Opens are not counted, so one close ends them all.
    if (s.open && s.openedBy != platform::user::CurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.open = true;
    s.openedBy = platform::user::CurrentThreadId();
    s.emptied = false;
    s.pendingText.reset();
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!OpenedByCaller(s))
        return FALSE;
    // Only noted here; the desktop's clipboard changes when CloseClipboard publishes.
    s.emptied = true;
    s.pendingText.reset();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!OpenedByCaller(s))
        return nullptr;
    // On this and the other failing paths the block is not freed and stays the caller's.
    if (uFormat != CF_UNICODETEXT || !hMem) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* chars = static_cast<const wchar_t*>(GlobalLock(hMem));
    if (!chars)
        return nullptr;
    // The block's size bounds the search for the terminator, so text without one is cut at the end
    // of the block instead of being read past it.
    std::size_t capacity = GlobalSize(hMem) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && chars[length] != L'\0')
        ++length;
    s.pendingText = std::wstring(chars, length);
    GlobalUnlock(hMem);
    // The clipboard owns the block from now on; the text is kept, the block freed.
    GlobalFree(hMem);
    // The handle now only signals success: its block is gone and must not be used.
    return hMem;
}

BOOL CloseClipboard() {
    ClipboardState& s = State();
    std::optional<std::wstring> publish;
    std::vector<HGLOBAL> blocks;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!OpenedByCaller(s))
            return FALSE;
        // Set text is published as it is, emptying alone publishes an empty string, and with
        // neither `publish` stays unset and the clipboard keeps what it had.
        if (s.pendingText)
            publish = s.pendingText;
        else if (s.emptied)
            publish = std::wstring();
        s.open = false;
        s.openedBy = 0;
        s.pendingText.reset();
        blocks.swap(s.handedOut);
        if (publish)
            s.fallbackText = *publish;
    }
    // Blocks from GetClipboardData end here, so a reader must copy the text before closing.
    for (HGLOBAL block : blocks)
        GlobalFree(block);
    // Qt is called after the lock is released, so a handler it sets off can call these functions
    // without deadlocking.
    if (publish && platform::user::EnsureGui()) {
        if (publish->empty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(QString::fromStdWString(*publish));
    }
    return TRUE;
}

HANDLE GetClipboardData(UINT uFormat) {
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!OpenedByCaller(s))
        return nullptr;
    if (uFormat != CF_UNICODETEXT)
        return nullptr;
    // The opener sees its own changes first: text it set, then nothing if it emptied the
    // clipboard, and only otherwise the published text.
    std::wstring text = s.pendingText ? *s.pendingText : (s.emptied ? std::wstring() : CurrentText(s));
    if (text.empty())
        return nullptr;
    // One character more for the terminator: "abc" takes four wchar_t, and the copy below brings
    // the terminator along.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!block)
        return nullptr;
    auto* chars = static_cast<wchar_t*>(GlobalLock(block));
    std::wmemcpy(chars, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // Remembered so that CloseClipboard can free it; the caller must not.
    s.handedOut.push_back(block);
    return block;
}

// Unlike the reading and writing calls, this needs no open clipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_UNICODETEXT)
        return FALSE;
    ClipboardState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return CurrentText(s).empty() ? FALSE : TRUE;
}

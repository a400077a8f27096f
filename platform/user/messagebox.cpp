// Message boxes: an answerer in tests, a Qt message box for a person.
#include "platform/user/messagebox.h"

#include "platform/user/internal/qtbridge.h"
#include "platform/user/internal/state.h"
#include "platform/user/internal/widget.h"
#include "platform/user/input.h"
#include "platform/user/messageboxdialog.h"
#include "platform/user/placement.h"
#include "platform/user/qtmodal.h"
#include "platform/user/sessionend.h"
#include "platform/user/window.h"
#include "platform/win32/standard_error.h"
#include "platform/win32/utf8.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QMessageBox>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Finds an answer for a message box from the first source that can give one. A session that is
// ending takes the default button at once; otherwise the thread's answerer is asked, then the
// process's. With neither and no person at a screen, the default button is taken and a line goes
// to standard error. Only then is a box shown, by the program's own dialog if one is set, else by
// Qt. The buttons, the default and the answer to Escape all derive from one table, ButtonsOf.
std::mutex g_processAnswererLock;
platform::MessageBoxAnswerer g_processAnswerer;
platform::MessageBoxDialog g_dialog = nullptr;

// The buttons of each MB_* type, in order, with what they return.
std::vector<int> ButtonsOf(UINT type) {
    // The mask drops the icon and default-button bits; a type not listed gets a single OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

QMessageBox::StandardButton QtButton(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon QtIcon(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Swallows Escape and the caption's close button: a box whose buttons give
// no answer without one (Abort, Retry, Ignore) takes neither, as Qt would
// otherwise answer Abort.
class NoEscape final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is tested first because the cast holds only for key events.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return true;
        if (event->type() == QEvent::Close) {
            // Returning true only stops the event from reaching the box; it must also be ignored,
            // or Qt would take the close as accepted.
            event->ignore();
            return true;
        }
        return false;
    }
};

void PlaceMessageBox(QMessageBox& box, HWND owner) {
    // The size must be settled first, as the position is worked out from it.
    box.adjustSize();
    const POINT at = platform::MessageBoxWindowPosition(SIZE{box.width(), box.height()}, owner);
    box.move(at.x, at.y);
}

// A modal Qt box; the thread keeps handling its windows' messages meanwhile.
int ShowQtMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    using namespace platform::user;
    QWidget* parent = nullptr;
    {
        // The lock covers only the lookup of the parent widget. It is released before the box
        // runs, since the windows go on handling messages meanwhile and need the registry.
        Guard guard(Reg().lock);
        if (WindowPtr w = Find(TopLevelOf(owner)))
            parent = w->widget;
    }
    std::vector<int> ids = ButtonsOf(type);
    NoEscape noEscape;  // outlives the box it filters
    QMessageBox box(QtIcon(type), ShownQString(caption), ShownQString(text), QMessageBox::NoButton, parent);
    std::vector<QPushButton*> buttons;
    // buttons[i] belongs to ids[i]; the default, the Escape button and the final answer all rely
    // on this shared order.
    for (int id : ids)
        buttons.push_back(box.addButton(QtButton(id)));
    std::size_t defaultIndex = ((type & MB_DEFMASK) >> 8) < ids.size() ? ((type & MB_DEFMASK) >> 8) : 0;
    box.setDefaultButton(buttons[defaultIndex]);
    // Escape answers what the box answers without a button, as the program's
    // own box does.
    const std::optional<int> escape = platform::MessageBoxAnswerWithoutButton(type);
    // The search cannot fail, because the Escape answer is picked from the same list of ids for
    // the same type.
    if (escape)
        box.setEscapeButton(buttons[std::find(ids.begin(), ids.end(), *escape) - ids.begin()]);
    else
        box.installEventFilter(&noEscape);
    // The caption's buttons of a box: close where Escape answers, never
    // minimise or maximise.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (escape)
        flags |= Qt::WindowCloseButtonHint;
    if (type & MB_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    // Set while the box is still hidden, as changing the flags of a visible widget hides it.
    box.setWindowFlags(flags);
    PlaceMessageBox(box, owner);
    RunQtDialogModal(box, owner);
    QAbstractButton* clicked = box.clickedButton();
    // The clicked button is matched by its pointer, so the result is the MB_* id and not Qt's own
    // code. A box that ends without a click gives the Escape answer, or IDCANCEL if its type has
    // none.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked)
            return ids[i];
    return escape.value_or(IDCANCEL);
}

}  // namespace

namespace platform {

void SetMessageBoxDialog(MessageBoxDialog dialog) { g_dialog = dialog; }

std::vector<int> MessageBoxButtons(UINT type) { return ButtonsOf(type); }

// The order of the tests matters: Yes/No/Cancel answers Cancel and not No, a lone OK answers OK,
// and Yes/No answers No. Abort/Retry/Ignore matches none of them and has no such answer.
std::optional<int> MessageBoxAnswerWithoutButton(UINT type) {
    const std::vector<int> ids = ButtonsOf(type);
    if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end())
        return IDCANCEL;
    if (ids.size() == 1)
        return ids.front();
    if (std::find(ids.begin(), ids.end(), IDNO) != ids.end())
        return IDNO;
    return std::nullopt;
}

// The ampersand marks the letter that chooses the button; OK and Cancel have none. An unknown id
// gives an empty text.
std::wstring MessageBoxButtonText(int id) {
    switch (id) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"&Abort";
    case IDRETRY: return L"&Retry";
    case IDIGNORE: return L"&Ignore";
    case IDYES: return L"&Yes";
    case IDNO: return L"&No";
    case IDTRYAGAIN: return L"&Try Again";
    case IDCONTINUE: return L"&Continue";
    default: return L"";
    }
}

POINT MessageBoxWindowPosition(SIZE box, HWND owner) {
    return CentredOnWindow(box, owner ? user::TopLevelOf(owner) : nullptr);
}

// Applies to the calling thread only. The previous answerer is handed back so that the caller can
// restore it, and an empty one removes the thread's answerer.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    MessageBoxAnswerer previous = std::move(user::CurrentThread().messageBoxAnswerer);
    user::CurrentThread().messageBoxAnswerer = std::move(answerer);
    return previous;
}

// The answerer for threads that have none of their own, and so shared under a lock. It is swapped
// and handed back in one step.
MessageBoxAnswerer SetProcessMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    std::lock_guard<std::mutex> lock(g_processAnswererLock);
    MessageBoxAnswerer previous = std::move(g_processAnswerer);
    g_processAnswerer = std::move(answerer);
    return previous;
}

// Returns a copy, so the answerer runs after the lock is released and may itself show a message
// box or set another answerer.
MessageBoxAnswerer CurrentMessageBoxAnswerer() {
    MessageBoxAnswerer answerer = user::CurrentThread().messageBoxAnswerer;
    if (!answerer) {
        std::lock_guard<std::mutex> lock(g_processAnswererLock);
        answerer = g_processAnswerer;
    }
    return answerer;
}

bool PersonCanAnswer() {
    return user::EnsureGui() && !user::IsOffscreen();
}

int DefaultMessageBoxAnswer(UINT type) {
    std::vector<int> ids = ButtonsOf(type);
    // MB_DEFBUTTON2 (0x100) gives index 1, so Yes/No answers No. MB_DEFBUTTON3 gives 2, which is
    // past the end of Yes/No, and the first button, Yes, is taken.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return ids[index < ids.size() ? index : 0];
}

}  // namespace platform

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    // The texts are copied into the request, with null turned into an empty text or the caption
    // "Error", so the later steps need no null checks.
    platform::MessageBoxRequest request{hWnd, lpText ? lpText : L"", lpCaption ? lpCaption : L"Error", uType};
    // Tested before the answerers, so not even one that is set gets asked during the session's
    // end.
    if (platform::SessionIsEnding()) {
        // Nobody is there to answer any more.
        platform::WriteStandardError("message box while the session ends, not shown: " +
                                     platform::WideToUtf8(request.text) + "\n");
        return platform::DefaultMessageBoxAnswer(uType);
    }
    platform::MessageBoxAnswerer answerer = platform::CurrentMessageBoxAnswerer();
    // The answer is passed on as it comes, without a check that the type has such a button.
    if (answerer)
        return answerer(request);
    if (!platform::PersonCanAnswer()) {
        // Nobody can answer: the default button, and a line saying so.
        platform::WriteStandardError("message box without an answerer: " +
                                     platform::WideToUtf8(request.text) + "\n");
        return platform::DefaultMessageBoxAnswer(uType);
    }
    if (g_dialog)
        return g_dialog(hWnd, request.text, request.caption, uType);
    return ShowQtMessageBox(hWnd, request.text, request.caption, uType);
}

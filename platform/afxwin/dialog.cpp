// CDialog: modal and modeless dialogs of the dialog manager with a CWnd
// attached from their first message.
#include "platform/afxwin/dialog.h"

#include "platform/afxwin/internal/state.h"
#include "platform/afxwin/winthread.h"
#include "platform/dialogs/dialoganswer.h"
#include "platform/mfc/resource_handle.h"
#include "platform/controls/commctrl.h"
#include "platform/user/modalowner.h"

#include <cstring>
#include <string>
#include <utility>

using namespace platform::afx;

// Attaches the object being made to its window (wndproc.cpp).
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam);

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// The dialog procedure of a CDialog's window: the message map handles
// everything, so the dialog's defaults apply to what it leaves.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// RT_DLGINIT's legacy message numbers for filling list and combo boxes.
constexpr WORD kDlgInitListAdd = 0x0401;   // LB_ADDSTRING of the 16-bit system
constexpr WORD kDlgInitComboAdd = 0x0403;  // CB_ADDSTRING of the 16-bit system

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
    if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
        // Copied, as the caller's string may be gone by DoModal; the pointer then refers to this
        // object's own copy.
        m_templateName = lpszTemplateName;
        m_lpszTemplateName = m_templateName.c_str();
    } else {
        m_lpszTemplateName = lpszTemplateName;
    }
}

// Makes the window for both modal and modeless use. WM_INITDIALOG is handled inside the create
// call, so the object must be attached before that: the hook picks it up from state.creating. TRUE
// needs both a window and this object attached to it.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
    ThreadState& state = State();
    if (!state.creationHook)
        state.creationHook = ::SetWindowsHookExW(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    state.creating = this;
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, lpDialogTemplate, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                                             &AfxDlgProc, 0);
    // Still set when no window took the object, as when creation fails early; left behind, it
    // could attach this dialog to the next window the thread makes.
    if (state.creating == this)
        state.creating = nullptr;
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(instance, lpszTemplateName, RT_DIALOG);
    if (!found)
        return FALSE;
    auto bytes = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(instance, found)));
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(bytes, pParentWnd, instance);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
    // Stored before the window is made, because HandleInitDialog reads it during creation.
    m_lpDialogInit = lpDialogInit;
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, AfxGetResourceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    auto bytes = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
    BOOL made = bytes && CreateIndirect(bytes, pParentWnd);
    ::GlobalUnlock(hDialogTemplate);
    return made;
}

// Keeps the pointers and copies nothing, so the template and init data must live until DoModal has
// used them.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpDialogInit = lpDialogInit;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
    m_hDialogTemplate = hDialogTemplate;
    m_pParentWnd = pParentWnd;
    return hDialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    HINSTANCE instance = AfxGetResourceHandle();
    LPCDLGTEMPLATE bytes = m_lpDialogTemplate;
    bool locked = false;
    // A template name goes first, then the global handle, then the template pointer.
    if (m_lpszTemplateName) {
        HRSRC found = ::FindResourceW(instance, m_lpszTemplateName, RT_DIALOG);
        bytes = found ? static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(instance, found))) : nullptr;
    } else if (m_hDialogTemplate) {
        bytes = static_cast<LPCDLGTEMPLATE>(::GlobalLock(m_hDialogTemplate));
        locked = bytes != nullptr;
    }
    if (!bytes)
        return -1;

    CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd);
    platform::ModalOwner modal(owner ? owner->m_hWnd : nullptr);
    // Lets EndDialog give the owner back early. It points to a local object, so it is cleared
    // before this function returns.
    m_modalOwner = &modal;
    // What the caller gets if creation fails.
    m_nModalResult = -1;
    // Set before creation, as OnInitDialog may already call EndDialog; the test after creation
    // then skips the loop.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(bytes, owner, instance) && (m_nFlags & WF_CONTINUEMODAL)) {
        const DWORD flags = (GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0;
        if (platform::ModalDialogsAreAnswered())
            RunAnsweredLoop();
        else
            RunModalLoop(flags | MLF_SHOWONIDLE);
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    // However the dialog ended, its owner works again, before the dialog hides.
    m_modalOwner = nullptr;
    // After EndDialog this is the second End on the same object; it does the work when the loop
    // stopped without EndDialog.
    modal.End();
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
    if (locked)
        ::GlobalUnlock(m_hDialogTemplate);
    return m_nModalResult;
}

void CDialog::RunAnsweredLoop() {
    ShowWindow(SW_SHOWNORMAL);
    platform::ModalLoopHooks hooks;
    hooks.running = [this] { return (m_nFlags & WF_CONTINUEMODAL) != 0; };
    // WM_KICKIDLE counts as handled and goes no further; other messages pass the thread's filter,
    // or the window tree's when there is no thread object.
    hooks.preTranslate = [](MSG& msg) {
        if (msg.message == WM_KICKIDLE)
            return true;
        CWinThread* thread = AfxGetThread();
        return (thread ? thread->PreTranslateMessage(&msg) : WalkPreTranslateTree(nullptr, &msg)) != FALSE;
    };
    hooks.idle = [this](LONG count) { return SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, count) != 0; };
    if (!platform::RunAnsweredModalLoop(m_hWnd, hooks)) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        m_nModalResult = -1;  // the application is ending
        return;
    }
    // Ended by the dialog manager alone (the window's EndDialog, not the object's): cancelled.
    if (m_nFlags & WF_CONTINUEMODAL)
        EndModalLoop(IDCANCEL);
}

// Ends the loop first, then sets the result, gives the owner back and hides the window. For a
// modeless dialog there is no loop or owner to end, and ::EndDialog hides the window without
// destroying it.
void CDialog::EndDialog(int nResult) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    m_nModalResult = nResult;
    // As the dialog manager's own dialogs do: the owner has the activation
    // back before the dialog hides.
    if (platform::ModalOwner* modal = std::exchange(m_modalOwner, nullptr))
        modal->End();
    ::EndDialog(m_hWnd, nResult);
}

// The order matters: list and combo boxes are filled before OnInitDialog, whose UpdateData(FALSE)
// may select an entry in them. The result of OnInitDialog answers the message, and TRUE leaves the
// first focus to the dialog manager.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    PreInitDialog();
    if (m_lpDialogInit)
        ExecuteDlgInit(m_lpDialogInit);
    return OnInitDialog();
}

void CDialog::PreInitDialog() {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// When a field is refused the dialog stays open, with the focus where Fail put it.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// Turns the exception of a refused field into FALSE; exceptions of other types pass through.
// Fields exchanged before the refused one have already been written to their members.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// TRUE means IsDialogMessage has already handled the key, so the caller must not dispatch it
// again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // The dialog's keyboard interface for its own keys.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageW(m_hWnd, pMsg);
    return FALSE;
}

// With the last argument 0 the one before it is a direction, 0 forward and 1 back; GotoDlgCtrl
// passes 1 to give a window handle instead.
void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }
// The low word holds the identifier, and the high word DC_HASDEFID when there is a default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::ExecuteDlgInit(void* lpResource) {
    // Records of {control id, message, byte count, bytes}, ending with a zero id.
    const auto* p = static_cast<const BYTE*>(lpResource);
    for (;;) {
        WORD id = 0, message = 0;
        DWORD count = 0;
        // Read with memcpy, since records follow data of any length and may be unaligned.
        std::memcpy(&id, p, 2);
        if (id == 0)
            return TRUE;
        std::memcpy(&message, p + 2, 2);
        std::memcpy(&count, p + 4, 4);
        // Steps past the header of 2 + 2 + 4 bytes. A record with the text "One" has count 4:
        // three characters are converted, without the terminator, and p then moves 4 on to the
        // next record.
        p += 8;
        if (message == kDlgInitListAdd || message == kDlgInitComboAdd) {
            // The text is in the ANSI code page, with its terminator.
            CString text(CStringA(reinterpret_cast<const char*>(p), static_cast<int>(count ? count - 1 : 0)));
            ::SendDlgItemMessageW(m_hWnd, id, message == kDlgInitListAdd ? LB_ADDSTRING : CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
        }
        // Records with other message numbers are stepped over in the same way.
        p += count;
    }
}

void AfxThrowUserException() { throw new CUserException(); }

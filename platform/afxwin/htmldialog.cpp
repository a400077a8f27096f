// The HTML dialog on the rich-text view: navigation and the page resources.
#include "platform/afxwin/htmldialog.h"

#include "platform/afxwin/msgmap.h"
#include "platform/mfc/resource_handle.h"
#include "platform/controls/richtextview.h"
#include "platform/win32/codepage.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

#include <cwchar>
#include <string>

IMPLEMENT_DYNAMIC(CDHtmlDialog, CWnd)

BEGIN_MESSAGE_MAP(CDHtmlDialog, CWnd)
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kResourceScheme[] = L"res://";
constexpr wchar_t kEmptyPage[] = L"http:///";

// The number after the last '/' of a "res://" address ("#123" as well); 0 when there is none.
UINT ResourceIdOf(const CString& url) {
    const int slash = url.ReverseFind(L'/');
    if (slash < 0)
        return 0;
    CString id = url.Mid(slash + 1);
    if (id.Left(1) == L"#")
        id = id.Mid(1);
    // Digits only, so signs and spaces that wcstoul would accept are refused. The limit of five
    // characters keeps the value far from overflow; "70000" still passes here and is refused by
    // the 0xFFFF check below.
    if (id.IsEmpty() || id.GetLength() > 5 || id.SpanIncluding(L"0123456789") != id)
        return 0;
    const unsigned long value = std::wcstoul(id.GetString(), nullptr, 10);
    return value > 0 && value <= 0xFFFF ? static_cast<UINT>(value) : 0;
}

// The UTF-8 text of an HTML resource; false when the module has none.
bool ReadHtmlResource(HMODULE module, UINT id, std::wstring* text) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_HTML);
    if (!found)
        return false;
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    const int size = static_cast<int>(SizeofResource(module, found));
    if (!bytes)
        return false;
    // The first call only measures. Because the size is passed explicitly, the resource needs no
    // terminating zero and the length does not include one. A length of 0 leaves the text empty,
    // and the resource still counts as found.
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    text->assign(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes, size, text->data(), length);
    return true;
}

}  // namespace

BOOL CDHtmlDialog::CreateView(CWnd* parent, const RECT& rect, UINT id) {
    if (!parent || !CreateEx(WS_EX_CONTROLPARENT, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                             rect, parent, id))
        return FALSE;
    // The view is made to fill the client area as it is now; later changes of size reach it
    // through OnSize.
    CRect client;
    GetClientRect(&client);
    const DWORD edge = (m_dwHostFlags & DOCHOSTUIFLAG_NO3DOUTERBORDER) ? 0 : WS_EX_CLIENTEDGE;
    // The scroll bars of this platform are flat: DOCHOSTUIFLAG_FLAT_SCROLLBAR changes nothing.
    m_view = CreateWindowExW(edge, RICHTEXTVIEW_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0,
                             client.Width(), client.Height(), m_hWnd, nullptr, nullptr, nullptr);
    return m_view != nullptr;
}

void CDHtmlDialog::LoadFromResource(UINT nRes) {
    wchar_t program[1024] = L"";
    GetModuleFileNameW(nullptr, program, 1024);
    CString url;
    url.Format(L"%s%s/%u", kResourceScheme, program, nRes);
    Navigate(url);
}

void CDHtmlDialog::Navigate(LPCTSTR lpszURL) {
    // A null address becomes an empty one, which still reaches OnBeforeNavigate but matches no
    // case below.
    const CString url = lpszURL ? lpszURL : L"";
    BOOL cancel = FALSE;
    OnBeforeNavigate(url, &cancel);
    // The view is checked after the callback, so an override is told of the navigation even when
    // there is no view, and one that destroys the window does not lead to messages to a dead
    // handle.
    if (cancel || !m_view || !::IsWindow(m_view))
        return;
    // Scrolling to an anchor stays on the same page, so m_currentUrl is left alone. The + 1 skips
    // the '#'.
    if (url.Left(1) == L"#") {
        ::SendMessageW(m_view, RTVM_SCROLLTOANCHOR, 0, reinterpret_cast<LPARAM>(url.GetString() + 1));
    } else if (url == kEmptyPage) {
        ::SendMessageW(m_view, RTVM_SETHTML, 0, reinterpret_cast<LPARAM>(L""));
        m_currentUrl = url;
    } else if (url.Left(6) == kResourceScheme) {
        ShowResourcePage(url);
    }
    // Anything else would need the network or the file system: not loaded.
}

// Tries the resource module first and then the program itself. On failure it returns before
// touching either the view or m_currentUrl, so the two keep matching.
bool CDHtmlDialog::ShowResourcePage(const CString& url) {
    const UINT id = ResourceIdOf(url);
    std::wstring page;
    if (!id || (!ReadHtmlResource(AfxGetResourceHandle(), id, &page) && !ReadHtmlResource(nullptr, id, &page)))
        return false;
    ::SendMessageW(m_view, RTVM_SETHTML, 0, reinterpret_cast<LPARAM>(page.c_str()));
    m_currentUrl = url;
    return true;
}

void CDHtmlDialog::OnBeforeNavigate(LPCTSTR, BOOL*) {}

BOOL CDHtmlDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The sender and the code are both checked before the cast, since lParam points to an
    // NMRICHTEXTLINK only for this notification.
    if (header && header->hwndFrom == m_view && header->code == RTVN_LINKCLICK) {
        // The address is held in a CString of its own while Navigate may replace the page that the
        // click came from.
        const CString href = reinterpret_cast<const NMRICHTEXTLINK*>(lParam)->href;
        Navigate(href);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CDHtmlDialog::OnSize(UINT, int cx, int cy) {
    // m_view is still null while CreateView is inside CreateEx, and size messages can already
    // arrive then.
    if (m_view)
        ::MoveWindow(m_view, 0, 0, cx, cy, TRUE);
}

// The dialog window passes the focus on, so that keys go to the view.
void CDHtmlDialog::OnSetFocus(CWnd*) {
    if (m_view)
        ::SetFocus(m_view);
}

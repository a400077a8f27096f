/*
 * Ties the life of an HDC to a C++ object. The window contexts obtain the handle in their
 * constructors, throw if it is null and then attach it. Their destructors detach it first and
 * return it with the matching call, so ~CDC finds m_hDC null and does not hand a window's context
 * to DeleteDC.
 */
#include "platform/afxwin/wnd.h"

#include "platform/mfc/exception.h"

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// The class library throws when a window's context cannot be had.
void ThrowIfNull(HDC hDC) {
    if (!hDC)
        AfxThrowResourceException();
}

}  // namespace

CDC::~CDC() {
    if (m_hDC)
        ::DeleteDC(Detach());
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    HDC hDC = ::BeginPaint(m_hWnd, &m_ps);
    // Throws before Attach, so ~CPaintDC does not run and EndPaint is not called for a failed
    // BeginPaint.
    ThrowIfNull(hDC);
    Attach(hDC);
}

CPaintDC::~CPaintDC() {
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    HDC hDC = ::GetDC(m_hWnd);
    ThrowIfNull(hDC);
    Attach(hDC);
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    HDC hDC = ::GetWindowDC(m_hWnd);
    ThrowIfNull(hDC);
    Attach(hDC);
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// CDC and the device contexts of windows (CPaintDC, CClientDC, CWindowDC):
// the class library's hold on an HDC. The drawing members come with the
// painting layer, which builds on these classes.
#pragma once

#include "platform/mfc/afx.h"
#include "platform/user/winuser.h"

class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    CDC() = default;
    // Deletes an attached memory or information context (DeleteDC).
    ~CDC() override;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    // A permanent object when one is attached to the handle, else a temporary
    // one that idle processing deletes.
    static CDC* FromHandle(HDC hDC);
    static void DeleteTempMap();
    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL DeleteDC();
    CWnd* GetWindow() const;
};

// The context of WM_PAINT: BeginPaint when made, EndPaint when gone.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)

public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

// The client area's context: GetDC when made, ReleaseDC when gone.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)

public:
    explicit CClientDC(CWnd* pWnd);  // null: the screen
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// The whole window's context, frame included.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)

public:
    explicit CWindowDC(CWnd* pWnd);  // null: the screen
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

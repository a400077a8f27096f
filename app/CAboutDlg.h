// CAboutDlg is the about window: a borderless popup with per-pixel alpha
// (a soft shadow around an orange content area with pictures, the version
// in digit pictures, the version and copyright texts) and five zones: the
// close button, the links to the licence agreement and the software notice
// (CLicenseTermsDlg), and the support e-mail and web addresses, which go to
// the shell. It runs its own modal loop; any point outside a zone drags it.
#pragma once

#include "foundation/renderer/CGdiPlusBitmap.h"
#include "platform/afxwin/afxwin.h"

#include <array>
#include <functional>

class CAboutDlg : public CWnd {
public:
    enum Zone { kNone = 0, kClose = 1, kLicense = 2, kNotice = 3, kSupport = 4, kWeb = 5 };

    // Sizes in pixels, from the pictures' sizes and the note's height,
    // scaled by scale (96 dpi to the display's).
    struct Layout {
        CSize sourceCell;                  // one cell of the digit strip
        CSize drawnCell;                   // a cell as drawn
        std::array<CSize, 5> halfPicture;  // each picture at half size, scaled
        CSize content;
        int margin = 0;  // the shadow border around the content
        CSize window;
    };
    static Layout MakeLayout(const std::function<int(int)>& scale, const std::array<CSize, 5>& pictures,
                             int noteHeight);

    // note: "title\ntext..." shows a note below the copyright; without a line
    // break before its last character there is none.
    explicit CAboutDlg(const CString& note = CString());
    ~CAboutDlg() override;

    // Shows the window with the parent disabled until it is closed. A quit
    // message ends it too and is posted again.
    void RunModal(CWnd* parent);
    // The zone under a client point (the close button's left and top edges
    // inclusive, right and bottom exclusive); kNone outside every zone.
    int HitTestLink(CPoint point) const;

    const Layout& GetLayout() const { return m_layout; }
    const CString& GetNoteTitle() const { return m_noteTitle; }
    const CString& GetNoteText() const { return m_noteText; }
    int GetNoteHeight() const { return m_noteHeight; }
    // A zone's rectangle as last painted (client coordinates).
    CRect GetZoneRect(int zone) const;

protected:
    // Draws the whole window and hands it to the layered window.
    void Paint();

    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void ActOnZone(int zone);
    // The steps of Paint: the face (shadow, content, pictures, close button
    // and version) in GDI+ over the section's premultiplied pixels, then the
    // texts in GDI, which keep the face's alpha.
    void DrawFace(BYTE* bits);
    void DrawPicture(Gdiplus::GpGraphics* g, int picture, CPoint at) const;
    // Also places the close button's zone.
    void DrawCloseButton(Gdiplus::GpGraphics* g);
    void DrawVersionDigits(Gdiplus::GpGraphics* g) const;
    void DrawTextsKeepingAlpha(HDC dc, DWORD* pixels);
    // Also places the link zones.
    void DrawTexts(HDC dc);

    std::array<CGdiPlusBitmap, 5> m_pictures;  // 191 to 195
    Layout m_layout;
    CString m_noteTitle, m_noteText;
    int m_noteHeight = 0;
    bool m_close = false;
    int m_hoverZone = kNone;
    int m_pressedZone = kNone;
    std::array<CRect, 6> m_zones;  // index = zone; 0 unused
};

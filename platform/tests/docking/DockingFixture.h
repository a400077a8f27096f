// A test frame with dock bars on all four sides and bars of fixed sizes
// that paint themselves in one colour, for the docking tests.
#pragma once

#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace docking_test {

// A bar of a fixed length and thickness (pixels) along its side, filled with its colour.
class CTestBar : public CControlBar {
public:
    CTestBar(int length, int thickness, COLORREF colour) : m_length(length), m_thickness(thickness), m_colour(colour) {}

    // dwStyle: WS_VISIBLE or not, and the bar's CBRS_ bits.
    BOOL Create(CWnd* pParent, UINT nID, LPCTSTR title, DWORD dwStyle = WS_VISIBLE | CBRS_TOP);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}

    int m_length;
    int m_thickness;
    COLORREF m_colour;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// A bar that answers any length: its floating size is what it was last given.
class CDynamicBar : public CTestBar {
public:
    using CTestBar::CTestBar;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;

    CSize m_floating{160, 90};
    std::vector<DWORD> m_modes;  // the modes it was asked in
};

// A dock context that records the loops it is asked to run.
class CRecordingDockContext : public CDockContext {
public:
    using CDockContext::CDockContext;
    BOOL StartDrag(CPoint pt) override;
    BOOL StartResize(int nHitTest, CPoint pt) override;

    std::vector<CPoint> drags;
    std::vector<std::pair<int, CPoint>> resizes;
};

// Gives a bar docking on all sides with a recording dock context.
CRecordingDockContext* EnableRecordedDocking(CControlBar& bar);

// A shown frame at the screen's top-left with docking enabled on all sides,
// 760 x 560 pixels: it fits the offscreen platform's smallest screen.
class DockingFrame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The frame to make: a CFrameWnd, or one of a test's own with handlers.
    virtual CFrameWnd* MakeFrame() { return new CFrameWnd; }
    virtual CSize FrameSize() const { return CSize(760, 560); }

    CDockBar* Side(UINT id) const;
    // The dock bar's entries: bar titles, "|" for a row end, "#id" for a placeholder.
    static std::string Entries(const CDockBar& dockBar);
    // A bar's window rectangle in its parent's client coordinates.
    static CRect PlaceOf(const CWnd& bar);
    // The frame and its bars update and lay out as at idle time.
    void Idle();

    CFrameWnd* frame = nullptr;  // deletes itself with its window
};

// A left click at a point of the screen at a time (ms), its messages handled.
void Click(POINT at, DWORD time);
// Whether the test runs on an X server (CTest's UnderXvfb tests).
bool UnderX();
// Lets the windows be painted and, on an X server, shown for a while.
void LetItShow();
// The X server's screen as a PNG in the temporary folder (the caller removes
// it), kept as keepAs in ORVALEN_PICTURE_DIR when set; empty when import fails.
std::filesystem::path Screenshot(const std::string& keepAs);

// What a memory context holds, saved as PNG in ORVALEN_PICTURE_DIR when set, else
// in the temporary folder and removed again (so the saving itself is tested).
void SavePicture(CDC& memory, const std::string& fileName);
// The colours ImageMagick reads at points of a picture file.
std::vector<COLORREF> PictureColours(const std::filesystem::path& picture, const std::vector<POINT>& points);

// Every window of the frame as the screen shows it, floating frames
// included, in a memory context of the frame's size (screen coordinates
// from the frame's top-left).
class ScreenPicture {
public:
    explicit ScreenPicture(CWnd& frame);
    ~ScreenPicture();
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;

    COLORREF Pixel(POINT screen) const;
    void Save(const std::string& fileName) { SavePicture(memory, fileName); }

    CDC memory;

private:
    void Compose(HWND hwnd, const CRect& clip);

    CRect m_area;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

}  // namespace docking_test

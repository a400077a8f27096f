// A top-level window of the class library passes WM_SYSCOLORCHANGE on to
// every window inside it, however deep, so that bars and views rebuild their
// colours; a child window keeps it to itself.
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"

#include <gtest/gtest.h>

namespace sys_color_change_test {
namespace {

class CCounting : public CWnd {
public:
    int heard = 0;

protected:
    afx_msg void OnSysColorChange() {
        ++heard;
        CWnd::OnSysColorChange();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCounting, CWnd)
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

TEST(SysColorChange, AFrameHandsANewDesktopStyleToAllItsDescendants) {
    auto* frame = new CFrameWnd;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, L"Colours", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CCounting outer, inner;
    ASSERT_TRUE(outer.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1));
    ASSERT_TRUE(inner.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &outer, 2));
    platform::SimulateDesktopStyleChange();
    EXPECT_EQ(outer.heard, 1);
    EXPECT_EQ(inner.heard, 1);  // from the frame only, not again from its parent
    frame->DestroyWindow();
}

}  // namespace
}  // namespace sys_color_change_test

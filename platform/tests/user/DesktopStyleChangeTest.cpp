// A new desktop palette (another theme or colour scheme, another style)
// reaches every top-level window as WM_SYSCOLORCHANGE, once per change;
// child windows hear of it from their top-level window, not from the layer.
#include "RecordingWindows.h"

#include "platform/user/simulate.h"

#include <QApplication>
#include <QPalette>

namespace desktop_style_change_test {
namespace {

using recording::Messages;

class DesktopStyleChange : public recording::Test {};

TEST_F(DesktopStyleChange, EveryTopLevelWindowHearsOfANewPaletteOnce) {
    HWND first = recording::Popup({0, 0, 100, 80});
    HWND second = recording::Popup({120, 0, 220, 80}, WS_POPUP);  // hidden ones too
    HWND child = recording::Child(first, 1, {0, 0, 20, 20});
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    recording::Pump();
    EXPECT_EQ(Messages(first, {WM_SYSCOLORCHANGE}).size(), 1u);
    EXPECT_EQ(Messages(second, {WM_SYSCOLORCHANGE}).size(), 1u);
    EXPECT_TRUE(Messages(child, {WM_SYSCOLORCHANGE}).empty());
    QApplication::setPalette(before);
    recording::Pump();
    EXPECT_EQ(Messages(first, {WM_SYSCOLORCHANGE}).size(), 2u);
    // The simulated change takes the same way.
    platform::SimulateDesktopStyleChange();
    EXPECT_EQ(Messages(second, {WM_SYSCOLORCHANGE}).size(), 3u);
}

}  // namespace
}  // namespace desktop_style_change_test

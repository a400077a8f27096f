// What the default layout of the tool boxes holds in the interface font in
// use, once the frame has the size it shows them at: the Signals list's
// headings whole, the Flags box's buttons side by side and its list's Color
// column inside it, the Video box's list showing "no video signals" whole,
// and the Measure box's Time and Samples sections whole.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/CMainFrame.h"
#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/app/WindowRects.h"
#include "toolboxes/ToolBoxLists.h"
#include "toolboxes/flags/CFlagToolBox.h"
#include "toolboxes/measure/CMeasureToolBox.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "toolboxes/video/CVideoToolBox.h"

namespace app_test {

// The width of a text in the font the window draws with.
inline int TextWidthIn(CWnd& window, const CString& text) {
    CClientDC dc(&window);
    CFont* old = dc.SelectObject(CFont::FromHandle(reinterpret_cast<HFONT>(window.SendMessage(WM_GETFONT))));
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

// The Video box at its smallest holds its list's longest text.
inline void ExpectVideoListWhole(CMainFrame* frame) {
    auto* video = dynamic_cast<CVideoToolBox*>(frame->GetBox(kVideoToolBox));
    ASSERT_NE(video, nullptr);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(video->GetCombo().SendMessage(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
    CString none;
    none.LoadString(IDS_VIDEO_NO_SIGNALS);
    constexpr int kTextInset = 2;  // of the closed list's text in its field
    EXPECT_GE(info.rcItem.right - info.rcItem.left, TextWidthIn(video->GetCombo(), none) + kTextInset)
        << "the Video box's list";
}

inline void ExpectDefaultLayoutHoldsItsTexts(CMainFrame* frame) {
    ExpectVideoListWhole(frame);
    auto* signals = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
    auto* flags = dynamic_cast<CFlagToolBox*>(frame->GetBox(kFlagsToolBox));
    auto* measure = dynamic_cast<CMeasureToolBox*>(frame->GetBox(kMeasureToolBox));
    ASSERT_TRUE(signals != nullptr && flags != nullptr && measure != nullptr);

    CHeaderCtrl* header = signals->GetList().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    const std::vector<CString> headings = HeadingTexts(*header);
    for (int column = 0; column < static_cast<int>(headings.size()); ++column) {
        EXPECT_GE(signals->GetList().GetColumnWidth(column), TextWidthIn(*header, headings[column]) + kHeadingMargins)
            << "the Signals list's heading " << column;
    }

    EXPECT_LE(WindowOf(flags->GetButton(CFlagToolBox::kUngroupButtonId)).right,
              WindowOf(flags->GetButton(CFlagToolBox::kShowButtonId)).left)
        << "the Flags box's buttons side by side";
    CFlagListCtrl& list = flags->GetList();
    CRect color;
    list.GetHeaderCtrl()->GetItemRect(CFlagListCtrl::kColorColumn, &color);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(color.right, client.right) << "the Flags list's Color column inside the box";

    CRect measured;
    measure->GetClientRect(&measured);
    constexpr std::size_t kTimeAndSamples = 2;
    EXPECT_GE(measured.Height(), measure->ClientSizeShowing(kTimeAndSamples).cy) << "the Measure box's sections";
    EXPECT_GE(measured.Width(), measure->ClientSizeShowing(kTimeAndSamples).cx) << "the Measure box's times";
}

}  // namespace app_test

/*
 * Drives a three-column header control with simulated mouse input and checks the notifications its
 * parent gets, the column widths and the sort arrows. MakeHeader installs a parent handler that
 * records the code and item of each WM_NOTIFY, and Drag samples the widths halfway through a move.
 * A test builds its header first, acts on it, then compares the records; these accumulate, so they
 * have to be emptied between scenarios.
 */
#include "ControlTest.h"

namespace platform_header_test {

using namespace controls_test;

namespace {

constexpr int kHeader = 50;

class Headers : public ControlTest {
protected:
    // The widths 20, 100 and 120 put the dividers at x = 20, 120 and 240 and leave the control
    // empty from there to 360. The tests' coordinates rest on these numbers.
    HWND MakeHeader(DWORD style) {
        HWND header = Make(WC_HEADERW, L"", style, RECT{0, 0, 360, 24}, kHeader);
        const std::pair<const wchar_t*, int> items[] = {{L"", 20}, {L"Name", 100}, {L"Position", 120}};
        for (int i = 0; i < 3; ++i) {
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            item.pszText = const_cast<LPWSTR>(items[i].first);
            item.cxy = items[i].second;
            item.fmt = HDF_STRING;
            SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        onMessage_ = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
            notices_.push_back(Notice{static_cast<UINT>(nm->hdr.idFrom), nm->hdr.code});
            items_.push_back(nm->iItem);
            // TRUE in answer to HDN_BEGINTRACKW forbids the drag; FALSE lets the other
            // notifications take their course.
            return nm->hdr.code == HDN_BEGINTRACKW && nm->iItem == refusedColumn_ ? TRUE : FALSE;
        };
        Pump();
        Forget();
        return header;
    }
    static int Width(HWND header, int index) {
        RECT r{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r.right - r.left;
    }
    void Drag(HWND header, int fromX, int toX, DWORD time) {
        Press(header, POINT{fromX, 10}, time);
        Move(header, POINT{(fromX + toX) / 2, 10});
        // Sampled between the two moves: a drag from 120 to 160 passes x = 140, where a live
        // resize has made column 1 140 - 20 = 120 wide. Columns 0 and 1 alone are sampled, so a
        // case cannot name column 2.
        middleWidths_ = {Width(header, 0), Width(header, 1)};
        Move(header, POINT{toX, 10});
        Release(header, POINT{toX, 10}, time);
    }

    int refusedColumn_ = 0;
    std::vector<int> items_;
    std::vector<int> middleWidths_;
};

TEST_F(Headers, TrackingIsRefusedOnOneColumnAndFollowsTheFullDragStyle) {
    struct Case {
        const char* what;
        DWORD style;
        int divider;  // x of the divider dragged
        int column;
        int widthAfter;
        int widthWhileDragging;
        std::vector<UINT> codes;
    };
    // With full drag the item changes after each track step, so the width follows both moves. The
    // outline drag keeps the width at 100 until HDN_ENDTRACKW and then changes it once.
    const Case cases[] = {
        {"refused column", HDS_FULLDRAG, 20, 0, 20, 20, {HDN_BEGINTRACKW}},
        {"full drag", HDS_FULLDRAG, 120, 1, 140, 120,
         {HDN_BEGINTRACKW, HDN_TRACKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW, HDN_TRACKW, HDN_ITEMCHANGINGW,
          HDN_ITEMCHANGEDW, HDN_ENDTRACKW}},
        {"outline drag", 0, 120, 1, 140, 100,
         {HDN_BEGINTRACKW, HDN_TRACKW, HDN_TRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}},
    };
    for (const Case& c : cases) {
        HWND header = MakeHeader(c.style);
        Drag(header, c.divider, c.divider + 40, 1000);
        EXPECT_EQ(Width(header, c.column), c.widthAfter) << c.what;
        EXPECT_EQ(middleWidths_[static_cast<std::size_t>(c.column)], c.widthWhileDragging) << c.what;
        EXPECT_EQ(Codes(kHeader), c.codes) << c.what;
        EXPECT_EQ(items_.front(), c.column) << c.what;
        DestroyWindow(header);
        // The Forget() in MakeHeader belongs to the base fixture and does not reach items_; left
        // uncleared, front() would still give the previous case's column.
        items_.clear();
    }
}

TEST_F(Headers, ClicksAndDividerDoubleClicksNameTheirColumn) {
    HWND header = MakeHeader(HDS_BUTTONS);
    Click(header, POINT{60, 10}, 1000);
    // One pixel past the divider at 120 still grabs it for column 1. The presses at 3000 and 3100
    // pair as a double click, and the second starts no new track.
    Click(header, POINT{121, 10}, 3000);
    Click(header, POINT{121, 10}, 3100);
    EXPECT_EQ(Codes(kHeader), (std::vector<UINT>{HDN_ITEMCLICKW, HDN_BEGINTRACKW, HDN_ENDTRACKW, HDN_DIVIDERDBLCLICKW}));
    EXPECT_EQ(items_, (std::vector<int>{1, 1, 1, 1}));
    // A press that leaves its heading before the release is no click.
    Forget();
    Press(header, POINT{60, 10}, 6000);
    // x = 200 lies in column 2, whose heading runs from 120 to 240.
    Move(header, POINT{200, 10});
    Release(header, POINT{200, 10}, 6000);
    EXPECT_TRUE(Codes(kHeader).empty());
    // Outside the items: nothing; item indexes outside are refused.
    Click(header, POINT{340, 10}, 9000);
    EXPECT_TRUE(Codes(kHeader).empty());
    RECT r{};
    EXPECT_FALSE(SendMessageW(header, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessageW(header, HDM_DELETEITEM, static_cast<WPARAM>(-1), 0));
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    EXPECT_FALSE(SendMessageW(header, HDM_SETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(Headers, SortArrowsAreDrawnAtTheTopOfTheirHeading) {
    HWND header = MakeHeader(HDS_BUTTONS);
    const COLORREF arrow = GetSysColor(COLOR_BTNSHADOW);
    // Counts shadow-coloured pixels in an 11 by 7 patch at the top centre of a heading; for column
    // 1, from 20 to 120, that is x 65 to 75 and y 0 to 6.
    auto arrowAt = [&](int column) {
        RECT r{};
        SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
        int dark = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = (r.left + r.right) / 2 - 5; x <= (r.left + r.right) / 2 + 5; ++x)
                dark += Pixel(header, x, y) == arrow ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(arrowAt(1), 0);
    for (int fmt : {HDF_SORTUP, HDF_SORTDOWN}) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // HDI_FORMAT replaces the whole format, so HDF_STRING has to be given again beside the
        // arrow.
        item.fmt = HDF_STRING | fmt;
        SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
        EXPECT_GT(arrowAt(1), 4) << fmt;
        EXPECT_EQ(arrowAt(2), 0) << fmt;
    }
}

}  // namespace

}  // namespace platform_header_test

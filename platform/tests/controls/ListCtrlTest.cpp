// CListCtrl and CHeaderCtrl as a derived list uses them: owner-drawn rows
// measured and drawn by the list object, header notifications handled in
// the list's own message map, label editing cancelled by reflection.
#include "ControlTest.h"

#include "platform/afxwin/afxwin.h"
#include "platform/controls/internal/listview.h"

namespace platform_list_ctrl_test {

using namespace controls_test;

namespace {

class RowList : public CListCtrl {
public:
    void MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = 19; }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(dis->itemData); }
    // The icon column keeps its width.
    void OnBeginTrack(NMHDR* header, LRESULT* result) {
        *result = reinterpret_cast<NMHEADERW*>(header)->iItem == 0 ? TRUE : FALSE;
    }
    void OnBeginLabelEdit(NMHDR*, LRESULT* result) {
        ++edits;
        *result = TRUE;
    }
    std::vector<ULONG_PTR> drawn;
    int edits = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RowList, CListCtrl)
    ON_WM_MEASUREITEM_REFLECT()
    ON_NOTIFY(HDN_BEGINTRACKW, 0, OnBeginTrack)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
END_MESSAGE_MAP()

class ListCtrls : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
        SetActiveWindow(frame_.m_hWnd);
        Pump();
    }
    void TearDown() override {
        frame_.DestroyWindow();
        ControlTest::TearDown();
    }
    CWnd frame_;
};

TEST_F(ListCtrls, ADerivedListMeasuresDrawsAndGuardsItsColumns) {
    RowList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &frame_, 3100));
    // Owner draw is added after creation, as a derived list does in its creation handler.
    list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
    list.InsertColumn(0, L"", LVCFMT_LEFT, 20);
    list.InsertColumn(1, L"Name", LVCFMT_LEFT, 130);
    list.InsertColumn(2, L"Position", LVCFMT_RIGHT, 170);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    header->ModifyStyle(HDS_FULLDRAG, 0);
    EXPECT_EQ(header->GetItemCount(), 3);
    for (int i = 0; i < 4; ++i) {
        const int row = list.InsertItem(i, L"");
        list.SetItemData(row, static_cast<DWORD_PTR>(500 + i));
    }
    EXPECT_EQ(list.GetItemData(2), 502u);
    list.UpdateWindow();
    Pump();
    EXPECT_EQ(list.drawn, (std::vector<ULONG_PTR>{500, 501, 502, 503}));
    CRect row;
    ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Height(), 19);

    // Resizing: refused on the icon column, only at the release elsewhere.
    RECT heading{};
    header->GetItemRect(0, &heading);
    Press(header->m_hWnd, POINT{heading.right, 5});
    Move(header->m_hWnd, POINT{heading.right + 30, 5});
    Release(header->m_hWnd, POINT{heading.right + 30, 5});
    EXPECT_EQ(list.GetColumnWidth(0), 20);
    header->GetItemRect(1, &heading);
    Press(header->m_hWnd, POINT{heading.right, 5});
    Move(header->m_hWnd, POINT{heading.right + 30, 5});
    EXPECT_EQ(list.GetColumnWidth(1), 130);
    Release(header->m_hWnd, POINT{heading.right + 30, 5});
    EXPECT_EQ(list.GetColumnWidth(1), 160);
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.left, 180);

    // Selections read back in order; a slow second click's edit is cancelled by the list itself.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    const CPoint inRow(10, row.top + 5);
    Click(list.m_hWnd, inRow, 1000);
    Click(list.m_hWnd, inRow, 3000);
    list.SendMessage(WM_TIMER, platform::controls::listview::kLabelEditTimer);
    EXPECT_EQ(list.edits, 1);
    EXPECT_EQ(list.GetItemCount(), 4);

    // Image lists: the object given comes back, the previous one is returned.
    CImageList icons;
    ASSERT_TRUE(icons.Create(20, 32, ILC_COLOR32 | ILC_MASK, 0, 1));
    EXPECT_EQ(list.SetImageList(&icons, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &icons);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), icons.GetSafeHandle());
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &icons);
    ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Height(), 19);  // still the derived list's measure
}

}  // namespace

}  // namespace platform_list_ctrl_test

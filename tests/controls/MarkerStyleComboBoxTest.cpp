// The marker style combo box: its entries, their images from the registered
// factory (a fake here, one plain colour per style), picking by mouse and
// keys, and a combo box made before any factory is registered.
#include <gtest/gtest.h>

#include <vector>

#include "controls/CMarkerStyleComboBox.h"
#include "foundation/gui/MarkerImageFactory.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdiplus/flat.h"
#include "platform/user/simulate.h"
#include "tests/support/PumpMessages.h"

namespace marker_style_combo_box_test {

namespace {

constexpr UINT kComboId = 3354;
// The factory returns an image for every style, offered or not, so that a style's number is also
// its image's index.
constexpr int kStyles = 12;  // 0 "Default", 1 to 10 shapes, 11 "No marker"

// Only the red part varies, from 10 for style 0 to 230 for style 11, so it stays within a byte and
// no two styles look alike.
COLORREF StyleColor(int style) { return RGB(10 + 20 * style, 90, 160); }

// The factory's arguments of its last call, and its images: 2h x h, each in its style's colour.
struct FakeFactory {
    // Static because Make is registered as a plain function, with no object to keep its records
    // in.
    static inline int calls = 0;
    static inline int height = 0;
    static inline COLORREF marker = 0;
    static inline COLORREF background = 0;
    static inline std::vector<Gdiplus::GpBitmap*> images;

    // Records the arguments of each call but builds the images only while there are none, so a
    // later call with another height still gets the first size. The images stay owned by
    // FakeFactory and are valid until Dispose.
    static const std::vector<Gdiplus::GpBitmap*>* Make(int h, COLORREF markerColor, COLORREF backgroundColor) {
        ++calls;
        height = h;
        marker = markerColor;
        background = backgroundColor;
        if (images.empty()) {
            for (int style = 0; style < kStyles; ++style) {
                Gdiplus::GpBitmap* image = nullptr;
                // With stride 0 and no pixel data given, GDI+ allocates the bitmap's memory
                // itself.
                Gdiplus::DllExports::GdipCreateBitmapFromScan0(2 * h, h, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &image);
                Gdiplus::GpGraphics* graphics = nullptr;
                Gdiplus::DllExports::GdipGetImageGraphicsContext(image, &graphics);
                const COLORREF c = StyleColor(style);
                // COLORREF keeps red in its lowest byte and ARGB keeps blue there, so the parts
                // are put together anew under full opacity. Style 7, RGB(150, 90, 160), becomes
                // 0xFF965AA0.
                Gdiplus::DllExports::GdipGraphicsClear(graphics, 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) |
                                                         GetBValue(c));
                Gdiplus::DllExports::GdipDeleteGraphics(graphics);
                images.push_back(image);
            }
        }
        return &images;
    }
    // Emptying the list makes the next test build its own images, and resetting the count lets it
    // expect exact numbers of calls.
    static void Dispose() {
        for (Gdiplus::GpBitmap* image : images)
            Gdiplus::DllExports::GdipDisposeImage(image);
        images.clear();
        calls = 0;
    }
};

class ComboParent : public CWnd {
public:
    std::vector<WORD> codes;  // the combo box's notifications, in order

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the control's id and the high word its notification code.
        if (LOWORD(wParam) == kComboId)
            codes.push_back(HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

class MarkerCombo : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
        ::SetActiveWindow(parent.m_hWnd);
        // Registered here, while the combo box is created only in Make, so that a test can take
        // the factory away in between.
        SetMarkerImageFactory(&FakeFactory::Make);
    }
    void TearDown() override {
        // A test may end with the list still dropped, and an open list holds the mouse capture,
        // which must not reach the next test.
        if (::GetCapture())
            ::ReleaseCapture();
        // The windows go first, while the images they may paint still exist; then the factory is
        // unregistered, its images are freed and GraphEx is shut down last.
        parent.DestroyWindow();
        Pump();
        SetMarkerImageFactory(nullptr);
        FakeFactory::Dispose();
        GraphEx_Exit();
    }
    void Make() {
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 200), &parent, kComboId));
        Pump();
    }
    void Pump() { test::PumpMessages(); }
    COMBOBOXINFO Info() {
        COMBOBOXINFO info{};
        // GetComboBoxInfo fails unless the structure's size is filled in beforehand.
        info.cbSize = sizeof(info);
        EXPECT_TRUE(::GetComboBoxInfo(combo.m_hWnd, &info));
        return info;
    }
    // An entry's item data is its style, which differs from its position once styles are left out.
    std::vector<int> Styles() {
        std::vector<int> styles;
        for (int i = 0; i < combo.GetCount(); ++i)
            styles.push_back(static_cast<int>(combo.GetItemData(i)));
        return styles;
    }
    int SelectedStyle() {
        const int selected = combo.GetCurSel();
        return selected < 0 ? -1 : static_cast<int>(combo.GetItemData(selected));
    }
    COLORREF Pixel(HWND window, int x, int y) {
        ::UpdateWindow(window);
        Pump();
        return platform::GetWindowPixel(window, x, y);
    }
    // Pixels of the top row of an entry (its image's width) that are not colour.
    int TopRowPixelsOtherThan(HWND window, const RECT& entry, COLORREF color) {
        ::InvalidateRect(window, nullptr, FALSE);
        ::UpdateWindow(window);
        Pump();
        // A focus rectangle runs along the entry's edge, so over a plain image it shows up as
        // pixels of another colour in the top row. A count of 0 means that none was drawn.
        int others = 0;
        for (int x = entry.left; x < entry.left + 2 * FakeFactory::height && x < entry.right; ++x)
            if (platform::GetWindowPixel(window, x, entry.top) != color)
                ++others;
        return others;
    }
    int FieldTopRowPixelsOtherThan(COLORREF color) {
        return TopRowPixelsOtherThan(combo.m_hWnd, Info().rcItem, color);
    }
    void ClickAt(HWND window, POINT client) {
        POINT p = client;
        ::ClientToScreen(window, &p);
        // A second between clicks is longer than the default double-click time of 500 ms, so two
        // clicks in a row stay single ones.
        clock += 1000;
        platform::SimulateMouseMove(p, clock);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, p, clock);
        Pump();
        platform::SimulateMouseButton(platform::MouseButton::Left, false, p, clock);
        Pump();
    }
    void Key(int vk) {
        platform::SimulateKey(vk, true);
        Pump();
        platform::SimulateKey(vk, false);
        Pump();
    }

    ComboParent parent;
    CMarkerStyleComboBox combo;
    DWORD clock = 100000;  // ms
};

TEST_F(MarkerCombo, OffersTheShapesOnlyAtTheInterfaceFontsLineHeight) {
    Make();
    // Styles 0, 6, 9 and 11 are left out, so from there on position and style part: position 5
    // holds style 7 and position 7 style 10.
    EXPECT_EQ(Styles(), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 10}));
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_TRUE(combo.GetStyle() & CBS_DROPDOWNLIST);
    EXPECT_TRUE(combo.GetStyle() & CBS_OWNERDRAWFIXED);

    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int height = metrics.tmHeight + metrics.tmExternalLeading;
    // One call serves all the entries.
    EXPECT_EQ(FakeFactory::calls, 1);
    EXPECT_EQ(FakeFactory::height, height);
    EXPECT_EQ(FakeFactory::marker, RGB(0, 0, 0));
    EXPECT_EQ(FakeFactory::background, RGB(255, 255, 255));
    EXPECT_EQ(combo.GetItemHeight(0), height);
    EXPECT_EQ(combo.GetItemHeight(-1), height);  // the field
    EXPECT_EQ(reinterpret_cast<HFONT>(combo.SendMessage(WM_GETFONT)),
              static_cast<HFONT>(GraphEx_GetUIFont()->m_hObject));
}

TEST_F(MarkerCombo, SelectStyleSelectsOnlyOfferedStyles) {
    Make();
    struct Case {
        int style;
        int selected;  // the style selected afterwards; -1 none
    };
    // In sequence: each case starts from the one before.
    const Case cases[] = {
        {0, -1}, {11, -1}, {7, 7}, {0, 7}, {6, 7}, {9, 7}, {11, 7}, {-1, 7}, {12, 7}, {10, 10}, {1, 1},
    };
    // A style that is not offered leaves the selection alone instead of clearing it: 7 stays
    // through 0, 6, 9, 11, -1 and 12 until 10 replaces it.
    for (const Case& c : cases) {
        combo.SelectStyle(c.style);
        EXPECT_EQ(SelectedStyle(), c.selected) << "after " << c.style;
    }
}

TEST_F(MarkerCombo, FieldAndListShowEachEntrysImageAtItsTopLeft) {
    Make();
    combo.SelectStyle(7);
    const RECT field = Info().rcItem;
    // Two pixels in from the corner, clear of a focus rectangle along the edge.
    EXPECT_EQ(Pixel(combo.m_hWnd, field.left + 2, field.top + 2), StyleColor(7));
    // Right of the image the entry is the window colour.
    EXPECT_EQ(Pixel(combo.m_hWnd, field.left + 2 * FakeFactory::height + 2, field.top + 2),
              ::GetSysColor(COLOR_WINDOW));

    // Dropped: each row shows its style.
    ClickAt(combo.m_hWnd, CPoint(field.left + 5, field.top + 5));
    ASSERT_TRUE(combo.GetDroppedState());
    HWND list = Info().hwndList;
    const std::vector<int> styles = Styles();
    for (int i = 0; i < static_cast<int>(styles.size()); ++i) {
        RECT item{};
        ::SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(Pixel(list, item.left + 3, item.top + 3), StyleColor(styles[i])) << "row " << i;
    }
    // The row under the mouse, the one a click picks, shows the focus rectangle.
    RECT hot{}, other{};
    ::SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&hot));
    ::SendMessageW(list, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&other));
    // Row 2 is style 3 and row 5, style 7, serves as the comparison. Item rectangles are in the
    // list's client coordinates, the simulated mouse needs screen ones.
    POINT p{hot.left + 5, (hot.top + hot.bottom) / 2};
    ::ClientToScreen(list, &p);
    platform::SimulateMouseMove(p, clock += 1000);
    Pump();
    EXPECT_GT(TopRowPixelsOtherThan(list, hot, StyleColor(styles[2])), 0);
    EXPECT_EQ(TopRowPixelsOtherThan(list, other, StyleColor(styles[5])), 0);
}

TEST_F(MarkerCombo, FocusRectangleOnlyWhereFocusCuesAreShown) {
    Make();
    combo.SelectStyle(3);
    ::SetFocus(parent.m_hWnd);
    Pump();
    EXPECT_EQ(FieldTopRowPixelsOtherThan(StyleColor(3)), 0);
    combo.SetFocus();
    Pump();
    EXPECT_GT(FieldTopRowPixelsOtherThan(StyleColor(3)), 0);
    // Sent to the parent, from where the state is passed down to its child windows. The combo box
    // keeps the focus, so the rectangle vanishes because of the hidden cues alone.
    parent.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS));
    EXPECT_EQ(FieldTopRowPixelsOtherThan(StyleColor(3)), 0);
}

TEST_F(MarkerCombo, PickingByMouseAndKeysKeepsTheListWindow) {
    Make();
    combo.SelectStyle(2);
    // Taken once, so that every later check compares against the list window that existed before
    // the first drop.
    const COMBOBOXINFO info = Info();
    HWND list = info.hwndList;
    ASSERT_TRUE(::IsWindow(list));
    // The list never takes the activation from the window the combo box is in.
    EXPECT_EQ(::SendMessageW(list, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent.m_hWnd),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);

    // Escape closes without a pick.
    ClickAt(combo.m_hWnd, CPoint(info.rcItem.left + 5, info.rcItem.top + 5));
    ASSERT_TRUE(combo.GetDroppedState());
    // Moves off style 2 first; otherwise Escape would have nothing to undo.
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(SelectedStyle(), 2);
    EXPECT_TRUE(::IsWindow(list));

    // Enter picks the entry moved to.
    Key(VK_F4);
    ASSERT_TRUE(combo.GetDroppedState());
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(SelectedStyle(), 4);
    EXPECT_TRUE(::IsWindow(list));

    // A click on a row picks it; the owner hears of the change.
    parent.codes.clear();
    ClickAt(combo.m_hWnd, CPoint(info.rcItem.left + 5, info.rcItem.top + 5));
    ASSERT_TRUE(combo.GetDroppedState());
    RECT row{};
    ::SendMessageW(list, LB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&row));  // style 8
    ClickAt(list, CPoint(row.left + 5, (row.top + row.bottom) / 2));
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(SelectedStyle(), 8);
    // Searched for rather than compared as a whole, because dropping and closing the list send
    // notifications of their own.
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), CBN_SELCHANGE), parent.codes.end());
    EXPECT_TRUE(::IsWindow(list));
    EXPECT_EQ(Info().hwndList, list);
}

TEST_F(MarkerCombo, WithoutAFactoryTheEntriesComeWithoutImages) {
    // Undoes the registration from SetUp before the combo box is created.
    SetMarkerImageFactory(nullptr);
    Make();
    EXPECT_EQ(Styles(), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 10}));
    EXPECT_EQ(FakeFactory::calls, 0);
    combo.SelectStyle(5);
    EXPECT_EQ(SelectedStyle(), 5);
    const RECT field = Info().rcItem;
    // The window colour shows where the image would be, although the entry can still be selected.
    EXPECT_EQ(Pixel(combo.m_hWnd, field.left + 2, field.top + 2), ::GetSysColor(COLOR_WINDOW));
    ClickAt(combo.m_hWnd, CPoint(field.left + 5, field.top + 5));
    EXPECT_TRUE(combo.GetDroppedState());
    Key(VK_ESCAPE);
}

}  // namespace

}  // namespace marker_style_combo_box_test

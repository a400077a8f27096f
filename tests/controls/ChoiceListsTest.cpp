// The drop-down lists of the choice properties, driven in the grid by
// simulated mouse and keys: how a click or a key opens them, what picks an
// entry and what ends them without one, where they open, which entries an
// image choice hides, and what the cells and the lists draw.
//
// Input queued before a list opens reaches its message loop, as a person's
// quick clicks do. A step that must look at the open list, or act after the
// queued input, runs from a timer: timers come after every queued input, so
// the step sees the list with that input handled.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "GridFixture.h"
#include "NamedEnumProvider.h"
#include "controls/CEnumTypeProperty.h"
#include "controls/CImageChoiceDropDownList.h"
#include "controls/CImageChoiceProperty.h"
#include "controls/CTextChoiceProperty.h"
#include "foundation/gui/ScreenGeometry.h"
#include "platform/gdiplus/gdiplus.h"

namespace choice_lists_test {

using namespace grid_test;

namespace {

// --- Steps inside the list's loop -------------------------------------------------

std::function<void()> g_step;

// A timer set without a window gets a system-made id, which arrives here as id. Killing it first
// makes the timer fire once; otherwise it would keep ticking while the step runs a message loop of
// its own.
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // The step is taken out of the slot before it runs, because it may call AfterQueuedInput
    // itself and fill the slot with its follow-up. Clearing the slot after the call would wipe
    // that follow-up.
    std::function<void()> step = std::move(g_step);
    g_step = nullptr;
    if (step)
        step();
}

// Runs step once the input queued so far has been handled.
void AfterQueuedInput(std::function<void()> step) {
    // There is one slot, so a second call before the timer fires replaces the waiting step. Chain
    // steps by calling this from inside the running step. Steps capture locals by reference, so
    // the test has to pump messages before those locals go out of scope.
    g_step = std::move(step);
    ::SetTimer(nullptr, 0, 1, RunStep);
}

// --- What the grid hears ------------------------------------------------------------

struct GridNotice {
    // Compared member by member, so a whole sequence of notices can be checked with one EXPECT_EQ
    // on two vectors.
    UINT code;
    HWND from;
    UINT_PTR id;
    bool operator==(const GridNotice&) const = default;
};

// Notices in order of arrival since the last Reset or SetUp.
std::vector<GridNotice> g_gridNotices;
// The grid's own window procedure, replaced in SetUp. RecordingGridProc forwards each message to
// it, so the grid still behaves as usual.
WNDPROC g_gridProc = nullptr;

// Stands in front of the grid's procedure and notes each WM_NOTIFY sent to the grid. The note is
// made before forwarding, so a notice that the grid's handling triggers in turn is listed after
// the one that caused it.
LRESULT CALLBACK RecordingGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        g_gridNotices.push_back(GridNotice{header->code, header->hwndFrom, header->idFrom});
    }
    return ::CallWindowProcW(g_gridProc, hwnd, message, wParam, lParam);
}

// --- Properties ---------------------------------------------------------------------------

template <class Kind>
class Mixable : public Kind {
public:
    using Kind::Kind;
    // The call needs this-> because the base class depends on the template parameter.
    void Undefine() { this->SetValueDefined(false); }
};

// Counts change calls from the three choice properties together, so a test can tell a single
// change from a repeated one or from none.
struct Journal : IPropertyChangeListener {
    int calls = 0;
    void OnPropertyChanged(CProperty*, const void*) override { ++calls; }
};

using Provider = NamedEnumProvider;

enum class Kind { Text, Enum, Image };

const char* Name(Kind kind) {
    return kind == Kind::Text ? "text choice" : (kind == Kind::Enum ? "enumeration" : "image choice");
}

// A solid image (colour 0xAARRGGBB); the caller disposes of it.
Gdiplus::GpBitmap* SolidImage(int width, int height, Gdiplus::ARGB color) {
    Gdiplus::GpBitmap* image = nullptr;
    // With no pixel buffer given, GDI+ allocates the pixels itself, which is why the stride can be
    // 0.
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Gdiplus::DllExports::GdipBitmapSetPixel(image, x, y, color);
    return image;
}

// Pixels darker than mid-grey in a rectangle of a window's surface.
int Ink(HWND hwnd, const CRect& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // The three channels are summed and compared with 384: grey 127 gives 381 and counts
            // as ink, grey 128 gives 384 and does not. A pixel that cannot be read is skipped.
            const COLORREF c = platform::GetWindowPixel(hwnd, x, y);
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128)
                ++ink;
        }
    return ink;
}

// The open list as a step sees it.
struct OpenList {
    // The selection holds the item data of the selected entry, not its position. For the image
    // list the two differ after the first hidden image: position 6 carries data 7.
    HWND hwnd = nullptr;
    LRESULT selection = LB_ERR;
    std::vector<LRESULT> data;
    std::vector<LRESULT> heights;
    CRect rect;
};

// Finds the list through the mouse capture, which it holds while open. Without a capture the
// result has a null hwnd, and steps must check that before they use the heights or queue more
// input.
OpenList LookAtList() {
    OpenList list;
    list.hwnd = ::GetCapture();
    if (!list.hwnd)
        return list;
    list.selection = ::SendMessageW(list.hwnd, LB_GETCURSEL, 0, 0);
    // Turns the selected position into that entry's data; LB_ERR stays as it is and means that
    // nothing is selected.
    if (list.selection != LB_ERR)
        list.selection = ::SendMessageW(list.hwnd, LB_GETITEMDATA, static_cast<WPARAM>(list.selection), 0);
    const LRESULT count = ::SendMessageW(list.hwnd, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        list.data.push_back(::SendMessageW(list.hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // Heights are asked entry by entry because image entries differ in height.
        list.heights.push_back(::SendMessageW(list.hwnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    }
    ::GetWindowRect(list.hwnd, &list.rect);
    return list;
}

// A grid with the three kinds in group "G": rows 1 text choice, 2
// enumeration, 3 image choice, then filler rows. Image i is 8 + i pixels
// tall, red i * 20, and wider than any list.
class ChoiceLists : public GridFixture {
public:
    // The grid's window has to exist before its procedure can be swapped, so the base fixture is
    // set up first.
    void SetUp() override {
        GridFixture::SetUp();
        g_gridNotices.clear();
        g_gridProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(grid.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingGridProc)));
        // The shift binds tighter than the |, so i * 20 lands in the red byte under a full alpha.
        // Image 5 becomes 0xFF640000: red 100 and 8 + 5 = 13 pixels tall.
        for (int i = 0; i < 12; ++i)
            images.push_back(SolidImage(400, 8 + i, 0xFF000000u | static_cast<Gdiplus::ARGB>(i * 20) << 16));
    }
    // The order matters: the base fixture goes first, then the tree whose image property was given
    // a pointer to the images, and the bitmaps last.
    void TearDown() override {
        GridFixture::TearDown();
        tree.reset();
        for (Gdiplus::GpBitmap* image : images)
            Gdiplus::DllExports::GdipDisposeImage(image);
    }

    void Build(int fillerRows = 0) {
        // The new tree is shown before the assignment to the tree member destroys the old one, so
        // the grid is not left with a deleted tree when a test builds again. After each Build the
        // raw property pointers refer to the new tree; earlier copies of them are stale.
        auto next = std::make_unique<CPropertyTree>();
        auto* group = new CPropertyGroup(L"G");
        text = new Mixable<CTextChoiceProperty>(L"Data Type", L"", 1, false);
        text->SetItems(std::make_shared<std::vector<CString>>(
            std::vector<CString>{L"BOOL", L"BYTE", L"WORD", L"DWORD", L"REAL"}));
        // The default entry differs from the selected entry 1, so a test can tell the two apart.
        text->SetDefaultIndex(3);
        enumeration = new Mixable<CEnumTypeProperty>(L"Enumeration", L"", false);
        enumeration->SetEnumTypes({&provider});
        enumeration->SetSelection(1);
        image = new Mixable<CImageChoiceProperty>(L"Line Style", L"", 1, false);
        image->SetImages(&images);
        // Of the twelve images this leaves nine entries: 0 to 5, 7, 8 and 10.
        image->SetHiddenEntries({6, 9, 11});
        for (CProperty* p : std::initializer_list<CProperty*>{text, enumeration, image}) {
            p->AddChangeListener(&journal);
            group->AddProperty(p);
        }
        for (int i = 0; i < fillerRows; ++i)
            group->AddProperty(new CTextChoiceProperty(CString(L"Filler ") + CString(std::to_wstring(i).c_str()), L"",
                                                       0, true));
        next->AddGroup(group);
        Show(next.get());
        tree = std::move(next);
        // Makes row 1 the starting row for every test. The Reset after it drops whatever the click
        // and the building caused, so tests count from zero.
        Click(NameCell(1));
        Reset();
    }
    // Empties all three records: what the parent heard, what the grid heard and the count of
    // change calls. Call it after any preparation that may change a property or a row.
    void Reset() {
        parent.notices.clear();
        g_gridNotices.clear();
        journal.calls = 0;
    }

    // Follows the order in which Build adds the properties; row 0 is the group's own row.
    int Row(Kind kind) const { return kind == Kind::Text ? 1 : (kind == Kind::Enum ? 2 : 3); }
    int Selection(Kind kind) const {
        return kind == Kind::Text ? text->GetSelection()
                                  : (kind == Kind::Enum ? enumeration->GetSelection() : image->GetSelection());
    }
    void Undefine(Kind kind) {
        if (kind == Kind::Text)
            text->Undefine();
        else if (kind == Kind::Enum)
            enumeration->Undefine();
        else
            image->Undefine();
    }

    // The rectangle the grid has a visible row's value drawn into (client).
    CRect DrawnCell(int row) const {
        CRect client;
        grid.GetClientRect(&client);
        // Row 0 starts at -1, so its upper line falls outside the client area. With a row height
        // of 17, row 3 has its top at 50 and its drawn rectangle runs from 51 to 67, without the
        // lines around it.
        const int top = -1 + row * grid.GetRowHeight();
        return CRect(grid.GetValueColumnOffset() + 1, top + 1, client.right, top + grid.GetRowHeight());
    }
    // The value cell of a visible row on the screen, as the grid hands it over.
    CRect CellOnScreen(int row) const {
        CRect client;
        grid.GetClientRect(&client);
        const int top = -1 + row * grid.GetRowHeight();
        // Unlike DrawnCell this includes the lines on both sides: with a row height of 17, row 3
        // runs from 50 to 68. Neighbouring cells therefore share one pixel row, and an opened list
        // is expected to line up with these edges.
        CRect cell(grid.GetValueColumnOffset(), top, client.right, top + grid.GetRowHeight() + 1);
        grid.ClientToScreen(&cell);
        return cell;
    }
    // The middle of a list entry (position in the list) on the screen.
    static POINT EntryMiddle(const OpenList& list, int position) {
        // Skips the list's one-pixel border, then adds up the heights of the entries before the
        // wanted one. In the image list, position 2 lies at 1 + 8 + 9 + 10 / 2 = 23 below the top.
        // The list must be unscrolled and the position must exist, as the index is not checked.
        int y = list.rect.top + 1;
        for (int i = 0; i < position; ++i)
            y += static_cast<int>(list.heights[static_cast<std::size_t>(i)]);
        return POINT{list.rect.left + 10, y + static_cast<int>(list.heights[static_cast<std::size_t>(position)]) / 2};
    }

    // Input that waits in the queue until something takes it.
    void QueueMove(POINT screen) { platform::SimulateMouseMove(screen, clock += 10); }
    // Every queued mouse event moves the clock on by 10, so a press, a move and a release carry
    // rising times.
    void QueueButton(bool down, POINT screen) {
        platform::SimulateMouseButton(platform::MouseButton::Left, down, screen, clock += 10);
    }
    void QueueClick(POINT screen) {
        clock += 1000;  // never a double click
        QueueMove(screen);
        QueueButton(true, screen);
        QueueButton(false, screen);
    }
    void QueueKey(int vk, const wchar_t* text = nullptr) {
        // A string_view must not be built from a null pointer, so a key that types nothing, such
        // as an arrow, gets an empty view.
        const std::wstring_view typed = text ? std::wstring_view(text) : std::wstring_view();
        platform::SimulateKey(vk, true, typed);
        platform::SimulateKey(vk, false, typed);
    }

    // Builds the expected record for one list window: the codes in the order they should arrive,
    // all with control id 0.
    std::vector<GridNotice> FromList(HWND list, std::initializer_list<UINT> codes) const {
        std::vector<GridNotice> notices;
        for (UINT code : codes)
            notices.push_back(GridNotice{code, list, 0});
        return notices;
    }

    // Declared before the tree, as is the journal: members are destroyed in reverse order, so the
    // properties go before the provider and the listener they were given.
    Provider provider{L"Gear", L"Mode", L"State", L"Valve"};
    std::vector<Gdiplus::GpBitmap*> images;
    Mixable<CTextChoiceProperty>* text = nullptr;
    Mixable<CEnumTypeProperty>* enumeration = nullptr;
    Mixable<CImageChoiceProperty>* image = nullptr;
    Journal journal;
    std::unique_ptr<CPropertyTree> tree;
};

// Two nested steps split the gesture into press, release over another entry, and a separate click,
// so the state between the release and the click can be read while the list is still open.
TEST_F(ChoiceLists, AClickOpensWithNothingSelectedItsReleasePicksNothingAndASecondClickPicks) {
    struct Case {
        Kind kind;
        int picked;  // the value of the third entry
    };
    // The image list hides nothing before 6, so its third entry is image 2 as well.
    const Case cases[] = {{Kind::Text, 2}, {Kind::Enum, 2}, {Kind::Image, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.kind));
        Build();
        const CRect cell = CellOnScreen(Row(c.kind));
        const POINT onCell = cell.CenterPoint();
        OpenList atOpen, afterRelease;
        // Starts at -1 so that a second step that did not run cannot pass for one that saw no
        // change calls.
        int callsAfterRelease = -1;
        // The press opens the list; the cursor moves onto the second entry
        // with the button still down and lets go there.
        clock += 1000;
        QueueMove(onCell);
        QueueButton(true, onCell);
        AfterQueuedInput([&] {
            atOpen = LookAtList();
            if (!atOpen.hwnd)
                return;
            // The place of the second entry is known only once the list is open, so the move and
            // the release are queued from inside the step.
            const POINT second = EntryMiddle(atOpen, 1);
            QueueMove(second);
            QueueButton(false, second);
            // Waits again, so that the list has handled the move and the release before it is
            // looked at.
            AfterQueuedInput([&] {
                afterRelease = LookAtList();
                callsAfterRelease = journal.calls;
                if (afterRelease.hwnd)
                    QueueClick(EntryMiddle(afterRelease, 2));
            });
        });
        Pump();
        ASSERT_NE(atOpen.hwnd, nullptr);
        // A click opens the list without marking the current value, although each property has
        // entry 1 selected.
        EXPECT_EQ(atOpen.selection, LB_ERR);
        EXPECT_EQ(afterRelease.hwnd, atOpen.hwnd);  // still open
        EXPECT_EQ(afterRelease.selection, 1);        // the entry under the cursor
        EXPECT_EQ(callsAfterRelease, 0);
        EXPECT_EQ(Selection(c.kind), c.picked);
        EXPECT_EQ(journal.calls, 1);
        // The list reports the new value first and its own end second.
        EXPECT_EQ(g_gridNotices, FromList(atOpen.hwnd, {OCN_VALUECHANGED, OCN_STATECHANGED}));
        EXPECT_FALSE(::IsWindow(atOpen.hwnd));
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_EQ(Codes(), (std::vector<UINT>{OCN_STATECHANGED, OCN_VALUECHANGED}));  // the row, then the value
    }
}

TEST_F(ChoiceLists, ATypedCharacterOpensWithTheCurrentEntryAndEnterPicksWhereTheArrowsMoved) {
    struct Case {
        Kind kind;
        // Whether the property has a value when the list opens. With value 1 the list opens on
        // entry 1 and Down leads to 2; without one it opens on nothing and Down leads to entry 0.
        bool defined;
        LRESULT atOpen;
        int picked;
    };
    const Case cases[] = {
        {Kind::Text, true, 1, 2},
        {Kind::Enum, true, 1, 2},
        {Kind::Image, true, 1, 2},
        {Kind::Text, false, LB_ERR, 0},  // nothing selected: Down starts at the first entry
        {Kind::Image, false, LB_ERR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.kind) << (c.defined ? " defined" : " undefined"));
        Build();
        // Selects the row, so that the typed key goes to this property. Undefining the value comes
        // next and Reset last, so neither leaves a trace in the records.
        Click(NameCell(Row(c.kind)));
        if (!c.defined)
            Undefine(c.kind);
        Reset();
        OpenList atOpen;
        QueueKey('X', L"x");
        AfterQueuedInput([&] {
            atOpen = LookAtList();
            // The keys are queued only after the state at opening was recorded; queued earlier,
            // they would have been handled before the look.
            QueueKey(VK_DOWN);
            QueueKey(VK_RETURN, L"\r");
        });
        Pump();
        ASSERT_NE(atOpen.hwnd, nullptr);
        EXPECT_EQ(atOpen.selection, c.atOpen);
        EXPECT_EQ(Selection(c.kind), c.picked);
        EXPECT_EQ(journal.calls, 1);
        EXPECT_EQ(g_gridNotices, FromList(atOpen.hwnd, {OCN_VALUECHANGED, OCN_STATECHANGED}));
        EXPECT_FALSE(::IsWindow(atOpen.hwnd));
    }
}

TEST_F(ChoiceLists, EscapeAClickElsewhereOrALostCaptureEndTheListWithoutAChoice) {
    struct Case {
        const char* what;
        // Receives the fixture and the open list and either queues the input that should end the
        // list or, for the lost capture, acts at once.
        std::function<void(ChoiceLists&, const OpenList&)> end;
    };
    const Case cases[] = {
        {"Escape", [](ChoiceLists& t, const OpenList&) { t.QueueKey(VK_ESCAPE, L"\x1b"); }},
        {"click on the grid's name column",
         [](ChoiceLists& t, const OpenList&) { t.QueueClick(t.ToScreen(t.NameCell(2))); }},
        {"click beside the grid", [](ChoiceLists& t, const OpenList&) { t.QueueClick(POINT{105, 300}); }},
        {"press outside, even released over an entry",
         [](ChoiceLists& t, const OpenList& list) {
             // The press outside should already end the list, so the release that follows over an
             // entry must find nothing left to pick.
             t.QueueButton(true, POINT{105, 300});
             t.QueueButton(false, EntryMiddle(list, 2));
         }},
        {"another window takes the capture", [](ChoiceLists& t, const OpenList&) { ::SetCapture(t.parent.m_hWnd); }},
    };
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Text, Kind::Image}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << Name(kind));
            Build();
            const int before = Selection(kind);
            OpenList open;
            QueueClick(CellOnScreen(Row(kind)).CenterPoint());
            AfterQueuedInput([&] {
                open = LookAtList();
                if (!open.hwnd)
                    return;
                QueueMove(EntryMiddle(open, 2));  // an entry is selected, and still not picked
                c.end(*this, open);
            });
            Pump();
            // In the lost-capture case the parent still holds the capture. It is released here, or
            // LookAtList in the next round could take the parent for an open list.
            if (::GetCapture())
                ::ReleaseCapture();
            ASSERT_NE(open.hwnd, nullptr);
            EXPECT_EQ(Selection(kind), before);
            EXPECT_EQ(journal.calls, 0);
            // Ending without a choice sends the closing notice alone; a value notice in front of
            // it would mean that something was picked.
            EXPECT_EQ(g_gridNotices, FromList(open.hwnd, {OCN_STATECHANGED}));
            EXPECT_FALSE(::IsWindow(open.hwnd));
            EXPECT_FALSE(grid.IsEditing());
        }
    }
}

TEST_F(ChoiceLists, TheEndOfTheApplicationsLoopClosesTheListAndReachesTheOuterLoop) {
    Build();
    HWND list = nullptr;
    QueueClick(CellOnScreen(1).CenterPoint());
    AfterQueuedInput([&] {
        // The window is noted before the quit message is posted, because the list is expected to
        // be gone by the time the loop below gets control back.
        list = ::GetCapture();
        ::PostQuitMessage(7);
    });
    // The outer loop: it must still see the quit message with its code.
    int quitCode = -1;
    MSG msg;
    // Written out instead of calling Pump, so that the test can see WM_QUIT and its code.
    // Dispatching the press runs the list's own loop, which takes the quit message first; it has
    // to post it again with the same code for this loop to find 7.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(quitCode, 7);
    EXPECT_FALSE(::IsWindow(list));
    EXPECT_EQ(g_gridNotices, FromList(list, {OCN_STATECHANGED}));
    EXPECT_EQ(Selection(Kind::Text), 1);
}

TEST_F(ChoiceLists, TheWheelChangesNothingWhileAListIsOpen) {
    // Four rows of 17 pixels with twenty filler rows below make the grid scrollable. Otherwise a
    // scroll position of 0 at the end would prove nothing.
    gridHeight = 4 * 17;
    grid.SetWindowPos(nullptr, 0, 0, 300, gridHeight, SWP_NOMOVE | SWP_NOZORDER);
    Build(20);
    ASSERT_EQ(grid.GetScrollPos(SB_VERT), 0);
    OpenList afterWheel;
    QueueClick(CellOnScreen(1).CenterPoint());
    AfterQueuedInput([&] {
        const OpenList open = LookAtList();
        if (!open.hwnd)
            return;
        // Two notches down and one up do not cancel out, so a list that reacted would end in a
        // different place.
        for (int delta : {-120, -120, 120})
            platform::SimulateMouseWheel(delta, EntryMiddle(open, 1));
        // The same over the grid's name column: the grid behind the open list must not scroll
        // either.
        platform::SimulateMouseWheel(-120, ToScreen(NameCell(2)));
        AfterQueuedInput([&] {
            afterWheel = LookAtList();
            QueueKey(VK_ESCAPE, L"\x1b");
        });
    });
    Pump();
    ASSERT_NE(afterWheel.hwnd, nullptr);  // still open
    // The wheel turned over the second entry, yet it must not select that entry.
    EXPECT_EQ(afterWheel.selection, LB_ERR);
    EXPECT_EQ(::SendMessageW(afterWheel.hwnd, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(Selection(Kind::Text), 1);
}

TEST_F(ChoiceLists, AListThatDoesNotFitBelowTheCellOpensAboveIt) {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    // The height expected of one text entry, taken from the same font metrics as the user
    // interface.
    const int textHeight = metrics.tmHeight + metrics.tmExternalLeading;
    // The area without the taskbar, on the monitor around the test window. Both parent positions
    // are derived from it, so the test does not depend on the screen's size.
    const CRect work = GetMonitorRect(POINT{200, 200}, true);
    struct Case {
        const char* what;
        int parentTop;
        bool below;
    };
    const Case cases[] = {
        {"room below", work.top + 20, true},
        {"the cell near the bottom of the work area", work.bottom - 60, false},
    };
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Text, Kind::Image}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << Name(kind));
            // The parent is moved before the cell is measured, since CellOnScreen gives
            // coordinates for the window's current place.
            parent.SetWindowPos(nullptr, 100, c.parentTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Build();
            const CRect cell = CellOnScreen(Row(kind));
            OpenList open;
            QueueClick(cell.CenterPoint());
            AfterQueuedInput([&] {
                open = LookAtList();
                QueueKey(VK_ESCAPE, L"\x1b");
            });
            Pump();
            ASSERT_NE(open.hwnd, nullptr);
            // Text entries share the font's height; images keep their own (8 + index).
            const int height = kind == Kind::Text ? 5 * textHeight + 2 : (8 * 9 + (0 + 1 + 2 + 3 + 4 + 5 + 7 + 8 + 10)) + 2;
            // Every entry is shown without scrolling, plus one border pixel above and below. For
            // the images that is 72 + 40 + 2 = 114, more than the 60 pixels left in the second
            // case.
            EXPECT_EQ(open.rect.Height(), height);
            EXPECT_EQ(open.rect.left, cell.left);
            EXPECT_EQ(open.rect.Width(), cell.Width());
            if (c.below)
                EXPECT_EQ(open.rect.top, cell.bottom);
            else
                EXPECT_EQ(open.rect.bottom, cell.top);
        }
    }
}

TEST_F(ChoiceLists, HiddenImagesAreLeftOutAndTheEntriesKeepTheImageIndex) {
    Build();
    OpenList open;
    QueueClick(CellOnScreen(3).CenterPoint());
    AfterQueuedInput([&] {
        open = LookAtList();
        if (open.hwnd)
            QueueClick(EntryMiddle(open, 6));  // the entry after image 5
    });
    Pump();
    ASSERT_NE(open.hwnd, nullptr);
    // Position and data part ways at the first hidden image: position 6 holds 7 and position 8
    // holds 10. The pick must store the data, so clicking position 6 gives 7.
    EXPECT_EQ(open.data, (std::vector<LRESULT>{0, 1, 2, 3, 4, 5, 7, 8, 10}));
    // Each height is 8 plus the image index, so the gaps at 6, 9 and 11 show here too.
    EXPECT_EQ(open.heights, (std::vector<LRESULT>{8, 9, 10, 11, 12, 13, 15, 16, 18}));
    EXPECT_EQ(image->GetSelection(), 7);
    // A hidden index stays a valid value, set from elsewhere.
    image->SetSelection(9);
    EXPECT_EQ(image->GetSelection(), 9);
}

TEST_F(ChoiceLists, TheDefaultEntryIsBoldInTheCellAndInTheList) {
    Build();
    // Two cells with the same text, one of them the default entry.
    text->SetItems(std::make_shared<std::vector<CString>>(std::vector<CString>{L"DWORD", L"DWORD"}));
    // The default is entry 1 while entry 0 is selected, so this cell is drawn plain. The copy
    // selects entry 1 and shows the same word in bold, which leaves the weight as the only
    // difference in ink.
    text->SetDefaultIndex(1);
    text->SetSelection(0);
    auto* bold = static_cast<CTextChoiceProperty*>(text->CreateCopy());
    bold->SetName(L"Recorded Type");
    bold->SetSelection(1);
    tree->GetFirstGroup()->AddProperty(bold);
    grid.SetPropertyTree(tree.get());
    Pump();
    // With the group in row 0, the number of properties is also the row of the last one, the copy.
    const int rows = static_cast<int>(tree->GetFirstGroup()->GetPropertyCount());
    auto cellInk = [&](int row) {
        CRect cell = DrawnCell(row);
        // The button is as wide as the cell is high; its arrow would otherwise count as ink.
        cell.right -= cell.Height();  // without the button
        return Ink(grid.m_hWnd, cell);
    };
    Pixel(0, 0);
    const int plainCell = cellInk(1);
    const int boldCell = cellInk(rows);
    // A cell with no ink at all would make the comparison below meaningless, so the plain one is
    // checked first.
    EXPECT_GT(plainCell, 0);
    EXPECT_GT(boldCell, plainCell);

    int plainEntry = 0, boldEntry = 0;
    COLORREF selectedBackground = CLR_INVALID;
    QueueKey('X', L"x");
    AfterQueuedInput([&] {
        const OpenList open = LookAtList();
        if (!open.hwnd)
            return;
        ::UpdateWindow(open.hwnd);
        const int h = static_cast<int>(open.heights[0]);
        CRect client;
        ::GetClientRect(open.hwnd, &client);
        // The entry at the selection (0) is highlighted; ink is read on the other rows' white.
        selectedBackground = platform::GetWindowPixel(open.hwnd, client.right - 2, h / 2);
        ::SendMessageW(open.hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::UpdateWindow(open.hwnd);
        // Both entries have the same height h, so the second lies between h and 2 * h. The
        // selection was removed before this, as a dark highlight would count as ink.
        plainEntry = Ink(open.hwnd, CRect(0, 0, client.right, h));
        boldEntry = Ink(open.hwnd, CRect(0, h, client.right, 2 * h));
        QueueKey(VK_ESCAPE, L"\x1b");
    });
    Pump();
    EXPECT_EQ(selectedBackground, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_GT(plainEntry, 0);
    EXPECT_GT(boldEntry, plainEntry);
}

TEST_F(ChoiceLists, ImagesAreDrawnInTheCellFadedWhenReadOnlyAndTintedWhenSelectedInTheList) {
    Build();
    image->SetSelection(5);  // red 100, 13 pixels tall
    grid.Invalidate();
    const CRect cell = DrawnCell(3);
    // 2 pixels in, centred, clipped at the button.
    const int y = cell.top + (cell.Height() - 13) / 2;
    // These six samples sit on both sides of the image's edges. It starts 2 pixels in, covers rows
    // y to y + 12, and being 400 pixels wide it reaches the last column before the button.
    EXPECT_EQ(Pixel(cell.left + 2, y), RGB(100, 0, 0));
    EXPECT_EQ(Pixel(cell.right - cell.Height() - 1, y + 12), RGB(100, 0, 0));
    EXPECT_NE(Pixel(cell.left + 1, y), RGB(100, 0, 0));
    EXPECT_NE(Pixel(cell.left + 2, y - 1), RGB(100, 0, 0));
    EXPECT_NE(Pixel(cell.left + 2, y + 13), RGB(100, 0, 0));
    EXPECT_NE(Pixel(cell.right - cell.Height() + 1, y + 1), RGB(100, 0, 0));

    image->SetReadOnly(true);
    grid.Invalidate();
    const COLORREF faded = Pixel(cell.left + 5, y + 1);
    // The fading depends on the system's shadow colour. With a luminance of 160 the opacity is 1 -
    // 160 / 255, about 0.37, and on a white background red 100 becomes about 37 + 160 = 197. The
    // tolerance of 2 allows for rounding.
    const float opacity = 1.0f - static_cast<float>(GraphEx_GetLuminance(::GetSysColor(COLOR_BTNSHADOW))) / 255.0f;
    const COLORREF background = ::GetSysColor(COLOR_WINDOW);
    EXPECT_NEAR(GetRValue(faded), opacity * 100 + (1 - opacity) * GetRValue(background), 2.0);
    // The image has no green, so only the background's share remains.
    EXPECT_NEAR(GetGValue(faded), (1 - opacity) * GetGValue(background), 2.0);
    image->SetReadOnly(false);

    COLORREF selected = CLR_INVALID, plain = CLR_INVALID, rightEdge = CLR_INVALID;
    image->SetSelection(10);
    Click(NameCell(3));
    QueueKey('X', L"x");  // opens with image 10 selected: the last entry
    AfterQueuedInput([&] {
        const OpenList open = LookAtList();
        if (!open.hwnd)
            return;
        ::UpdateWindow(open.hwnd);
        CRect client;
        ::GetClientRect(open.hwnd, &client);
        // Position 8 is the last of the nine entries and holds image 10; position 0 holds image 0.
        RECT last{}, first{};
        ::SendMessageW(open.hwnd, LB_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&last));
        ::SendMessageW(open.hwnd, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        selected = platform::GetWindowPixel(open.hwnd, 5, last.top + 2);
        plain = platform::GetWindowPixel(open.hwnd, 5, first.top + 2);
        // The images are wider than the list, so window colour at this spot shows that they are
        // cut off before the right edge.
        rightEdge = platform::GetWindowPixel(open.hwnd, client.right - 2, first.top + 2);
        QueueKey(VK_ESCAPE, L"\x1b");
    });
    Pump();
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(plain, RGB(0, 0, 0));  // image 0 is black
    // Half image, half highlight colour: image 10 has red 200, so a highlight of (0, 120, 215)
    // would give (100, 60, 107).
    EXPECT_EQ(selected, RGB(200 / 2 + GetRValue(highlight) / 2, GetGValue(highlight) / 2, GetBValue(highlight) / 2));
    EXPECT_EQ(rightEdge, ::GetSysColor(COLOR_WINDOW));
}

// The keys, the close message and the commit that would end a list opened by the grid are sent to
// a window that belongs to someone else. It must survive them all, and neither the grid nor the
// parent may hear of it.
TEST_F(ChoiceLists, AListAttachedToAnotherControlsWindowSendsNothingAndNeverClosesIt) {
    Build();
    // A list window of another control, here a plain popup list box with the grid's parent as owner.
    HWND window = ::CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP | LBS_OWNERDRAWVARIABLE, 150, 150, 100, 60,
                                    parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ::SendMessageW(window, LB_ADDSTRING, 0, 4);
    ::SendMessageW(window, LB_SETCURSEL, 0, 0);
    // The box is owner-drawn and keeps no strings, so the 4 passed when adding the entry became
    // its item data.
    auto* attached = new CImageChoiceDropDownList(image, &images);
    ASSERT_TRUE(attached->SubclassWindow(window));
    // A click must not activate the list window, or the window being worked in would lose its
    // activation.
    EXPECT_EQ(::SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent.m_hWnd),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    for (UINT key : {VK_RETURN, VK_ESCAPE})
        ::SendMessageW(window, WM_KEYDOWN, key, 0);
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    // Called directly, because the keys above must not have ended anything. The property started
    // with 1, so finding 4 afterwards comes from the list's selected entry.
    attached->Commit();
    Pump();
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_TRUE(g_gridNotices.empty());
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(image->GetSelection(), 4);  // a commit stores the selected data
    ::DestroyWindow(window);              // deletes the attached object
}

}  // namespace

}  // namespace choice_lists_test

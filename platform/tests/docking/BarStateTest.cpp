// The docking layout saved in the application's profile and loaded into a
// frame made anew; damaged layouts are refused whole.
#include "platform/tests/docking/DockingFixture.h"

#include "tests/support/PumpMessages.h"

#include <functional>
#include <map>
#include <ostream>
#include <memory>

namespace bar_state_test {
namespace {

using docking_test::CTestBar;
using docking_test::DockingFrame;

// Section names start with this prefix, as in "ControlBarState-Bar0". RecordOf and the tests spell
// out "ControlBarState-Summary" themselves, so a change here has to be made there too.
constexpr LPCTSTR kPrefix = L"ControlBarState";
// Bars A to F get the ids 700 to 705 in MakeBars. The tests find a bar's record by this id, and
// 998 and 999 serve as ids that no bar has.
constexpr UINT kFirstId = 700;

// What a person sees of a layout: each side's rows, each bar's place and
// whether it shows, each floating frame where it stands and what it holds.
struct Layout {
    std::map<UINT, std::string> sides;
    std::map<UINT, std::pair<CRect, bool>> bars;  // in its parent's client area
    // Kept in the order of the frame's bar list. Vectors compare in order, so the same floating
    // frames listed in another order make two layouts differ.
    std::vector<std::pair<CPoint, std::string>> floating;
    // A new member joins this comparison by itself, but has to be added to PrintTo by hand to show
    // up in a failure message.
    bool operator==(const Layout&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison of layouts fails, so it has
// to stay in the namespace of Layout.
void PrintTo(const Layout& layout, std::ostream* os) {
    for (const auto& [side, entries] : layout.sides)
        *os << side << ": " << entries << "; ";
    for (const auto& [id, place] : layout.bars)
        *os << id << " (" << place.first.left << "," << place.first.top << " " << place.first.Width() << "x"
            << place.first.Height() << (place.second ? " shown" : " hidden") << "); ";
    for (const auto& [at, entries] : layout.floating)
        *os << "floating at " << at.x << "," << at.y << ": " << entries << "; ";
}

class BarState : public DockingFrame {
protected:
    void SetUp() override {
        // The application comes before the frame because SaveBarState and LoadBarState work on its
        // profile, which the tests also read and damage through app.
        app = std::make_unique<CWinApp>(L"Docking state");
        app->SetRegistryKey(L"Docking test");
        DockingFrame::SetUp();
        MakeBars();
    }
    void TearDown() override {
        DockingFrame::TearDown();
        app.reset();
    }
    // Docks the six bars along the top without a drop place, so each opens a row of its own: | A |
    // B | C | D | E | F |. The cases arrange their layouts from this one.
    void MakeBars() {
        for (int i = 0; i < 6; ++i) {
            CTestBar& bar = *bars[static_cast<std::size_t>(i)];
            const wchar_t title[] = {static_cast<wchar_t>(L'A' + i), 0};
            ASSERT_TRUE(bar.Create(frame, kFirstId + static_cast<UINT>(i), title));
            // A bar made anew remembers nothing of its last places.
            delete bar.m_pDockContext;
            // The bar objects outlive the frame, and so would their contexts. EnableDocking makes
            // a new context only where there is none, so the pointer must be null here. In the
            // first SetUp it is null already and the delete does nothing.
            bar.m_pDockContext = nullptr;
            bar.EnableDocking(CBRS_ALIGN_ANY);
            frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
        }
        frame->RecalcLayout();
    }
    // The frame closed and made anew, its bars in their first places.
    void MakeFrameAgain() {
        // The base class's versions are named on purpose: the overrides here would replace the
        // application as well, while this has to renew the frame and keep app for the load that
        // follows.
        DockingFrame::TearDown();
        DockingFrame::SetUp();
        MakeBars();
    }
    // Takes the letters 'A' to 'F', which are the indexes 0 to 5; other letters run outside the
    // vector.
    CTestBar& Bar(char name) { return *bars[static_cast<std::size_t>(name - 'A')]; }
    void DockAt(char name, UINT side, CPoint at) {
        CTestBar& bar = Bar(name);
        const bool horizontal = side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM;
        // The drop rectangle has the shape the bar takes on that side, upright for left and right.
        // The point is given in the dock bar's client area, but DockControlBar expects screen
        // coordinates, hence the conversion below.
        CRect drop(at, bar.CalcFixedLayout(FALSE, horizontal));
        Side(side)->ClientToScreen(&drop);
        frame->DockControlBar(&bar, side, &drop);
    }
    Layout Seen() {
        // The layout is brought up to date and waiting messages are handled before anything is
        // measured; otherwise two equal layouts could differ by what is still pending.
        frame->RecalcLayout();
        test::PumpMessages();
        Layout layout;
        for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
            layout.sides[side] = Entries(*Side(side));
        for (auto& bar : bars)
            layout.bars[static_cast<UINT>(bar->GetDlgCtrlID())] = {PlaceOf(*bar), bar->IsWindowVisible() != FALSE};
        // The list holds ordinary bars, the four sides and the floating dock bars. The cast drops
        // the first kind and m_bFloating the second. GetNext has already moved pos on when the
        // loop continues.
        for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
            auto* dockBar = dynamic_cast<CDockBar*>(static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos)));
            if (!dockBar || !dockBar->m_bFloating)
                continue;
            CRect r;
            // The parent of a floating dock bar is its mini frame, so this is the place on the
            // screen of the whole floating window.
            dockBar->GetParent()->GetWindowRect(&r);
            layout.floating.emplace_back(r.TopLeft(), Entries(*dockBar));
        }
        return layout;
    }
    CString Section(int n) const {
        CString s;
        s.Format(L"%s-Bar%d", kPrefix, n);
        return s;
    }
    // The record of a bar or dock bar in the saved layout, -1 for none.
    int RecordOf(UINT id) {
        // A missing summary counts as 0 records, so the search then ends with -1.
        const int count = static_cast<int>(app->GetProfileInt(L"ControlBarState-Summary", L"Bars", 0));
        for (int n = 0; n < count; ++n)
            if (app->GetProfileInt(Section(n), L"BarID", 0) == id)
                return n;
        return -1;
    }

    std::unique_ptr<CWinApp> app;
    // The bars are 120, 140 and so on up to 220 long and 26 thick. They belong to the fixture and
    // not to the frame, so MakeFrameAgain creates new windows for the same objects.
    std::vector<std::unique_ptr<CTestBar>> bars = [] {
        std::vector<std::unique_ptr<CTestBar>> made;
        for (int i = 0; i < 6; ++i)
            made.push_back(std::make_unique<CTestBar>(120 + 20 * i, 26, RGB(30 * i, 90, 160)));
        return made;
    }();
};

TEST_F(BarState, LayoutsComeBackInAFrameMadeAnew) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"rows and row ends on two sides",
         [this] {
             DockAt('B', AFX_IDW_DOCKBAR_TOP, CPoint(300, 0));
             DockAt('D', AFX_IDW_DOCKBAR_LEFT, CPoint(0, 40));
             // D is 180 long and starts at 40, so it ends at 220; E at 250 starts past it and both
             // keep their places in one row.
             DockAt('E', AFX_IDW_DOCKBAR_LEFT, CPoint(0, 250));
             DockAt('F', AFX_IDW_DOCKBAR_BOTTOM, CPoint(60, 0));
         }},
        {"floating bars at their places, one of them upright",
         [this] {
             frame->FloatControlBar(&Bar('C'), CPoint(420, 300));
             frame->FloatControlBar(&Bar('E'), CPoint(150, 320), CBRS_ALIGN_LEFT);
         }},
        {"hidden bars and the places of bars that are away",
         [this] {
             frame->ShowControlBar(&Bar('B'), FALSE, FALSE);
             frame->FloatControlBar(&Bar('D'), CPoint(300, 200));
             // D is now away in two ways: it has a floating place, and a place left behind in the
             // top row. Both have to survive the save.
             frame->ShowControlBar(&Bar('D'), FALSE, FALSE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const Layout before = Seen();
        frame->SaveBarState(kPrefix);
        MakeFrameAgain();
        // Without this check a load that does nothing would pass whenever the arrangement looked
        // like the first layout.
        ASSERT_NE(Seen(), before);
        frame->LoadBarState(kPrefix);
        EXPECT_EQ(Seen(), before);
        // The most recent places came back too.
        if (CDockContext* context = Bar('D').m_pDockContext; Bar('D').IsFloating())
            EXPECT_EQ(context->m_uMRUDockID, AFX_IDW_DOCKBAR_TOP);
        // Brings back the first layout, since the next case arranges its bars from there.
        MakeFrameAgain();
    }
}

TEST_F(BarState, TheSavedRecordsAreThoseTheFrameWalks) {
    DockAt('B', AFX_IDW_DOCKBAR_TOP, CPoint(300, 0));
    frame->FloatControlBar(&Bar('C'), CPoint(420, 300));
    frame->RecalcLayout();
    // The program's own values in the summary (its screen size) stay.
    app->WriteProfileInt(L"ControlBarState-Summary", L"ScreenCX", 1280);
    frame->SaveBarState(kPrefix);
    EXPECT_EQ(app->GetProfileInt(L"ControlBarState-Summary", L"ScreenCX", 0), 1280u);
    CDockState state;
    ASSERT_TRUE(state.LoadState(kPrefix));
    // Four sides, six bars and one floating dock bar.
    ASSERT_EQ(state.m_arrBarInfo.GetSize(), 4 + 6 + 1);
    const CControlBarInfo* top = nullptr;
    const CControlBarInfo* floating = nullptr;
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
        const CControlBarInfo* info = state.m_arrBarInfo[i];
        if (info->m_nBarID == AFX_IDW_DOCKBAR_TOP)
            top = info;
        // Both flags are needed: the four sides are dock bars too, but do not float.
        if (info->m_bDockBar && info->m_bFloating)
            floating = info;
    }
    ASSERT_TRUE(top && floating);
    // The top side: A and B in a row, C's place (its id + 0x10000), D, E and F in rows of their own.
    std::vector<UINT> ids;
    // The array stores ids in pointer-sized entries, hence the casts. A 0 marks a row's end, so
    // the twelve entries read | A B | C's place | D | E | F |, with 702 + 0x10000 = 66238 for C's
    // place.
    for (INT_PTR i = 0; i < top->m_arrBarID.GetSize(); ++i)
        ids.push_back(static_cast<UINT>(reinterpret_cast<UINT_PTR>(top->m_arrBarID[i])));
    const UINT a = kFirstId, b = a + 1, c = a + 2, d = a + 3, e = a + 4, f = a + 5;
    EXPECT_EQ(ids, (std::vector<UINT>{0, a, b, 0, c + 0x10000, 0, d, 0, e, 0, f, 0}));
    EXPECT_EQ(floating->m_nBarID, AFX_IDW_DOCKBAR_FLOAT);
    EXPECT_EQ(floating->m_pointPos, CPoint(420, 300));
    ASSERT_EQ(floating->m_arrBarID.GetSize(), 3);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(floating->m_arrBarID[1]), c);
    // The undamaged state is accepted, which gives the refusals in the next test their meaning.
    EXPECT_TRUE(frame->SetDockState(state));
}

TEST_F(BarState, DamagedLayoutsAreRefusedAndTheFrameStaysAsItWas) {
    // Each damage is done to a saved layout (B beside A, C floating) while
    // the frame stands in another one (A on the left), which must stay.
    auto saveAndMoveOn = [this] {
        // Starting from a new frame and saving again gives each damage a whole layout to work on,
        // not what the previous case left in the profile.
        MakeFrameAgain();
        DockAt('B', AFX_IDW_DOCKBAR_TOP, CPoint(300, 0));
        frame->FloatControlBar(&Bar('C'), CPoint(420, 300));
        frame->SaveBarState(kPrefix);
        MakeFrameAgain();
        DockAt('A', AFX_IDW_DOCKBAR_LEFT, CPoint(0, 10));
        return Seen();
    };
    struct Damage {
        const char* name;
        std::function<void()> apply;
        bool profileRefuses;  // LoadState itself says no; else the frame does (SetDockState)
    };
    // The saved layout has 11 records (four sides, six bars, one floating dock bar), so a count of
    // 12 asks for one that is not there. Bar#1 of the top side is A, the entry after the opening
    // 0. The id 0x10000 would be the place of a bar with id 0.
    const Damage damages[] = {
        {"a huge count of records",
         [this] { app->WriteProfileInt(L"ControlBarState-Summary", L"Bars", 2000000000); }, true},
        {"more records counted than there are",
         [this] { app->WriteProfileInt(L"ControlBarState-Summary", L"Bars", 12); }, true},
        {"a record cut short",
         [this] { app->WriteProfileString(Section(RecordOf(kFirstId + 1)), L"YPos", nullptr); }, true},
        {"a huge count of entries",
         [this] {
             app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_TOP)), L"Bars", 1000000000);
         },
         true},
        {"entries cut short",
         [this] {
             const CString top = Section(RecordOf(AFX_IDW_DOCKBAR_TOP));
             app->WriteProfileInt(top, L"Bars", static_cast<int>(app->GetProfileInt(top, L"Bars", 0)) + 1);
         },
         true},
        {"an id that is no id",
         [this] { app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_TOP)), L"Bar#1", 0x10000); },
         true},
        {"a place far off the screen",
         [this] { app->WriteProfileInt(Section(RecordOf(kFirstId)), L"XPos", 5000000); }, true},
        {"a flag that is no flag",
         [this] { app->WriteProfileInt(Section(RecordOf(kFirstId)), L"Visible", 7); }, true},
        {"an unknown bar in a row",
         [this] { app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_TOP)), L"Bar#1", 999); },
         false},
        {"the place of an unknown bar",
         [this] {
             app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_TOP)), L"Bar#1", 999 + 0x10000);
         },
         false},
        {"an unknown bar's own record",
         [this] { app->WriteProfileInt(Section(RecordOf(kFirstId + 5)), L"BarID", 998); }, false},
        {"one bar in two places",
         [this] {
             // C already stands in the floating dock bar. The id is a proper one, so the profile
             // reads well and the conflict shows only when the frame compares the records.
             app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_TOP)), L"Bar#1", kFirstId + 2);
         },
         false},
        {"one side in two records",
         [this] { app->WriteProfileInt(Section(RecordOf(AFX_IDW_DOCKBAR_LEFT)), L"BarID", AFX_IDW_DOCKBAR_TOP); },
         false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The layout to keep is taken before the damage, and the damage is done after the save,
        // which would otherwise write over it.
        const Layout current = saveAndMoveOn();
        damage.apply();
        CDockState state;
        EXPECT_EQ(state.LoadState(kPrefix), !damage.profileRefuses);
        // A refused profile must leave no half-read records behind. A state that loads is handed
        // to the frame, which has to turn it down itself.
        if (damage.profileRefuses)
            EXPECT_EQ(state.m_arrBarInfo.GetSize(), 0);
        else
            EXPECT_FALSE(frame->SetDockState(state));
        // The same damage once more by the way a program takes, where no result is returned and
        // the unchanged layout is the evidence.
        frame->LoadBarState(kPrefix);
        EXPECT_EQ(Seen(), current);
    }
}

}  // namespace
}  // namespace bar_state_test

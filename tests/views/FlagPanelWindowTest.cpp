// The flag strip in a graph window on a document, driven by simulated mouse
// and keys: right clicks by both behaviours, dragging and placing flags and
// cursors, chain dimensionings, binary measurements, a full flag list, flags
// deleted by someone else, and a picture of it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "document/FlagTexts.h"
#include "platform/user/popupmenu.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ViewValues.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestPlugins.h"
#include "tests/support/TraceFileWriter.h"
#include "tests/views/OrvalenViewSupport.h"
#include "tests/views/PictureFile.h"
#include "views/graph/EmptyPanel.h"
#include "views/graph/FlagPanel.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/TimeAxisPanel.h"

namespace flag_panel_window_test {

namespace {

using common::renderer::Color;
using vis::layout::RectI;

constexpr std::int64_t kStart = 1'704'067'200'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr std::int64_t kMs = 1'000'000;

// Restores the program-wide switches the flag strip reads.
struct SavedSwitches {
    SavedSwitches() : view(ViewValues::Instance()), misc(app::ProgramSettings::Instance()->GetMiscSettings()) {}
    ~SavedSwitches() {
        ViewValues::Instance() = view;
        app::ProgramSettings::Instance()->GetMiscSettings() = misc;
    }
    ViewValues view;
    MiscSettings misc;
};

// A document of two signals, 200 ms long: "Level" (DINT, a slow sine,
// every ms) and "Switch" (BOOL, every 10 ms: 1 from 50 ms to 120 ms and from
// 160 ms on, else 0), shown in a graph window with every "Align at" switch
// off.
class FlagWindow : public view_test::ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        ASSERT_GT(test::UseNumericPlugins(), 0);
        const std::wstring path = PathOf("flags.ovtrace");
        {
            test::TraceFileWriter writer;
            ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
            writer.AddSource(0, L"Logger", L"MDF4");
            const std::size_t level = writer.AddSignal(0, 0, L"Level", 9, 4);
            std::vector<std::int64_t> stamps;
            std::vector<std::int32_t> values;
            for (int i = 0; i <= 200; ++i) {
                stamps.push_back(kStart + i * kMs);
                values.push_back(static_cast<std::int32_t>(std::lround(1000 * std::sin(i / 20.0))));
            }
            ASSERT_EQ(writer.AppendBlock(level, stamps, test::EncodeFixedSamples(values)), DM::StorageResult::Ok);
            const std::size_t toggle = writer.AddSignal(0, 1, L"Switch", 0, 1);
            stamps.clear();
            std::vector<std::uint8_t> states;
            for (int i = 0; i <= 20; ++i) {
                stamps.push_back(kStart + i * 10 * kMs);
                states.push_back((i >= 5 && i < 12) || i >= 16 ? 1 : 0);
            }
            ASSERT_EQ(writer.AppendBlock(toggle, stamps, states), DM::StorageResult::Ok);
            ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
        }
        document = Open(path);
        ASSERT_NE(document, nullptr);
        for (doc::Signal* signal : document->GetSignals())
            signal->SetVisible(true);
        ASSERT_EQ(document->GetSignals().size(), 2u);
        MakeFrame();
        ViewValues::Instance().SetFlagAlignmentBits(0);
        app::ProgramSettings::Instance()->GetMiscSettings().rightClickBehaviour = 0;
        app::ProgramSettings::Instance()->GetMiscSettings().shadeBetweenCursors = false;
        document->UpdateAllViews(nullptr, kHintAll, nullptr);
        graph->SetVisibleRange(kStart, kStart + 200 * kMs);
        Pump();
        curve = Context().graph->GetRect();
        ASSERT_GT(curve.Width(), 400);
        panel = Context().flagPanel.get();
        graph->SetFocus();
        Pump();
        popups.clear();
        platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) {
            popups.push_back(ItemIds(request.menu));
            return 0u;
        });
    }
    void TearDown() override {
        platform::SetPopupMenuAnswerer(nullptr);
        ViewFrameTest::TearDown();
    }

    static std::vector<UINT> ItemIds(HMENU menu) {
        std::vector<UINT> ids;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
            if (UINT id = ::GetMenuItemID(menu, i); id != 0 && id != UINT(-1))
                ids.push_back(id);
        return ids;
    }

    doc::FlagList& Flags() { return document->GetFlagList(); }
    doc::Signal* Switch() { return document->GetSignals()[1]; }
    int X(std::int64_t time) { return Context().TimeToX(time); }
    std::int64_t T(int x) { return Context().XToTime(x); }
    int CurveY() { return curve.top + 10; }
    int AxisY() { return Context().timeAxis->GetRect().top + Context().timeAxis->GetRect().Height() / 2; }

    POINT Screen(int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(graph->m_hWnd, &p);
        return p;
    }
    void Mods(const std::string& mods, bool down) {
        if (mods.find('s') != std::string::npos)
            platform::SimulateKey(VK_SHIFT, down);
        if (mods.find('c') != std::string::npos)
            platform::SimulateKey(VK_CONTROL, down);
        Pump();
    }
    void Move(int x, int y) {
        clock += 50;
        platform::SimulateMouseMove(Screen(x, y), clock);
        Pump();
    }
    void Button(platform::MouseButton button, bool down, int x, int y) {
        clock += down ? 1000 : 10;
        platform::SimulateMouseButton(button, down, Screen(x, y), clock);
        Pump();
    }
    // Moves there, presses with the modifiers held, then moves to the release
    // point and lets go. A pop-up that the press opened takes the release, as
    // a menu's loop does on the desktop: then it happens off the window.
    void Drag(platform::MouseButton button, int x, int y, int toX, const std::string& mods = "") {
        Move(x, y);
        Mods(mods, true);
        const std::size_t shown = popups.size();
        Button(button, true, x, y);
        Mods(mods, false);
        if (popups.size() != shown) {
            clock += 10;
            platform::SimulateMouseButton(button, false, POINT{-500, -500}, clock);
            Pump();
            return;
        }
        Move(toX, y);
        Button(button, false, toX, y);
    }
    void Click(platform::MouseButton button, int x, int y, const std::string& mods = "") {
        Drag(button, x, y, x, mods);
    }
    void Key(int vk) {
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        Pump();
    }
    doc::Flag* AddFlag(const std::wstring& name, std::int64_t time, doc::FlagKind kind = doc::FlagKind::Flag) {
        auto* flag = new doc::Flag(name, time, RGB(0, 128, 0), kind, true, L"");
        EXPECT_TRUE(Flags().Add(flag));
        document->UpdateAllViews(nullptr, kHintFlags, nullptr);
        Pump();
        return flag;
    }
    // Deleted as the Flags tool box or another window would: out of the
    // list, the views told, then freed.
    void DeleteElsewhere(doc::Flag* flag) {
        Flags().Remove(flag);
        document->UpdateAllViews(nullptr, kHintFlags, nullptr);
        delete flag;
        Pump();
    }
    std::vector<const doc::Flag*> OfKind(doc::FlagKind kind) {
        std::vector<const doc::Flag*> flags;
        for (const doc::Flag* flag : Flags())
            if (flag->GetKind() == kind)
                flags.push_back(flag);
        return flags;
    }

    SavedSwitches saved;
    RectI curve;
    vis::graph::FlagPanel* panel = nullptr;
    std::vector<std::vector<UINT>> popups;
    DWORD clock = 100000;
};

bool IsCurvePopup(const std::vector<UINT>& ids) {
    return !ids.empty() && ids.front() == ID_PLACE_CURSOR_R &&
           std::find(ids.begin(), ids.end(), UINT{ID_ABSOLUTE_TIME}) == ids.end();
}
bool IsTimelinePopup(const std::vector<UINT>& ids) {
    return !ids.empty() && ids.front() == ID_PLACE_CURSOR_R &&
           std::find(ids.begin(), ids.end(), UINT{ID_ABSOLUTE_TIME}) != ids.end();
}

// Behaviour 0: a plain right click on the curves places "B" and drags it to
// the release, Ctrl opens the pop-up. Behaviour 1 the other way round with
// Shift. On the time axis the timeline pop-up always opens.
TEST_F(FlagWindow, RightClicksByBothBehaviours) {
    enum Expect { kPlacesB, kCurveMenu, kTimelineMenu };
    struct Case {
        int behaviour;
        const char* mods;
        bool onAxis;
        Expect expect;
    };
    const Case cases[] = {
        {0, "", false, kPlacesB},      {0, "c", false, kCurveMenu},    {1, "", false, kCurveMenu},
        {1, "s", false, kPlacesB},     {0, "", true, kTimelineMenu},   {1, "s", true, kTimelineMenu},
    };
    const int from = curve.left + 100;
    const int to = curve.left + 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.behaviour) + " '" + c.mods + "'" + (c.onAxis ? " on the axis" : ""));
        if (Flags().m_blueCursor != nullptr)
            DeleteElsewhere(Flags().m_blueCursor);
        popups.clear();
        app::ProgramSettings::Instance()->GetMiscSettings().rightClickBehaviour = c.behaviour;
        Drag(platform::MouseButton::Right, from, c.onAxis ? AxisY() : CurveY(), to, c.mods);
        switch (c.expect) {
        case kPlacesB:
            EXPECT_TRUE(popups.empty());
            ASSERT_NE(Flags().m_blueCursor, nullptr);
            EXPECT_EQ(Flags().m_blueCursor->GetTime(), T(to));
            EXPECT_EQ(Flags().m_blueCursor->m_description, doc::CursorDescription(doc::Cursor::Blue));
            EXPECT_FALSE(panel->IsDragging());
            break;
        case kCurveMenu:
        case kTimelineMenu:
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_TRUE(c.expect == kCurveMenu ? IsCurvePopup(popups[0]) : IsTimelinePopup(popups[0]));
            EXPECT_EQ(Flags().m_blueCursor, nullptr);
            EXPECT_EQ(panel->GetMenuTime(), T(from));
            break;
        }
    }
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A right click on the time axis in a mode ends the mode; the timeline
// pop-up its release opens places at the clicked time, in a fresh window as
// after a menu at another time.
TEST_F(FlagWindow, TheMenuAfterAModeActsAtTheClickedTime) {
    platform::SetPopupMenuAnswerer([this](const platform::PopupMenuRequest& request) {
        popups.push_back(ItemIds(request.menu));
        return IsTimelinePopup(popups.back()) ? UINT{ID_PLACE_CURSOR_B} : 0u;
    });
    const struct Case {
        const char* mode;
        void (vis::graph::FlagPanel::*set)(bool);
        int x;  // from the curves' left
    } cases[] = {
        {"flag mode", &vis::graph::FlagPanel::SetFlagMode, 300},
        {"time-span mode", &vis::graph::FlagPanel::SetTimeSpanMode, 120},
        {"binary mode", &vis::graph::FlagPanel::SetBinaryMode, 220},
    };
    for (const Case& c : cases) {
        // An earlier menu at another time, as a person may have opened one.
        if (&c != cases)
            Click(platform::MouseButton::Right, curve.left + 40, AxisY());
        SCOPED_TRACE(c.mode);
        (panel->*c.set)(true);
        popups.clear();
        Click(platform::MouseButton::Right, curve.left + c.x, AxisY());
        EXPECT_FALSE(panel->IsFlagMode() || panel->IsTimeSpanMode() || panel->IsBinaryMode());
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_TRUE(IsTimelinePopup(popups[0]));
        ASSERT_NE(Flags().m_blueCursor, nullptr);
        EXPECT_EQ(Flags().m_blueCursor->GetTime(), T(curve.left + c.x));
    }
}

// A right click on a tag opens the flag pop-up: Rename is the default of a
// flag; a cursor's pop-up offers "Measure with Cursors" and no renaming.
TEST_F(FlagWindow, RightClickOnATagOpensTheFlagPopup) {
    AddFlag(L"Start", kStart + 40 * kMs);
    AddFlag(L"R", kStart + 120 * kMs);
    std::vector<UINT> states;
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) {
        popups.push_back(ItemIds(request.menu));
        states.push_back(::GetMenuDefaultItem(request.menu, FALSE, 0));
        states.push_back(::GetMenuState(request.menu, ID_FLAG_RENAME, MF_BYCOMMAND) & MF_GRAYED);
        states.push_back(::GetMenuState(request.menu, COrvalenVisWnd::kCmdFlagMeasure, MF_BYCOMMAND) & MF_GRAYED);
        return 0u;
    });
    const int tagY = curve.bottom + 4;
    Click(platform::MouseButton::Right, X(kStart + 40 * kMs) + 6, tagY);
    Click(platform::MouseButton::Right, X(kStart + 120 * kMs) + 4, tagY);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].front(), UINT{ID_FLAG_RENAME});
    EXPECT_EQ(states, (std::vector<UINT>{ID_FLAG_RENAME, 0, MF_GRAYED, UINT(-1), MF_GRAYED, 0}));
    EXPECT_EQ(graph->GetContextFlag(), Flags().m_redCursor);
}

// A plain press on a hot flag drags it; Shift+press over it moves "R" there
// (snapped to the flag); Ctrl+press places a new flag.
TEST_F(FlagWindow, DraggingAndPlacingWithTheLeftButton) {
    doc::Flag* flag = AddFlag(L"Start", kStart + 60 * kMs);
    const int x = X(flag->GetTime());
    Move(x + 2, CurveY());
    EXPECT_EQ(panel->GetHotFlag(), flag);
    Drag(platform::MouseButton::Left, x + 2, CurveY(), x + 80);
    EXPECT_EQ(flag->GetTime(), T(x + 80));
    EXPECT_EQ(Flags().m_redCursor, nullptr);

    ViewValues::Instance().alignAtFlags = true;
    const int y = CurveY();
    const int nearFlag = X(flag->GetTime()) + 3;
    Move(nearFlag, y);
    ASSERT_EQ(panel->GetHotFlag(), flag);
    Click(platform::MouseButton::Left, nearFlag, y, "s");
    ASSERT_NE(Flags().m_redCursor, nullptr);
    EXPECT_EQ(Flags().m_redCursor->GetTime(), flag->GetTime());
    EXPECT_EQ(Flags().m_redCursor->m_description, doc::CursorDescription(doc::Cursor::Red));

    ViewValues::Instance().alignAtFlags = false;
    Click(platform::MouseButton::Left, curve.left + 30, y, "c");
    const doc::Flag* placed = Flags().FindByName(doc_test::Text(IDS_FLAG_NEW_FLAG));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTime(), T(curve.left + 30));
    COLORREF color = 0;
    EXPECT_EQ(Color::FromColorRef(placed->GetColor(color)), Context().highlightColor);
    // A plain press away from every flag moves "R" there.
    Click(platform::MouseButton::Left, curve.left + 200, y);
    EXPECT_EQ(Flags().m_redCursor->GetTime(), T(curve.left + 200));
    EXPECT_EQ(Flags().size(), 3u);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// One point and Escape leaves nothing; two points make a chain in lane 1;
// a continued chain keeps its points and its group when its mode ends.
TEST_F(FlagWindow, ChainDimensioning) {
    // A chain without points is freed when its mode ends (LSan).
    panel->SetTimeSpanMode(true);
    panel->SetBinaryMode(true);
    EXPECT_FALSE(panel->IsTimeSpanMode());
    panel->SetTimeSpanMode(true);
    Click(platform::MouseButton::Left, curve.left + 50, CurveY());
    ASSERT_EQ(OfKind(doc::FlagKind::TimeMeasurement).size(), 1u);
    EXPECT_TRUE(graph->IsChainInProgress(OfKind(doc::FlagKind::TimeMeasurement)[0]));
    Key(VK_ESCAPE);
    EXPECT_FALSE(panel->IsTimeSpanMode());
    EXPECT_TRUE(Flags().empty());

    panel->SetTimeSpanMode(true);
    Click(platform::MouseButton::Left, curve.left + 50, CurveY());
    Click(platform::MouseButton::Left, curve.left + 150, CurveY());
    Key(VK_ESCAPE);
    std::vector<const doc::Flag*> points = OfKind(doc::FlagKind::TimeMeasurement);
    ASSERT_EQ(points.size(), 2u);
    doc::FlagGroup* chain = points[0]->GetGroup();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(points[1]->GetGroup(), chain);
    EXPECT_EQ(chain->GetChainNumber(), 1);
    EXPECT_EQ(Flags().GetChainCount(), 1);
    EXPECT_EQ(Context().graphTopFiller->GetRect().Height(), Context().metrics.chainLaneHeight);
    EXPECT_EQ(points[0]->GetTime(), T(curve.left + 50));

    // Continued from one of its points: a third point joins; ending keeps all.
    EXPECT_TRUE(graph->ContinueChainDimensioning(const_cast<doc::Flag*>(points[1])));
    EXPECT_TRUE(graph->IsChainInProgress(chain));
    Click(platform::MouseButton::Left, curve.left + 250, CurveY());
    EXPECT_EQ(chain->GetMembers().size(), 3u);
    EXPECT_TRUE(panel->EndModes());
    EXPECT_FALSE(graph->IsChainInProgress(chain));
    EXPECT_EQ(chain->GetMembers().size(), 3u);
    for (const doc::Flag* point : OfKind(doc::FlagKind::TimeMeasurement))
        EXPECT_EQ(point->GetGroup(), chain);
    ::UpdateWindow(graph->m_hWnd);

    // A point flag is no chain: every mode ends.
    panel->SetFlagMode(true);
    EXPECT_FALSE(graph->ContinueChainDimensioning(AddFlag(L"Flag", kStart + 10 * kMs)));
    EXPECT_FALSE(panel->IsFlagMode());
    EXPECT_FALSE(panel->IsTimeSpanMode());
}

// Clicking a Boolean signal's state measures the run it lies in; clicking it
// again deletes the measurement, or shows it again when it was hidden.
TEST_F(FlagWindow, BinaryMeasurementToggles) {
    const auto [entry, row] = Context().graph->FindSignalRow(Switch());
    ASSERT_GE(entry, 0);
    const int x = X(kStart + 80 * kMs);
    const int y = (row.top + row.bottom) / 2;
    panel->SetBinaryMode(true);
    Click(platform::MouseButton::Left, x, y);
    std::vector<const doc::Flag*> measured = OfKind(doc::FlagKind::BinaryMeasurement);
    ASSERT_EQ(measured.size(), 1u);
    const doc::Flag* measurement = measured[0];
    EXPECT_EQ(measurement->GetTime(), kStart + 50 * kMs);
    EXPECT_EQ(measurement->GetDiff(), 70 * kMs);
    EXPECT_EQ(measurement->GetSignal(), Switch());
    EXPECT_TRUE(measurement->IsBkColored());
    ASSERT_NE(measurement->GetGroup(), nullptr);
    EXPECT_EQ(measurement->GetGroup()->GetName(), doc::SignalDimensioningName());

    Click(platform::MouseButton::Left, x, y);
    EXPECT_TRUE(OfKind(doc::FlagKind::BinaryMeasurement).empty());

    // A measurement in the 0 state, hidden, comes back on the next click.
    Click(platform::MouseButton::Left, X(kStart + 140 * kMs), y);
    measured = OfKind(doc::FlagKind::BinaryMeasurement);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_FALSE(measured[0]->IsBkColored());
    EXPECT_EQ(measured[0]->GetTime(), kStart + 120 * kMs);
    EXPECT_EQ(measured[0]->GetDiff(), 40 * kMs);
    const_cast<doc::Flag*>(measured[0])->SetVisible(false);
    Click(platform::MouseButton::Left, X(kStart + 140 * kMs), y);
    ASSERT_EQ(OfKind(doc::FlagKind::BinaryMeasurement).size(), 1u);
    EXPECT_TRUE(measured[0]->IsVisible());
    // The curve of a numeric signal measures nothing.
    const auto [levelEntry, levelRow] = Context().graph->FindSignalRow(document->GetSignals()[0]);
    Click(platform::MouseButton::Left, x, (levelRow.top + levelRow.bottom) / 2);
    EXPECT_EQ(Flags().size(), 1u);
}

// With 10,000 flags the next one is refused with text 235, and nothing drags.
TEST_F(FlagWindow, AFullListRefusesWithAWarning) {
    for (std::size_t i = 0; i < doc::FlagList::kMaxFlags; ++i)
        ASSERT_TRUE(Flags().Add(new doc::Flag(L"f", kStart, 0, doc::FlagKind::Flag, false, L"")));
    Click(platform::MouseButton::Left, curve.left + 100, CurveY(), "c");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"At most 10000 flags can be placed into each document.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT{MB_ICONWARNING});
    EXPECT_EQ(Flags().size(), doc::FlagList::kMaxFlags);
    EXPECT_FALSE(panel->IsDragging());
    EXPECT_EQ(panel->GetHotFlag(), nullptr);
    // Cursors do not count: "R" still comes.
    Click(platform::MouseButton::Left, curve.left + 100, CurveY());
    EXPECT_NE(Flags().m_redCursor, nullptr);
}

// A hot flag or a chain that another window deletes is forgotten on the
// flags hint; the next press and paint do not touch it (ASan).
TEST_F(FlagWindow, FlagsDeletedElsewhereAreForgotten) {
    doc::Flag* flag = AddFlag(L"Gone", kStart + 60 * kMs);
    const int x = X(flag->GetTime());
    Move(x + 1, CurveY());
    ASSERT_EQ(panel->GetHotFlag(), flag);
    DeleteElsewhere(flag);
    EXPECT_EQ(panel->GetHotFlag(), nullptr);
    Click(platform::MouseButton::Left, x + 1, CurveY());
    ASSERT_NE(Flags().m_redCursor, nullptr);
    EXPECT_EQ(Flags().size(), 1u);
    ::UpdateWindow(graph->m_hWnd);

    panel->SetTimeSpanMode(true);
    Click(platform::MouseButton::Left, curve.left + 20, CurveY());
    std::vector<const doc::Flag*> points = OfKind(doc::FlagKind::TimeMeasurement);
    ASSERT_EQ(points.size(), 1u);
    DeleteElsewhere(const_cast<doc::Flag*>(points[0]));  // its chain goes with it
    EXPECT_FALSE(panel->IsTimeSpanMode());
    Key(VK_ESCAPE);
    Click(platform::MouseButton::Left, curve.left + 40, CurveY());
    EXPECT_TRUE(OfKind(doc::FlagKind::TimeMeasurement).empty());
    ::UpdateWindow(graph->m_hWnd);
}

// The graph window as a picture: point flags, both cursors with the band
// between them, a three-point chain, a binary measurement and a translucent
// shading over the curves.
TEST_F(FlagWindow, Picture) {
    app::ProgramSettings::Instance()->GetMiscSettings().shadeBetweenCursors = true;
    AddFlag(L"Start", kStart + 20 * kMs);
    AddFlag(L"Peak", kStart + 32 * kMs);
    panel->SetMenuTime(kStart + 90 * kMs);
    ASSERT_NE(panel->PlaceCursor(doc::Cursor::Red), nullptr);
    panel->SetMenuTime(kStart + 140 * kMs);
    ASSERT_NE(panel->PlaceCursor(doc::Cursor::Blue), nullptr);
    doc::Flag* shading = AddFlag(L"Shade", kStart + 150 * kMs, doc::FlagKind::Shading);
    shading->SetColor(RGB(255, 0, 0));
    shading->SetAlpha(128);
    shading->SetDiff(40 * kMs);
    panel->SetTimeSpanMode(true);
    for (int ms : {30, 70, 110})
        Click(platform::MouseButton::Left, X(kStart + ms * kMs), CurveY());
    panel->EndModes();
    panel->SetBinaryMode(true);
    const auto [entry, row] = Context().graph->FindSignalRow(Switch());
    Click(platform::MouseButton::Left, X(kStart + 80 * kMs), (row.top + row.bottom) / 2);
    panel->EndModes();
    Move(curve.right - 2, curve.bottom - 2);
    document->UpdateAllViews(nullptr, kHintAll, nullptr);
    graph->Invalidate();
    // Let the curves finish, then paint once more.
    for (int i = 0; i < 20; ++i) {
        ::Sleep(20);
        Pump();
    }
    graph->Invalidate();
    ::UpdateWindow(graph->m_hWnd);
    curve = Context().graph->GetRect();

    const COLORREF background = Context().backgroundColor.ToColorRef();
    // "R" (red) and "B" (blue) are half tints of their colours over the background: two columns each.
    const int xr = X(kStart + 90 * kMs);
    const int xb = X(kStart + 140 * kMs);
    const int yBand = curve.top + 3;
    const auto half = [&](COLORREF c) {
        return RGB(GetRValue(background) / 2 + GetRValue(c) / 2, GetGValue(background) / 2 + GetGValue(c) / 2,
                   GetBValue(background) / 2 + GetBValue(c) / 2);
    };
    EXPECT_EQ(Pixel(*graph, xr, yBand), half(RGB(255, 0, 0)));
    EXPECT_EQ(Pixel(*graph, xr + 1, yBand), half(RGB(255, 0, 0)));
    EXPECT_EQ(Pixel(*graph, xb, yBand), half(RGB(0, 0, 255)));
    // Between them a quarter tint; outside the background.
    EXPECT_NE(Pixel(*graph, (xr + xb) / 2, yBand), background);
    EXPECT_EQ(Pixel(*graph, xr - 3, yBand), background);
    // The shading: red at alpha 128 alone gives (255, 0, 0), half over the background.
    const int xs = X(kStart + 170 * kMs);
    EXPECT_EQ(Pixel(*graph, xs, yBand), half(RGB(255, 0, 0)));
    // The chain lane above the curves holds the labels.
    EXPECT_EQ(Context().graphTopFiller->GetRect().Height(), Context().metrics.chainLaneHeight);

    views_test::SaveWindowPicture(*graph, "flag-strip.png");
}

// The binary measurement's label: in the signal's curve colour when it is
// "background coloured" and the data type fills, else in the background.
TEST_F(FlagWindow, BinaryMeasurementFillColour) {
    panel->SetBinaryMode(true);
    const auto [entry, row] = Context().graph->FindSignalRow(Switch());
    Click(platform::MouseButton::Left, X(kStart + 80 * kMs), (row.top + row.bottom) / 2);
    panel->EndModes();
    std::uint32_t curveColor = 0;
    Switch()->GetCurveColor(curveColor);
    CBooleanProperty* fill = Switch()->GetGuiSignal()->GetCurrentPlugin()->GetFillProperty();
    ASSERT_NE(fill, nullptr);
    for (bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "filled" : "not filled");
        fill->SetValue(filled);
        test::RecordingRenderer renderer(1300, 800);
        panel->Paint(renderer, Context().GetRect());
        // The label's halo: 20 texts in the colour, then the text in its contrast.
        std::vector<Color> halo;
        for (const test::RecordedCall& call : renderer.Calls("DrawTextAt"))
            if (call.text == L"70.00 ms")
                halo.push_back(call.colors.at(0));
        ASSERT_EQ(halo.size(), 21u);
        EXPECT_EQ(halo.front(), filled ? Color(curveColor) : Context().backgroundColor);
    }
}

}  // namespace

}  // namespace flag_panel_window_test

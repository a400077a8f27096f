// The pane keeps the tool boxes in step: the Properties box with the
// selection of the pane the user works in, the Signals and Video boxes with
// the document's selection and current signal, the Flag Description box
// without a flag that a delete frees; and the flag commands show the Measure
// and Flag Description boxes at the mouse.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "tests/views/PaneTestSupport.h"

namespace pane_test {
namespace {

using test::RecordingPropertyToolBox;

// A main window with one document window, whose active view is given.
class ActiveDocumentWindow {
public:
    ActiveDocumentWindow() {
        frame = new CMDIFrameWnd;  // frames delete themselves with their windows
        if (!frame->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200))) {
            frame = nullptr;
            return;
        }
        application.m_pMainWnd = frame;
        child = new CMDIChildWnd;
        if (!child->Create(nullptr, L"Document", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100),
                           frame))
            child = nullptr;
    }
    ~ActiveDocumentWindow() {
        if (child != nullptr)
            child->SetActiveView(nullptr, FALSE);
        application.m_pMainWnd = nullptr;
        if (frame != nullptr)
            frame->DestroyWindow();
    }
    ActiveDocumentWindow(const ActiveDocumentWindow&) = delete;
    ActiveDocumentWindow& operator=(const ActiveDocumentWindow&) = delete;

    bool Ready() const { return child != nullptr && frame->MDIGetActive() == child; }

    CWinApp application{L"Pane Tool Box Test"};
    CMDIFrameWnd* frame = nullptr;
    CMDIChildWnd* child = nullptr;
};

class PaneToolBoxTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        windows = std::make_unique<ActiveDocumentWindow>();
        ASSERT_TRUE(windows->Ready());
        windows->child->SetActiveView(&view, FALSE);
        FocusPane(true);
        boxes.properties.calls.clear();  // the document let go of the signals it removed
    }
    void TearDown() override {
        windows.reset();
        PaneTest::TearDown();
    }

    void FocusPane(bool focus) {
        ::SetActiveWindow(parent.m_hWnd);
        if (focus)
            pane->SetFocus();
        else
            parent.SetFocus();
        Pump();
        ASSERT_EQ(::GetFocus() == pane->m_hWnd, focus);
    }
    std::set<doc::Signal*> Selected() { return document->GetSelectedSignals(); }

    std::unique_ptr<ActiveDocumentWindow> windows;
    test::RecordingToolBoxes boxes{hub};
};

enum class Owner { kNone, kPane, kOther };

struct PropertiesCase {
    std::string name;
    bool boxIsWindow;
    Owner shownBefore;  // whose selection the box shows
    int mode;
    bool viewActive;  // the pane's view is the active view of the active document window
    bool focused;
    enum { kNothing, kCleared, kSelection } expected;
};

class PaneProperties : public PaneToolBoxTest, public ::testing::WithParamInterface<PropertiesCase> {};

TEST_P(PaneProperties, UpdateThePropertiesBoxAsTheModeSays) {
    const PropertiesCase& c = GetParam();
    SetSelection("s.s..");
    if (c.boxIsWindow) {
        ASSERT_TRUE(boxes.MakeWindows());
    }
    RecordingPropertyToolBox& box = boxes.properties;
    CWnd* const owners[] = {nullptr, pane, &parent};
    RecordingPropertyToolBox::Selection none;
    box.SetSelection(owners[static_cast<int>(c.shownBefore)], none);
    box.calls.clear();
    doc_test::RecordingView otherView;
    if (!c.viewActive)
        windows->child->SetActiveView(&otherView, FALSE);
    FocusPane(c.focused);

    pane->UpdatePropertyToolBox(c.mode);

    std::vector<RecordingPropertyToolBox::Call> expected;
    if (c.expected == PropertiesCase::kCleared)
        expected.push_back({nullptr, {}});
    else if (c.expected == PropertiesCase::kSelection)
        expected.push_back({pane, Selected()});
    EXPECT_EQ(box.calls, expected);
    windows->child->SetActiveView(&view, FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PaneProperties,
    ::testing::Values(
        // A box that is no window is left alone.
        PropertiesCase{"NoWindowMode0", false, Owner::kPane, 0, true, true, PropertiesCase::kNothing},
        PropertiesCase{"NoWindowMode1", false, Owner::kPane, 1, true, true, PropertiesCase::kNothing},
        PropertiesCase{"NoWindowMode2", false, Owner::kPane, 2, true, true, PropertiesCase::kNothing},
        // Mode 0: the pane goes away; only its own selection is taken back,
        // whichever view is active.
        PropertiesCase{"Mode0ShowingThisPane", true, Owner::kPane, 0, true, true, PropertiesCase::kCleared},
        PropertiesCase{"Mode0ShowingThisPaneInAnInactiveView", true, Owner::kPane, 0, false, false,
                       PropertiesCase::kCleared},
        PropertiesCase{"Mode0ShowingAnother", true, Owner::kOther, 0, true, true, PropertiesCase::kNothing},
        PropertiesCase{"Mode0ShowingNothing", true, Owner::kNone, 0, true, true, PropertiesCase::kNothing},
        // Mode 1: the box keeps showing this pane, or the focused pane takes it.
        PropertiesCase{"Mode1ShowingThisPane", true, Owner::kPane, 1, true, false, PropertiesCase::kSelection},
        PropertiesCase{"Mode1ShowingAnother", true, Owner::kOther, 1, true, false, PropertiesCase::kNothing},
        PropertiesCase{"Mode1ShowingAnotherFocused", true, Owner::kOther, 1, true, true,
                       PropertiesCase::kSelection},
        PropertiesCase{"Mode1InactiveView", true, Owner::kPane, 1, false, true, PropertiesCase::kNothing},
        // Mode 2: only the focused pane.
        PropertiesCase{"Mode2ShowingThisPane", true, Owner::kPane, 2, true, false, PropertiesCase::kNothing},
        PropertiesCase{"Mode2Focused", true, Owner::kNone, 2, true, true, PropertiesCase::kSelection},
        PropertiesCase{"Mode2InactiveView", true, Owner::kNone, 2, false, true, PropertiesCase::kNothing}),
    [](const auto& info) { return info.param.name; });

TEST_F(PaneToolBoxTest, WithoutAnActiveDocumentWindowThePropertiesBoxIsLeftAlone) {
    ASSERT_TRUE(boxes.MakeWindows());
    windows->application.m_pMainWnd = nullptr;
    pane->UpdatePropertyToolBox(2);
    windows->application.m_pMainWnd = windows->frame;
    EXPECT_TRUE(boxes.properties.calls.empty());
}

TEST_F(PaneToolBoxTest, ASelectionChangeReachesThePropertiesSignalsAndVideoBoxes) {
    // Boxes that are no windows are not told.
    Click(1);
    EXPECT_TRUE(boxes.properties.calls.empty());
    EXPECT_TRUE(boxes.signals.mirrored.empty());
    EXPECT_TRUE(boxes.video.selected.empty());

    ASSERT_TRUE(boxes.MakeWindows());
    hub.Clear();
    Click(3, "c");
    EXPECT_EQ(Selection(), ".s.s.");
    ASSERT_FALSE(boxes.signals.mirrored.empty());
    EXPECT_EQ(boxes.signals.mirrored, std::vector<COrvalenDoc*>(boxes.signals.mirrored.size(), document));
    EXPECT_EQ(boxes.video.selected, boxes.signals.mirrored);
    ASSERT_FALSE(boxes.properties.calls.empty());
    EXPECT_EQ(boxes.properties.calls.back(), (RecordingPropertyToolBox::Call{pane, Selected()}));
    const test::RecordingToolBoxHub::Notification measure{kMeasureToolBox, static_cast<CView*>(&view), false};
    EXPECT_EQ(hub.notifications.back(), measure);

    // A key moves the current signal: the boxes follow once more.
    boxes.signals.mirrored.clear();
    boxes.video.selected.clear();
    Key(VK_DOWN);
    EXPECT_EQ(document->GetCurrentIndex(), 4);
    EXPECT_EQ(boxes.signals.mirrored, (std::vector<COrvalenDoc*>{document}));
    EXPECT_EQ(boxes.video.selected, (std::vector<COrvalenDoc*>{document}));
    EXPECT_EQ(boxes.properties.calls.back(), (RecordingPropertyToolBox::Call{pane, Selected()}));
}

// --- Flag commands

struct DescribedCase {
    std::string name;
    std::string shown;    // what the box describes: "f", "g", "chain", or a member "m0".."m2"
    std::string deleted;  // the context flag deleted, in the same terms
    bool cleared;
};

class PaneDescription : public PaneToolBoxTest, public ::testing::WithParamInterface<DescribedCase> {};

TEST_P(PaneDescription, DeleteClearsTheDescriptionOfWhatItFrees) {
    const DescribedCase& c = GetParam();
    doc::FlagList& flags = document->GetFlagList();
    std::map<std::string, doc::FlagListEntry*> entries;
    entries["f"] = AddFlag(L"f", 100);
    entries["g"] = AddFlag(L"g", 200);
    for (std::int64_t t : {1, 2, 3})
        AddFlag(L"m", t * 1'000'000)->SetSelected(true);
    doc::FlagGroup* chain = flags.CreateChainDimensioning();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetMembers().size(), 3u);
    entries["chain"] = chain;
    int i = 0;
    for (doc::Flag* member : chain->GetMembers())
        entries["m" + std::to_string(i++)] = member;
    boxes.description.SetFlag(entries.at(c.shown));
    pane->SetContextFlag(entries.at(c.deleted));

    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagDelete);

    EXPECT_EQ(boxes.description.GetFlag(), c.cleared ? nullptr : entries.at(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PaneDescription,
    ::testing::Values(DescribedCase{"TheDescribedFlag", "f", "f", true},
                      DescribedCase{"AnotherFlag", "f", "g", false},
                      DescribedCase{"TheDescribedGroup", "chain", "chain", true},
                      DescribedCase{"TheGroupOfTheDescribedMember", "m1", "chain", true},
                      // The group keeps its other members.
                      DescribedCase{"AMemberOfTheDescribedGroup", "chain", "m1", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(PaneToolBoxTest, MeasureAndDescriptionCommandsShowTheirBoxesAtTheMouse) {
    doc::Flag* flag = AddFlag(L"f");
    pane->SetContextFlag(flag);
    const POINT mouse = Screen(2, 7, 9);
    platform::SimulateMouseMove(mouse, clock += 1000);
    Pump();

    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagMeasure);
    EXPECT_EQ(boxes.measure.shownAt, (std::vector<CPoint>{CPoint(mouse)}));
    EXPECT_TRUE(boxes.description.shownAt.empty());

    pane->SendMessage(WM_COMMAND, COrvalenVisWnd::kCmdFlagDescription);
    EXPECT_EQ(boxes.description.shownAt, (std::vector<CPoint>{CPoint(mouse)}));
    EXPECT_EQ(boxes.description.GetFlag(), flag);
    // The boxes are shown through their own operations, not as docked boxes.
    EXPECT_TRUE(hub.shown.empty());
    EXPECT_TRUE(view.hints.empty());
}

}  // namespace
}  // namespace pane_test

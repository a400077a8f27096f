// The Properties box docked in a test frame over a document opened from a
// generated trace, with the program's numeric data types: the merged
// properties of the selected signals, a value committed in the grid and
// what follows it (recorded by the views, the tool-box hub and the box's
// save), the selection refused while the grid edits and let go when the
// document closes, the divider and its saved height, the default marker,
// the copy pop-up and a picture with named pixels.
#include "toolboxes/properties/CPropertyToolBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/CBooleanProperty.h"
#include "controls/CColorProperty.h"
#include "document/CGuiSignal.h"
#include "document/Signal.h"
#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/commdlg/dialog_answers.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/controls/LookAtIt.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "tests/support/RecordingToolBoxHub.h"
#include "tests/support/TestPlugins.h"
#include "tests/views/PictureFile.h"

namespace property_tool_box_test {
namespace {

// The three colours differ from each other, so an assertion can tell which write a signal holds:
// red and blue are set up by the tests, and green or blue is then chosen through the box.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
// Both are lookup keys compared as text in Find, Merged and RowOf; the "lacking" case below hides
// a property simply by giving it another name.
const CString kDisplay = L"Display";
const CString kLineColor = L"Line Color";

// What happened, in order: "assign <name>", "hint <n> <name>", "save",
// "notify <kind>[ by box]".
std::vector<std::string> g_events;

// Cuts each wide character down to one char, so event texts match only for names in the plain
// ASCII range.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The real box with two seams: the test decides which document is being edited, and a save is
// logged before the real save runs.
class CTestPropertyBox : public CPropertyToolBox {
public:
    // Not owned. Tests that close the document midway set this to null first, so the box cannot
    // ask for a document that is already gone.
    COrvalenDoc* document = nullptr;

protected:
    COrvalenDoc* GetEditedDocument() override { return document; }
    void SaveMetaData(COrvalenDoc& saved) override {
        // Logged ahead of the base call, so any event the save itself caused would follow "save"
        // in the list.
        g_events.push_back("save");
        CPropertyToolBox::SaveMetaData(saved);
    }
};

// Logs each notification and then passes it on to the recording base. A notice of kind 3001 sent
// by the box reads "notify 3001 by box"; from another sender the suffix is left out.
class EventHub : public test::RecordingToolBoxHub {
public:
    // Compared by address only, so it must hold the same base-class pointer that the box passes as
    // the sender.
    const void* box = nullptr;
    void NotifyToolBoxes(int kind, const void* sender, bool clear) override {
        g_events.push_back("notify " + std::to_string(kind) + (sender == box ? " by box" : ""));
        RecordingToolBoxHub::NotifyToolBoxes(kind, sender, clear);
    }
};

// Logs the hints the document sends to its views, after the base class has recorded them. The hint
// for a signal's display also carries the signal's name, as in "hint 3 <name>"; others show just
// their number.
class EventView : public doc_test::RecordingView {
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
        RecordingView::OnUpdate(sender, hint, object);
        std::string event = "hint " + std::to_string(hint);
        // The object is read as a signal under this hint alone. The cast is unchecked, so an
        // object that comes with another hint must not reach it.
        if (object != nullptr && hint == kHintSignalDisplay)
            event += " " + Narrow(reinterpret_cast<doc::Signal*>(object)->GetName());
        g_events.push_back(event);
    }
};

// Hears every change of a signal's property as "assign <name>".
class AssignListener final : public IPropertyChangeListener {
public:
    // Set by the fixture to the signal's name, because the callback ignores its arguments and
    // could not otherwise tell which signal changed.
    std::string name;
    void OnPropertyChanged(CProperty*, const void*) override { g_events.push_back("assign " + name); }
};

// Goes from the signal to its tree, group and property, and gives null when one of these steps
// finds nothing. Callers that dereference the result rely on the property being there.
CProperty* Find(doc::Signal* signal, const CString& group, const CString& name) {
    CPropertyTree* tree = signal->GetGuiSignal()->GetPropertyTree();
    CPropertyGroup* found = tree != nullptr ? tree->FindGroup(group) : nullptr;
    return found != nullptr ? found->FindProperty(name) : nullptr;
}

// Needs a signal that has the property under its usual name: the result of Find is dereferenced
// without a check. A caller that is unsure tests Find first.
COLORREF LineColor(doc::Signal* signal) {
    return static_cast<CColorProperty*>(Find(signal, kDisplay, kLineColor))->GetColor();
}

// The grid row of a property (the group's heading when name is empty), counting headings.
int RowOf(const CPropertyTree& tree, const CString& group, const CString& name) {
    // Counts from 0 as the grid lays its rows out. With an expanded group of two properties
    // followed by another group, the headings are rows 0 and 3, and the second group's second
    // property is row 5.
    int row = 0;
    for (POSITION g = tree.GetHeadPosition(); g;) {
        const CPropertyGroup* current = tree.GetNextGroup(g);
        if (current->GetName() == group && name.IsEmpty())
            return row;
        ++row;
        // A collapsed group takes up its heading row only, so its properties are not counted, and
        // asking for one of them ends in -1.
        if (current->IsCollapsed())
            continue;
        // The loop raises the row after each property that did not match, so on leaving it the row
        // is already that of the next group's heading.
        for (POSITION p = current->GetHeadPosition(); p; ++row) {
            const CProperty* property = current->GetNextProperty(p);
            if (current->GetName() == group && property->GetName() == name)
                return row;
        }
    }
    return -1;
}

// Builds the whole scene for each test: a visible frame, the box docked at its left, a generated
// document with a view, and two signals whose line colour can be written and is listened to.
// Helpers turn grid cells into screen points and feed simulated input through the message queue.
class PropertyBox : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        test::UseNumericPlugins();
        GraphEx_Init();
        // Sends the application's profile calls to the registry under this key; the tests of saved
        // state read their values back through the same calls.
        application.SetRegistryKey(L"Vantreol");
        g_events.clear();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Properties", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 720)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->ShowWindow(SW_SHOW);
        // The main window is where the focus goes on Escape when the selection has no owner.
        application.m_pMainWnd = frame;
        box = std::make_unique<CTestPropertyBox>();
        ASSERT_TRUE(box->Create(L"Properties", frame, kPropertiesToolBox, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
        box->EnableDocking(CBRS_ALIGN_ANY);
        box->SetVertSize(CSize(300, 680));
        frame->DockControlBar(box.get(), AFX_IDW_DOCKBAR_LEFT);
        frame->RecalcLayout();
        hub.boxes[kPropertiesToolBox] = box.get();
        // The hub compares plain void pointers, and the address of a base part can differ from
        // that of the whole object, so the box is converted to CWnd here instead of being stored
        // as it is.
        hub.box = static_cast<CWnd*>(box.get());
        test::PumpMessages();

        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        // One numeric signal more than the tests select, so that there is a signal a change must
        // leave alone.
        options.numericSignals = 3;
        document = Open(Generate("properties.ovtrace", options), &view);
        ASSERT_NE(document, nullptr);
        box->document = document;
        ASSERT_GE(document->GetSignals().size(), 3u);
        // The set's order, which the box keeps: by address.
        Selection all(document->GetSignals().begin(), document->GetSignals().begin() + 2);
        // With two entries the first and last of the set are both of them. The expected event
        // lists name this one's events before the second's, since the box works through the
        // selection in this order.
        first = *all.begin();
        second = *all.rbegin();
        for (doc::Signal* signal : {first, second}) {
            // Colours of their own: without automatic formatting the line colour is the user's.
            static_cast<CBooleanProperty*>(Find(signal, kDisplay, L"Autoformat"))->SetValue(false);
            // Commits the cleared flag before the check that the line colour is writable. Were it
            // still read-only, the box would skip it and no test could change it through the grid.
            signal->GetGuiSignal()->CommitProperties();
            ASSERT_FALSE(Find(signal, kDisplay, kLineColor)->IsReadOnly());
            // Held by pointer because the property keeps the listener's raw address; growing the
            // vector moves the pointers but not the listeners. They live until the fixture goes,
            // which is after TearDown has closed the document.
            listeners.push_back(std::make_unique<AssignListener>());
            listeners.back()->name = Narrow(signal->GetName());
            Find(signal, kDisplay, kLineColor)->AddChangeListener(listeners.back().get());
        }
    }
    void TearDown() override {
        // The answerers may hold references to a finished test's locals, so they go before
        // anything here can open a dialog or menu.
        platform::SetColorDialogAnswerer(nullptr);
        platform::SetPopupMenuAnswerer(nullptr);
        // Null when the test has closed the document itself. Otherwise it is closed while the box
        // still exists, so that the box can let go of the signals.
        if (document != nullptr)
            Close(document);
        hub.boxes.clear();
        if (box && box->GetSafeHwnd())
            box->DestroyWindow();
        box.reset();
        // MFC posts the quit message when the thread's main window is destroyed, so the frame must
        // stop being the main window before it goes.
        application.m_pMainWnd = nullptr;
        // The frame object is deleted along with its window, so nothing may use the pointer after
        // this.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        test::PumpMessages();
        GraphEx_Exit();
        g_events.clear();
        DocumentTest::TearDown();
    }

    using Selection = IPropertyToolBox::Selection;

    // Takes the frame as owner unless one is given. A failed ASSERT leaves this helper only, and
    // the calling test carries on.
    void Select(std::initializer_list<doc::Signal*> signals, CWnd* owner = nullptr) {
        Selection selection(signals);
        ASSERT_TRUE(box->SetSelection(owner != nullptr ? owner : frame, selection));
        EXPECT_TRUE(selection.empty()) << "the box takes the set over";
        test::PumpMessages();
    }
    // Looks in the tree the grid shows at the moment, or gives null when there is none. A
    // committed change replaces that tree, so call this again afterwards instead of keeping the
    // pointer.
    CProperty* Merged(const CString& group, const CString& name) const {
        CPropertyTree* tree = box->GetMergedTree();
        CPropertyGroup* found = tree != nullptr ? tree->FindGroup(group) : nullptr;
        return found != nullptr ? found->FindProperty(name) : nullptr;
    }

    // Input on the grid, in its client coordinates.
    CPoint GridToScreen(CPoint client) {
        ::ClientToScreen(box->GetGrid().m_hWnd, &client);
        return client;
    }
    void Click(CPoint screen, platform::MouseButton button = platform::MouseButton::Left) {
        // Each click comes 1000 later on the simulated clock, which keeps two clicks on the same
        // spot from being taken for a double click.
        clock += 1000;
        platform::SimulateMouseMove(screen, clock);
        platform::SimulateMouseButton(button, true, screen, clock);
        // The press is handled before the release is sent, because it may already open an editor
        // or run a whole dialog.
        test::PumpMessages();
        platform::SimulateMouseButton(button, false, screen, clock);
        test::PumpMessages();
    }
    // Holds while the grid is not scrolled. With rows 18 high, row 3 gives 54 + 9 = 63; a row of
    // -1 gives -9, which lies above the grid, so a missing property cannot hit a real row.
    int RowMiddle(int row) const {
        const int h = box->GetGrid().GetRowHeight();
        return row * h + h / 2;
    }
    // The value cell of a merged property; offset from the cell's left.
    CPoint ValueCell(const CString& group, const CString& name, int offset) {
        const int row = RowOf(*box->GetMergedTree(), group, name);
        // Catches a property that is missing or inside a collapsed group, which would otherwise
        // show up as a click with no effect.
        EXPECT_GE(row, 0);
        return GridToScreen(CPoint(box->GetGrid().GetValueColumnOffset() + offset, RowMiddle(row)));
    }
    CPoint NameCell(const CString& group, const CString& name) {
        // The 30 pixels from the left must fall within the name column, clear of the divider to
        // the values.
        return GridToScreen(CPoint(30, RowMiddle(RowOf(*box->GetMergedTree(), group, name))));
    }
    // Picks a colour in the colour dialog of the line colour's swatch.
    void ChooseLineColor(COLORREF colour) {
        // Stands in for the user: it fills in the colour and returns true, as for a dialog closed
        // with OK. The colour is captured by value.
        platform::SetColorDialogAnswerer([colour](platform::ColorDialogRequest& request) {
            request.color = colour;
            return true;
        });
        // An offset of 5 hits the colour swatch, which opens the dialog; further right, on the
        // text, a click opens the in-place editor.
        Click(ValueCell(kDisplay, kLineColor, 5));
        platform::SetColorDialogAnswerer(nullptr);
    }
    COLORREF Pixel(int x, int y) const { return platform::GetWindowPixel(box->m_hWnd, x, y); }

    CWinApp application{L"Properties Box Test"};
    EventHub hub;
    CFrameWnd* frame = nullptr;  // deletes itself with its window
    std::unique_ptr<CTestPropertyBox> box;
    // Outlives the document it is attached to, as TearDown closes the document before the members
    // are destroyed.
    EventView view;
    COrvalenDoc* document = nullptr;
    doc::Signal* first = nullptr;
    doc::Signal* second = nullptr;
    std::vector<std::unique_ptr<AssignListener>> listeners;
    // Time stamp of the simulated input; it only goes forward.
    DWORD clock = 300000;
};

TEST_F(PropertyBox, MergesTheSelectedSignalsAndWritesAChangeIntoAll) {
    static_cast<CColorProperty*>(Find(first, kDisplay, kLineColor))->SetColor(kRed);
    static_cast<CColorProperty*>(Find(second, kDisplay, kLineColor))->SetColor(kBlue);
    Select({first, second});
    EXPECT_EQ(box->GetSelectionOwner(), frame);
    ASSERT_NE(Merged(kDisplay, kLineColor), nullptr);
    EXPECT_FALSE(Merged(kDisplay, kLineColor)->IsValueDefined()) << "two colours: undefined";
    EXPECT_TRUE(Merged(kDisplay, L"Line Width")->IsValueDefined());

    // Setting the colours directly was heard by the listeners too, so the log is emptied to hold
    // just what the choice in the grid causes.
    g_events.clear();
    view.hints.clear();
    // Kept for comparing addresses only; the tree behind it must not be used once the change is
    // made.
    CPropertyTree* before = box->GetMergedTree();
    ChooseLineColor(kGreen);
    EXPECT_EQ(LineColor(first), kGreen);
    EXPECT_EQ(LineColor(second), kGreen);
    // Each signal takes the value, is committed and its views hear of it; one
    // save, the Measure and Signals boxes told; then the grid shows the new values.
    const std::string a = Narrow(first->GetName()), b = Narrow(second->GetName());
    // The whole list is compared, so a second save, a repeated hint or a notice to another box
    // would fail here as well.
    EXPECT_EQ(g_events, (std::vector<std::string>{"assign " + a, "hint 3 " + a, "assign " + b, "hint 3 " + b, "save",
                                                  "notify 3001 by box", "notify 3005 by box"}));
    EXPECT_NE(box->GetMergedTree(), before);
    ASSERT_NE(Merged(kDisplay, kLineColor), nullptr);
    EXPECT_TRUE(Merged(kDisplay, kLineColor)->IsValueDefined());
    EXPECT_EQ(static_cast<CColorProperty*>(Merged(kDisplay, kLineColor))->GetColor(), kGreen);
    EXPECT_FALSE(box->GetGrid().IsEditing());

    // The colours are in the file: a second document on it reads them back.
    const std::wstring path = document->GetPathName().GetString();
    const std::wstring name = first->GetName();
    // Must come before the closing, which would leave the box's pointer dangling. The path has
    // been copied by now, since it cannot be read from the document afterwards.
    box->document = nullptr;
    Close(document);
    // Tells TearDown that there is nothing left to close.
    document = nullptr;
    EXPECT_TRUE(box->GetSelection().empty()) << "the closing document let the box go";
    COrvalenDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    int green = 0;
    for (doc::Signal* signal : again->GetSignals())
        green += Find(signal, kDisplay, kLineColor) != nullptr && LineColor(signal) == kGreen;
    // Exactly the two selected signals: the set-up made sure of at least three, so a change that
    // spread to the others would be counted too.
    EXPECT_EQ(green, 2);
    Close(again);
}

TEST_F(PropertyBox, APropertyASignalLacksOrHoldsReadOnlyStaysAsItIs) {
    // Each case makes the first signal's line colour unfit to be written and then restores it, so
    // that the next round starts from the same state.
    const struct {
        const char* what;
        std::function<void(CProperty*)> spoil;
        std::function<void(CProperty*)> mend;
    } cases[] = {
        {"read-only", [](CProperty* p) { p->SetReadOnly(true); }, [](CProperty* p) { p->SetReadOnly(false); }},
        {"lacking", [](CProperty* p) { p->SetName(L"Other Color"); }, [](CProperty* p) { p->SetName(kLineColor); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        static_cast<CColorProperty*>(Find(first, kDisplay, kLineColor))->SetColor(kRed);
        static_cast<CColorProperty*>(Find(second, kDisplay, kLineColor))->SetColor(kRed);
        Select({first, second});
        CProperty* spoilt = Find(first, kDisplay, kLineColor);
        // Done after the selection, so the merged tree still offers the line colour and the
        // mismatch is met only when the value is written back.
        c.spoil(spoilt);
        g_events.clear();
        ChooseLineColor(kBlue);
        // Restored before the colours are read, because LineColor would dereference null while the
        // property has its other name.
        c.mend(spoilt);
        EXPECT_EQ(LineColor(first), kRed);
        EXPECT_EQ(LineColor(second), kBlue);
        // The first is committed and its views updated all the same.
        const std::string a = Narrow(first->GetName()), b = Narrow(second->GetName());
        // There is no "assign" for the first signal, whose value was left alone, yet its hint
        // still comes before the second signal's events.
        EXPECT_EQ(g_events, (std::vector<std::string>{"hint 3 " + a, "assign " + b, "hint 3 " + b, "save",
                                                      "notify 3001 by box", "notify 3005 by box"}));
    }

    // An empty selection shows nothing.
    Selection none;
    // Having no owner and no signals is a valid selection: the call succeeds and clears the grid.
    ASSERT_TRUE(box->SetSelection(nullptr, none));
    EXPECT_EQ(box->GetMergedTree(), nullptr);
    EXPECT_EQ(box->GetGrid().GetContentHeight(), 0);
    EXPECT_EQ(box->GetSelectionOwner(), nullptr);
}

TEST_F(PropertyBox, ASelectionWaitsForTheEditButTheDocumentsGoingEndsIt) {
    // The in-place editor of the colour's text, and the colour dialog, which
    // runs its own loop: the document closes while each is open.
    const struct {
        const char* what;
        bool dialog;
    } cases[] = {{"editor", false}, {"dialog", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first round ends with the document closed, so the second opens the same file again.
        if (document == nullptr) {
            document = Open(PathOf("properties.ovtrace"), &view);
            ASSERT_NE(document, nullptr);
            box->document = document;
        }
        // Taken from the current document. The fixture's first and second belong to the one closed
        // in the first round and must not be used here.
        doc::Signal* one = document->GetSignals()[0];
        doc::Signal* other = document->GetSignals()[1];
        Select({one, other});
        CPropertyTree* shown = box->GetMergedTree();
        // Has no window; only its address matters, as the owner to be remembered.
        CWnd owner;
        // Starts as false, so the check at the end also fails when the closing step did not run.
        bool refused = false;
        const auto closeDocument = [&] {
            ASSERT_TRUE(box->GetGrid().IsEditing());
            // Refused while the grid edits; the owner is taken all the same.
            Selection another{other};
            // The earlier selection stays: two signals and the same tree, although the call
            // offered only one.
            refused = !box->SetSelection(&owner, another);
            EXPECT_EQ(box->GetSelectionOwner(), &owner);
            EXPECT_EQ(box->GetMergedTree(), shown);
            EXPECT_EQ(box->GetSelection().size(), 2u);
            box->document = nullptr;
            Close(document);
            document = nullptr;
            EXPECT_TRUE(box->GetSelection().empty());
            EXPECT_EQ(box->GetSelectionOwner(), nullptr);
        };
        if (c.dialog) {
            // Runs inside the click, while the grid is still waiting for the dialog's answer.
            // Returning true afterwards makes the grid go on with a value whose signals are
            // already gone.
            platform::SetColorDialogAnswerer([&](platform::ColorDialogRequest& request) {
                closeDocument();
                request.color = kGreen;
                return true;  // written into the tree the grid no longer shows
            });
            Click(ValueCell(kDisplay, kLineColor, 5));
            platform::SetColorDialogAnswerer(nullptr);
        } else {
            // An offset of 40 is past the swatch, on the colour's text. The editor stays open
            // after the click returns, so the document can be closed from here.
            Click(ValueCell(kDisplay, kLineColor, 40));
            closeDocument();
        }
        test::PumpMessages();
        EXPECT_TRUE(refused);
        EXPECT_FALSE(box->GetGrid().IsEditing());
        EXPECT_EQ(box->GetGrid().GetWindow(GW_CHILD), nullptr) << "no editor left";
        // A later refresh and idle time touch none of the freed signals.
        EXPECT_TRUE(box->RefreshProperties());
        // Idle work and refresh run after the signals were freed; with the selection emptied they
        // have nothing to visit, and the tree stays null.
        box->IdleUpdate();
        EXPECT_EQ(box->GetMergedTree(), nullptr);
    }
}

TEST_F(PropertyBox, TheDividerStopsBelowTheComboAndItsHeightIsKept) {
    Select({first, second});
    CRect client;
    box->GetClientRect(&client);
    CRect combo;
    box->GetMarkerCombo().GetWindowRect(&combo);
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int hc = combo.Height();
    const int th = metrics.tmHeight;
    // The box's height divides into the divider's position, 6 pixels for the divider, and the
    // description below; the later checks use the same sum.
    EXPECT_EQ(box->GetDivider().GetPosition(), client.Height() - CPropertyToolBox::kDefaultDescriptionHeight - 6);

    // Dragged up to the box's top: it stops at hc + 3 (th + 2); the height below it is kept.
    CRect divider;
    box->GetDivider().GetWindowRect(&divider);
    const CPoint press = divider.CenterPoint();
    // Only 5 pixels below the box's top, far above the smallest position, so the limit and not the
    // mouse decides where the divider ends.
    CPoint top(press.x, 5);
    box->ClientToScreen(&top);
    clock += 1000;
    platform::SimulateMouseMove(press, clock);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, press, clock);
    platform::SimulateMouseMove(top, clock);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, top, clock);
    test::PumpMessages();
    // With a combo 24 high and a font height of 13 this is 24 + 3 * 15 = 69. In a box 600 high the
    // description then gets 600 - 69 - 6 = 525, and the grid reaches from 32 to 67.
    const int smallest = hc + 3 * (th + 2);
    EXPECT_EQ(box->GetDivider().GetPosition(), smallest);
    EXPECT_EQ(box->GetDescriptionHeight(), client.Height() - smallest - 6);
    CRect grid;
    box->GetGrid().GetWindowRect(&grid);
    box->ScreenToClient(&grid);
    EXPECT_EQ(grid, CRect(0, hc + 8, client.Width(), smallest - 2));

    // Saved and read back by another box.
    box->SaveState(L"Probe");
    // The section is the given name with the tool box's own ending. The default of 0 makes a
    // missing entry fail.
    EXPECT_EQ(application.GetProfileInt(L"Probe-Toolbox3002", L"DescriptionHeight", 0),
              static_cast<UINT>(client.Height() - smallest - 6));
    // This box has no window, so loading the height must work without one.
    CPropertyToolBox next;
    EXPECT_EQ(next.GetDescriptionHeight(), CPropertyToolBox::kDefaultDescriptionHeight);
    next.LoadState(L"Probe");
    EXPECT_EQ(next.GetDescriptionHeight(), client.Height() - smallest - 6);
}

TEST_F(PropertyBox, TheDefaultMarkerGoesToEveryDocumentThatChanges) {
    // AddDocTemplate hands the template over to the application. The documents on the stack join
    // its list only through AddDocument below.
    auto* docTemplate =
        new CMultiDocTemplate(IDR_ORVALENTYPE, RUNTIME_CLASS(COrvalenDoc), RUNTIME_CLASS(CFrameWnd), nullptr);
    application.AddDocTemplate(docTemplate);
    COrvalenDoc unchecked;  // made while the box answers 11
    EXPECT_EQ(box->GetDefaultMarkerStyle(), 11);
    EXPECT_EQ(unchecked.GetPluginContext().defaultMarkerStyle, 11);
    COrvalenDoc seven;
    // Already has the style that the check box will bring, which makes it the document where
    // nothing changes.
    seven.SetDefaultMarkerStyle(7);
    doc_test::RecordingView views[2];
    COrvalenDoc* documents[] = {&unchecked, &seven};
    for (int i = 0; i < 2; ++i) {
        // When its last view is removed, MFC closes a document and deletes it if this flag is set,
        // which must not happen to a local object.
        documents[i]->m_bAutoDelete = FALSE;  // on the stack
        docTemplate->AddDocument(documents[i]);
        documents[i]->AddView(&views[i]);
    }
    CButton& check = box->GetDefaultMarkerCheck();
    CMarkerStyleComboBox& combo = box->GetMarkerCombo();
    const auto styles = [&] {
        return std::vector<int>{unchecked.GetPluginContext().defaultMarkerStyle,
                                seven.GetPluginContext().defaultMarkerStyle};
    };
    // Gives the number of hints since the last call and clears them, so each check counts just its
    // own step. It must be called once per step.
    const auto hinted = [&] {
        std::vector<size_t> counts{views[0].hints.size(), views[1].hints.size()};
        views[0].hints.clear();
        views[1].hints.clear();
        return counts;
    };

    CRect rect;
    check.GetWindowRect(&rect);
    // The point lies 6 pixels in from the left at half height, on the box of the check button.
    Click(rect.TopLeft() + CPoint(6, rect.Height() / 2));
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // Checked, the answer is the combo's style; unchecked, it is 11 whatever the combo shows.
    EXPECT_EQ(box->GetDefaultMarkerStyle(), 7);
    EXPECT_EQ(styles(), (std::vector<int>{7, 7}));
    EXPECT_EQ(hinted(), (std::vector<size_t>{1, 0})) << "no hint where the style stays";
    EXPECT_EQ(views[0].hints, std::vector<LPARAM>{});

    combo.SelectStyle(3);
    // Windows sends CBN_SELCHANGE for a choice made by the user, not for one set by code, so the
    // test sends the notice itself.
    box->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFAULT_MARKER_STYLE, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(styles(), (std::vector<int>{3, 3}));
    EXPECT_EQ(hinted(), (std::vector<size_t>{1, 1}));
    COrvalenDoc checked;
    EXPECT_EQ(checked.GetPluginContext().defaultMarkerStyle, 3) << "a new document takes the combo's";

    Click(rect.TopLeft() + CPoint(6, rect.Height() / 2));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    // Both documents go back to 11 although the combo still holds 3, as the saved value below
    // shows.
    EXPECT_EQ(styles(), (std::vector<int>{11, 11}));
    EXPECT_EQ(views[0].hints.size(), 1u);
    EXPECT_EQ(views[0].hints[0], kHintMarkerStyle);

    // Saved to "Settings", and back in another box.
    check.SetCheck(BST_CHECKED);
    // Setting the check by code sends no click, so the saved values must come from the controls'
    // present state. They land in "Settings", whatever name is passed here.
    box->SaveState(L"Probe");
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"DefaultMarkerEnabled", 0), 1u);
    EXPECT_EQ(application.GetProfileInt(L"Settings", L"DefaultMarkerStyle", 0), 3u);
    // The views are destroyed before the documents, being declared after them, so they have to be
    // detached first.
    for (int i = 0; i < 2; ++i)
        documents[i]->RemoveView(&views[i]);
}

TEST_F(PropertyBox, CopyIsOfferedOnlyWithTextToCopy) {
    Select({first, second});
    std::vector<bool> enabled;
    // Takes the place of the menu on screen: it notes whether the item could be chosen and answers
    // with the copy command each time, even when the item was disabled.
    platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest& request) -> UINT {
        EXPECT_EQ(::GetMenuItemCount(request.menu), 1);
        EXPECT_EQ(::GetMenuItemID(request.menu, 0), static_cast<UINT>(ID_PROPERTIES_COPY));
        enabled.push_back((::GetMenuState(request.menu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0);
        return ID_PROPERTIES_COPY;
    });
    // Nothing right-clicked yet: the grid sends its notice, the item is disabled.
    NMHDR header{box->GetGrid().m_hWnd, IDC_PROPERTY_GRID, OCN_CONTEXTMENU};
    // Sent by hand without a click, so the grid has no clicked cell to offer text from; this gives
    // the first false in the list.
    box->SendMessage(WM_NOTIFY, IDC_PROPERTY_GRID, reinterpret_cast<LPARAM>(&header));
    test::PumpMessages();
    // A right click on the width's value copies its text.
    Click(ValueCell(kDisplay, L"Line Width", 30), platform::MouseButton::Right);
    test::PumpMessages();
    ASSERT_EQ(enabled, (std::vector<bool>{false, true}));
    std::wstring copied;
    // Should the clipboard not open, the text stays empty and the last check fails.
    if (::OpenClipboard(nullptr)) {
        if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
            // The system owns the block, so the text is copied out before it is unlocked and the
            // clipboard closed.
            copied = static_cast<const wchar_t*>(::GlobalLock(block));
            ::GlobalUnlock(block);
        }
        ::CloseClipboard();
    }
    EXPECT_EQ(copied, std::wstring(Merged(kDisplay, L"Line Width")->GetText().GetString()));
    // Without this, two empty texts would pass as equal.
    EXPECT_FALSE(copied.empty());
}

TEST_F(PropertyBox, TheGridTakesTheFocusAndEscapeGivesItBack) {
    CEdit owner;
    ASSERT_TRUE(owner.Create(WS_CHILD | WS_VISIBLE, CRect(400, 10, 500, 30), frame, 77));
    const struct {
        const char* what;
        CWnd* owner;
        CWnd* focused;
    } cases[] = {{"to the owner", &owner, &owner}, {"without one, to the main window", nullptr, frame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Selection selection{first};
        ASSERT_TRUE(box->SetSelection(c.owner, selection));
        // The focus is given to the box, not to the grid; the box has to pass it on.
        box->SetFocus();
        test::PumpMessages();
        EXPECT_EQ(CWnd::GetFocus(), &box->GetGrid());
        platform::SimulateKey(VK_ESCAPE, true, L"\x1b", ++clock);
        platform::SimulateKey(VK_ESCAPE, false, L"\x1b", ++clock);
        // Takes each message through the pre-translate handlers from its target window up to the
        // frame, as MFC's own loop does, so that Escape can be handled before it is dispatched.
        test::PumpMessages([this](MSG& msg) { return CWnd::WalkPreTranslateTree(frame->m_hWnd, &msg) != FALSE; });
        EXPECT_EQ(CWnd::GetFocus(), c.focused);
    }
}

TEST_F(PropertyBox, PictureOfTwoSignalsWithTheUndefinedColourAndTheDescription) {
    static_cast<CColorProperty*>(Find(first, kDisplay, kLineColor))->SetColor(kRed);
    static_cast<CColorProperty*>(Find(second, kDisplay, kLineColor))->SetColor(kBlue);
    Select({first, second});
    // Changes only how the check looks in the picture; setting it by code sends no click to the
    // box.
    box->GetDefaultMarkerCheck().SetCheck(BST_CHECKED);
    // The line colour's row selected: its name in bold, its description wrapped below.
    Click(NameCell(kDisplay, kLineColor));
    // The description area shows the selected property, so the pixel checks below mean nothing
    // unless the click picked this row.
    ASSERT_EQ(box->GetGrid().GetSelectedProperty(), Merged(kDisplay, kLineColor));
    // Painted at once with all child windows, so that the picture and the pixels read later show
    // the finished state.
    box->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::PumpMessages();
    views_test::WindowPicture picture(*box, true);
    views_test::SavePicture(picture.memory, "properties-box.png");
    control_test::LookAtIt("ORVALEN_PROPERTIES_BOX_LOOK_MS");

    // The description area: a sunken border (shadow at the top and left,
    // highlight at the bottom and right; all shadow, flat, under a theme)
    // around the button-face fill.
    const CRect area = box->GetDescriptionRect();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GraphEx_IsThemeActive() ? shadow : ::GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(Pixel(area.left + 20, area.top), shadow);
    EXPECT_EQ(Pixel(area.left, area.top + 20), shadow);
    // A rectangle's right and bottom edges lie just outside it, hence the - 1 for its last row and
    // column of pixels.
    EXPECT_EQ(Pixel(area.left + 20, area.bottom - 1), light);
    EXPECT_EQ(Pixel(area.right - 1, area.top + 20), light);
    EXPECT_EQ(Pixel(area.left + 1, area.top + 1), face);
    EXPECT_EQ(Pixel(area.right - 2, area.bottom - 2), face);
    // Ink in the name's line and in at least two lines of the description.
    const auto inkRows = [&](int top, int bottom) {
        // Counts the pixel rows that have at least one dark pixel, stopping at the first in each
        // row. The 4 pixels left out at both sides keep the dark border from counting as ink.
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            bool ink = false;
            for (int x = area.left + 4; x < area.right - 4 && !ink; ++x)
                ink = GraphEx_GetLuminance(Pixel(x, y)) < 100;
            rows += ink;
        }
        return rows;
    };
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int nameTop = area.top + 4;
    EXPECT_GT(inkRows(nameTop, nameTop + metrics.tmHeight), 3);
    const CString description = Merged(kDisplay, kLineColor)->GetDescription();
    EXPECT_FALSE(description.IsEmpty());
    // One line of text can darken no more rows than the font is high: at a height of 13 it gives
    // at most 13, so 14 or more need a second line.
    EXPECT_GT(inkRows(nameTop + metrics.tmHeight, area.bottom - 2), metrics.tmHeight)
        << "the description takes more than one line";
    // The undefined colour's row draws no swatch: its value cell is the grid's window colour.
    const CPoint swatch = ValueCell(kDisplay, kLineColor, 6);
    // ValueCell answers in screen coordinates, while the pixel is read in the grid's own, so the
    // point is converted back.
    CPoint inGrid = swatch;
    ::ScreenToClient(box->GetGrid().m_hWnd, &inGrid);
    EXPECT_EQ(platform::GetWindowPixel(box->GetGrid().m_hWnd, inGrid.x, inGrid.y), ::GetSysColor(COLOR_WINDOW));
    // The marker combo shows a style.
    EXPECT_GE(box->GetMarkerCombo().GetCurSel(), 0);
}

}  // namespace
}  // namespace property_tool_box_test

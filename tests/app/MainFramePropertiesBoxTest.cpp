// The program's Properties box in the main frame: commands reach it before
// the usual routing only while it is visible, a value committed in its grid
// updates the active document's views, and the documents' external updates
// refresh it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CMainFrame.h"
#include "app/RegisteredMessages.h"
#include "controls/CPropertyCtrl.h"
#include "document/COrvalenDoc.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/CNoMenuCmdUI.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/properties/CPropertyToolBox.h"
#include "tools/TraceGenerator.h"

namespace main_frame_properties_box_test {
namespace {

namespace fs = std::filesystem;

// An empty result covers three cases: the clipboard could not be opened, it holds no Unicode text,
// or the text itself is empty.
std::wstring ClipboardText() {
    std::wstring text;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
            // The assignment copies the characters while the block is locked. The block stays the
            // clipboard's property, so it is unlocked here but not freed.
            text = static_cast<const wchar_t*>(::GlobalLock(block));
            ::GlobalUnlock(block);
        }
        ::CloseClipboard();
    }
    return text;
}

// Called before each copy attempt, so that text found afterwards must come from that attempt and
// not from an earlier one.
void EmptyTheClipboard() {
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

class MainFramePropertiesBox : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's final name over the six X's, so the pattern has to be a
        // writable string. Each test gets a folder of its own.
        std::string pattern = (fs::temp_directory_path() / "orvalen-properties-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = platform::Utf8ToWide((folder / "properties.ovtrace").string());
        tools::TraceGeneratorOptions options;
        options.numericSignals = 2;
        options.samplesPerSignal = 100;
        // A fatal failure here skips the test body, but TearDown still runs and removes the
        // folder.
        ASSERT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
    }
    void TearDown() override {
        // The answerer is set outside the fixture and would outlast the test that installed it, so
        // it is cleared here even when a script stops early at a failed assertion.
        platform::SetPopupMenuAnswerer(nullptr);
        fs::remove_all(folder);
    }

    // The script runs with the trace open in the active document window and
    // the Properties box showing its first two signals for the frame.
    int RunWith(const std::function<void(CMainFrame*, CPropertyToolBox*, COrvalenDoc*)>& script) {
        app_test::CScriptedProgram program;
        // The lambda captures by reference, which holds because RunProgram returns before
        // RunWith's locals go away. A failed ASSERT leaves only this lambda, so the caller's
        // script is then not run.
        program.script = [&](CMainFrame* frame) {
            frame->ShowWindow(SW_RESTORE);
            // The cast turns both a failed open and a document of another class into null, so the
            // one assertion below covers both.
            auto* document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
            ASSERT_NE(document, nullptr);
            test::PumpMessages();
            auto* box = dynamic_cast<CPropertyToolBox*>(frame->GetBox(kPropertiesToolBox));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(dynamic_cast<IPropertyToolBox*>(GetToolBox(kPropertiesToolBox)), box);
            frame->ShowControlBar(box, TRUE, FALSE);
            frame->RecalcLayout();
            // No pane has the focus, so none hands the box its own selection.
            box->GetGrid().SetFocus();
            // Taking begin() + 2 needs at least two signals, which is why SetUp asks the generator
            // for two numeric ones.
            IPropertyToolBox::Selection selection(document->GetSignals().begin(), document->GetSignals().begin() + 2);
            // The frame is passed as the selection's owner; the external update test later checks
            // that it still is.
            ASSERT_TRUE(box->SetSelection(frame, selection));
            test::PumpMessages();
            script(frame, box, document);
        };
        return app_test::RunProgram();
    }

    fs::path folder;
    std::wstring path;
};

TEST_F(MainFramePropertiesBox, CommandsReachTheBoxFirstOnlyWhileItIsVisible) {
    EXPECT_EQ(RunWith([](CMainFrame* frame, CPropertyToolBox* box, COrvalenDoc*) {
                  // A right click on a value gives the grid its copy text; the pop-up is left.
                  platform::SetPopupMenuAnswerer([](const platform::PopupMenuRequest&) -> UINT { return 0; });
                  // One and a half row heights down is the middle of the second row: with rows 20
                  // high, y is 30, between 20 and 40.
                  CPoint at(box->GetGrid().GetValueColumnOffset() + 20, box->GetGrid().GetRowHeight() * 3 / 2);
                  box->GetGrid().ClientToScreen(&at);
                  platform::SimulateMouseMove(at, 500000);
                  platform::SimulateMouseButton(platform::MouseButton::Right, true, at, 500000);
                  platform::SimulateMouseButton(platform::MouseButton::Right, false, at, 500000);
                  test::PumpMessages();
                  const CString text = box->GetGrid().GetCopyText();
                  ASSERT_FALSE(text.IsEmpty());
                  // Neither empty nor the marker: an empty text would equal an emptied clipboard,
                  // and the comparison after the copy would prove nothing.
                  ASSERT_NE(text, CString(GetNoTextMarker()));

                  EmptyTheClipboard();
                  CNoMenuCmdUI visible(frame);
                  EXPECT_TRUE(visible.ExecuteIfEnabled(ID_PROPERTIES_COPY));
                  test::PumpMessages();
                  EXPECT_EQ(ClipboardText(), std::wstring(text.GetString()));

                  EmptyTheClipboard();
                  frame->ShowControlBar(box, FALSE, FALSE);
                  test::PumpMessages();
                  CNoMenuCmdUI hidden(frame);
                  EXPECT_FALSE(hidden.ExecuteIfEnabled(ID_PROPERTIES_COPY));
                  // The same command sent as a plain message must not reach the hidden box either;
                  // the clipboard staying empty shows it.
                  frame->SendMessage(WM_COMMAND, ID_PROPERTIES_COPY, 0);
                  test::PumpMessages();
                  EXPECT_EQ(ClipboardText(), L"");
              }),
              0);
}

TEST_F(MainFramePropertiesBox, ACommitInTheGridUpdatesTheActiveDocumentsViews) {
    EXPECT_EQ(RunWith([](CMainFrame*, CPropertyToolBox* box, COrvalenDoc* document) {
                  doc_test::RecordingView view;
                  document->AddView(&view);
                  // What the grid tells the box when an edit commits.
                  SendControlNotify(box->m_hWnd, box->GetGrid().m_hWnd, IDC_PROPERTY_GRID, OCN_VALUECHANGED);
                  // The view lives on the stack, so it has to leave the document's list before the
                  // lambda returns.
                  document->RemoveView(&view);
                  // The box's road (hint 3 for each signal), then the frame's update of all views.
                  EXPECT_EQ(view.hints, (std::vector<LPARAM>{kHintSignalDisplay, kHintSignalDisplay, kHintAll}));
              }),
              0);
}

TEST_F(MainFramePropertiesBox, ExternalUpdatesRefreshTheVisibleBox) {
    EXPECT_EQ(RunWith([](CMainFrame* frame, CPropertyToolBox* box, COrvalenDoc* document) {
                  const UINT message = GetExternalUpdateAllViewsMessage();
                  // Only two of the four hints rebuild the visible box, and those same two must do
                  // nothing while it is hidden.
                  const struct {
                      LPARAM hint;
                      bool visible;
                      bool refreshed;
                  } cases[] = {{kHintAll, true, true},       {kHintExternal, true, true},
                               {kHintSignalDisplay, true, false}, {kHintFlags, true, false},
                               {kHintAll, false, false},     {kHintExternal, false, false}};
                  for (const auto& c : cases) {
                      SCOPED_TRACE(testing::Message() << "hint " << c.hint << (c.visible ? "" : " hidden"));
                      frame->ShowControlBar(box, c.visible ? TRUE : FALSE, FALSE);
                      test::PumpMessages();
                      box->GetGrid().SetFocus();
                      // Taken after the box is shown or hidden, so a rebuild caused by that step
                      // is not counted. The pointer is only compared, never followed, as the old
                      // tree may be gone by then.
                      CPropertyTree* before = box->GetMergedTree();
                      // SendMessage returns once the frame has handled the update, so the tree can
                      // be compared without pumping messages.
                      frame->SendMessage(message, reinterpret_cast<WPARAM>(document), c.hint);
                      EXPECT_EQ(box->GetMergedTree() != before, c.refreshed);
                      EXPECT_EQ(box->GetSelectionOwner(), frame);
                      // A refresh may replace the tree but has to keep the owner and both selected
                      // signals.
                      EXPECT_EQ(box->GetSelection().size(), 2u);
                  }
              }),
              0);
}

}  // namespace
}  // namespace main_frame_properties_box_test

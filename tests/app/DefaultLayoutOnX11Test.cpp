// The program on a real X display with its window manager, at the
// resolution CTest gives it (app.DefaultLayoutOnX11 at 96 dots per inch,
// app.HighDpiOnX11 at 144): the first start's layout in the maximised window
// and Reset Defaults there hold the boxes' texts in the font of that
// resolution, the Properties box shows values beside its names, the sample
// bar's columns hold the numbers in view, and the Video and Measure boxes
// float at sizes that hold theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/FlagList.h"
#include "document/Signal.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/Renderer.h"
#include "platform/user/messagebox.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/app/DefaultLayoutChecks.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/app/WindowRects.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/properties/CPropertyToolBox.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/ValueTexts.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/SampleBarPanel.h"

namespace default_layout_on_x11_test {
namespace {

namespace fs = std::filesystem;

using app_test::WindowOf;

class DefaultLayoutOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("ORVALEN_TEST_DPI") == nullptr)
            GTEST_SKIP() << "runs on an X display (CTest's app.DefaultLayoutOnX11 and app.HighDpiOnX11)";
        std::string pattern = (fs::temp_directory_path() / "orvalen-layout-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        platform::SetProcessMessageBoxAnswerer(
            [](const platform::MessageBoxRequest& request) { return request.dialog ? IDCANCEL : IDOK; });
        tools::TraceGeneratorOptions options;
        options.sources = 1;
        options.numericSignals = 6;
        options.samplesPerSignal = 2000;
        options.demo = true;
        m_path = platform::Utf8ToWide((m_folder / "demo.ovtrace").string());
        ASSERT_EQ(tools::GenerateTrace(m_path, options), DM::StorageResult::Ok);
    }
    void TearDown() override {
        platform::SetProcessMessageBoxAnswerer({});
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }

    // Messages, then the idle time's updates and layout.
    static void Settle(CMainFrame* frame) {
        test::PumpMessages();
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        AfxGetApp()->OnIdle(0);
        test::PumpMessages();
    }
    static std::vector<CRect> BoxWindows(CMainFrame* frame) {
        std::vector<CRect> rects;
        for (int id : {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
            rects.push_back(WindowOf(*frame->GetBox(id)));
        return rects;
    }

    // The Properties box, showing a signal, keeps eight average characters of
    // the interface font for the values beside the names.
    static void ExpectPropertyValuesShown(CMainFrame* frame, doc::Signal* signal) {
        auto* properties = dynamic_cast<CPropertyToolBox*>(frame->GetBox(kPropertiesToolBox));
        ASSERT_NE(properties, nullptr);
        IPropertyToolBox::Selection selection{signal};
        ASSERT_TRUE(properties->SetSelection(nullptr, selection));
        test::PumpMessages();
        CRect grid;
        properties->GetGrid().GetClientRect(&grid);
        TEXTMETRICW metrics{};
        GraphEx_GetUIFontMetrics(&metrics);
        EXPECT_GE(grid.right - properties->GetGrid().GetValueColumnOffset(), 8 * metrics.tmAveCharWidth)
            << "the Properties box's values";
    }

    // Every column of the sample bar holds the values of the first two
    // signals, which are in view: at the cursors and the last ones.
    static void ExpectSampleBarHoldsTheNumbersInView(vis::graph::GraphContext& context) {
        common::renderer::Renderer* renderer = context.sampleBar->CreateRenderer();
        ASSERT_NE(renderer, nullptr);
        common::renderer::Font* bold = renderer->GetStockFont(common::renderer::StockFont::Bold);
        const doc::FlagList& flags = context.document->GetFlagList();
        const int column = context.sampleBar->GetRect().Width() / 3;  // R, B, last
        int checked = 0;
        for (doc::Signal* signal : context.document->GetSignals()) {
            if (checked == 2)
                break;
            if (!signal->IsVisible() || !vis::ShowsNumbers(*signal))
                continue;
            ++checked;
            std::vector<std::wstring> texts(3);
            signal->GetSampleAtTime(flags.GetCursor(doc::Cursor::Red)->GetTime(), nullptr, nullptr, &texts[0],
                                    nullptr, nullptr);
            signal->GetSampleAtTime(flags.GetCursor(doc::Cursor::Blue)->GetTime(), nullptr, nullptr, &texts[1],
                                    nullptr, nullptr);
            signal->GetSampleAtIndex(signal->GetLastValueSample(), nullptr, &texts[2], nullptr, nullptr);
            for (const std::wstring& text : texts) {
                // The column less its line and the row's insets of 2 and 4 pixels.
                EXPECT_LE(renderer->GetTextExtentI(text.c_str(), bold).width + 6, column - 2)
                    << platform::WideToUtf8(signal->GetName()) << " " << platform::WideToUtf8(text);
            }
        }
        context.sampleBar->ReleaseRenderer(renderer);
        EXPECT_EQ(checked, 2);
    }

    fs::path m_folder;
    std::wstring m_path;
};

TEST_F(DefaultLayoutOnX11, TheFirstStartAndResetDefaultsInTheMaximisedWindowHoldTheTexts) {
    app_test::CScriptedProgram app;
    app.script = [&](CMainFrame* frame) {
        // The first start laid the boxes out for the restored window.
        const CSize restored = WindowOf(*frame).Size();
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        Settle(frame);
        ASSERT_TRUE(frame->IsZoomed());
        ASSERT_GT(WindowOf(*frame).Width(), restored.cx);
        ASSERT_NE(AfxGetApp()->OpenDocumentFile(m_path.c_str()), nullptr);
        Settle(frame);
        auto* document = dynamic_cast<COrvalenDoc*>(GetActiveOrvalenDoc());
        ASSERT_NE(document, nullptr);
        COrvalenView* view = GetActiveOrvalenView();
        ASSERT_NE(view, nullptr);
        vis::graph::GraphContext& context = view->GetGraph()->GetContext();

        // Both cursors, and the first signal current: the Measure box shows
        // times, sample indices and the sample rate.
        const std::int64_t start = document->GetStartTime(), span = document->GetEndTime() - start;
        document->GetFlagList().PlaceCursor(doc::Cursor::Red, start + span / 4);
        document->GetFlagList().PlaceCursor(doc::Cursor::Blue, start + span / 2);
        doc::Signal* first = document->GetSignals().front();
        document->SetCurrentSignal(first, nullptr);
        document->UpdateAllViews(nullptr, kHintFlags, nullptr);
        NotifyToolBoxes(kFlagsToolBox, nullptr, false);
        Settle(frame);

        app_test::ExpectDefaultLayoutHoldsItsTexts(frame);
        ExpectPropertyValuesShown(frame, first);
        ExpectSampleBarHoldsTheNumbersInView(context);
        const std::vector<CRect> firstStart = BoxWindows(frame);

        frame->SendMessage(WM_COMMAND, ID_VIEW_RESET_TOOLBOXES);
        Settle(frame);
        EXPECT_EQ(BoxWindows(frame), firstStart) << "Reset Defaults gives the first start's layout";
        app_test::ExpectDefaultLayoutHoldsItsTexts(frame);
        ExpectPropertyValuesShown(frame, first);
        ExpectSampleBarHoldsTheNumbersInView(context);

        // Floated as a double click on the caption floats them: at their
        // default floating sizes, which hold their texts.
        for (int id : {kVideoToolBox, kMeasureToolBox}) {
            frame->GetBox(id)->m_pDockContext->ToggleDocking();
            Settle(frame);
            ASSERT_TRUE(frame->GetBox(id)->IsFloating()) << id;
        }
        app_test::ExpectVideoListWhole(frame);
        auto* measure = dynamic_cast<CMeasureToolBox*>(frame->GetBox(kMeasureToolBox));
        ASSERT_NE(measure, nullptr);
        CRect client;
        measure->GetClientRect(&client);
        const CSize sections = measure->ClientSizeShowing(CMeasureToolBox::kSectionsShownByDefault);
        EXPECT_GE(client.Width(), sections.cx) << "the floating Measure box's times";
        EXPECT_GE(client.Height(), sections.cy) << "the floating Measure box's Time and Samples sections";
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace default_layout_on_x11_test

// The program on a display of more than 96 dots per inch (x11_session --dpi,
// CTest's app.HighDpiOnX11): it hears the display's resolution, and what
// holds its texts at 96 dots per inch holds them in the larger font too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Document.h"
#include "foundation/renderer/GraphEx.h"
#include "foundation/renderer/Renderer.h"
#include "platform/user/messagebox.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ProgramSettings.h"
#include "services/app/ToolBoxAccess.h"
#include "tests/app/DefaultLayoutChecks.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/ToolBoxLists.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/graph/CVisGraphNg.h"
#include "views/graph/GraphContext.h"
#include "views/graph/GraphPanel.h"
#include "views/graph/SampleBarPanel.h"

namespace high_dpi_program_test {
namespace {

namespace fs = std::filesystem;

// The first child of that window class under the window, at any depth.
HWND FindChildOfClass(HWND parent, const wchar_t* className) {
    // The search goes depth first: a child's whole subtree is looked through before its next
    // sibling, so a deep match under the first child wins over the second child itself. A window
    // without children gives null.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == className)
            return child;
        if (HWND found = FindChildOfClass(child, className))
            return found;
    }
    return nullptr;
}

// Measures in pixels on the screen's device context. The previous font is selected again before
// the context is released, so the caller's font is not left in it.
int TextWidth(HFONT font, const CString& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

class HighDpiProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dpi = std::getenv("ORVALEN_TEST_DPI");
        // The skip returns from SetUp before a folder is made. TearDown runs all the same and
        // finds m_folder empty, which is why it asks.
        if (dpi == nullptr)
            GTEST_SKIP() << "runs on a display of more dots per inch (CTest's app.HighDpiOnX11)";
        m_dpi = std::atoi(dpi);
        // mkdtemp replaces the six X characters in the string itself, so the pattern has to be a
        // changeable string of its own.
        std::string pattern = (fs::temp_directory_path() / "orvalen-dpi-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        // Nobody is there to press a button, so message boxes are answered at once: a request
        // marked as dialog with Cancel, the others with OK.
        platform::SetProcessMessageBoxAnswerer(
            [](const platform::MessageBoxRequest& request) { return request.dialog ? IDCANCEL : IDOK; });
    }
    void TearDown() override {
        platform::SetProcessMessageBoxAnswerer({});
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }

    int m_dpi = 0;
    fs::path m_folder;
};

TEST_F(HighDpiProgram, TheDisplaysResolutionIsHeardAndTheTextsStayWhole) {
    tools::TraceGeneratorOptions options;
    options.sources = 1;
    options.numericSignals = 6;
    options.samplesPerSignal = 2000;
    options.demo = true;
    const std::wstring path = platform::Utf8ToWide((m_folder / "demo.ovtrace").string());
    ASSERT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);

    app_test::CScriptedProgram app;
    // The script is just stored here and runs inside RunProgram at the end of the test, while the
    // locals it captures by reference still exist. An ASSERT in it leaves the script alone, not
    // the test.
    app.script = [&](CMainFrame* frame) {
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), m_dpi);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(app::ProgramSettings::Instance()->GetMiscSettings().largeIcons, 1) << "large icons by default";

        frame->ShowWindow(SW_SHOWMAXIMIZED);
        // Lets the maximised size reach the child windows before the document is opened and
        // measured.
        test::PumpMessages();
        ASSERT_NE(AfxGetApp()->OpenDocumentFile(path.c_str()), nullptr);
        test::PumpMessages();
        COrvalenView* view = GetActiveOrvalenView();
        ASSERT_NE(view, nullptr);
        vis::graph::GraphContext& context = view->GetGraph()->GetContext();

        // A name that its header holds at 96 dots per inch it holds here.
        common::renderer::Renderer* renderer = context.sampleBar->CreateRenderer();
        ASSERT_NE(renderer, nullptr);
        const vis::graph::GraphMetrics& metrics = context.metrics;
        // The room that a header needs beside the name itself, in the metrics of the graph that is
        // shown.
        const int insets = metrics.leftMargin + metrics.textInset + metrics.textInsetRight;
        const int headerColumn = context.headerColumn->GetPreferredSize(vis::layout::kHorizontal);
        // Counts the names that were really compared, so a trace whose names are all passed over
        // cannot let the test succeed.
        int checked = 0;
        for (doc::Signal* signal : context.document->GetSignals()) {
            const int name = renderer
                                 ->GetTextExtentI(signal->GetName().c_str(),
                                                  renderer->GetStockFont(common::renderer::StockFont::Bold))
                                 .width;
            // Scales the name's width back to 96 dots per inch and compares it with the header
            // width of freshly made metrics. At 144 dots a name 150 pixels wide counts as 100. A
            // name too wide even there was never held whole, so nothing is asked of it here.
            if (MulDiv(name, 96, m_dpi) + insets > vis::graph::GraphMetrics{}.headerWidth)
                continue;
            ++checked;
            EXPECT_LE(name + insets, headerColumn) << platform::WideToUtf8(signal->GetName());
        }
        context.sampleBar->ReleaseRenderer(renderer);
        EXPECT_GT(checked, 0);

        // The Flags box's headings are whole.
        HWND flags = FindChildOfClass(GetToolBox(kFlagsToolBox)->GetSafeHwnd(), L"SysListView32");
        ASSERT_NE(flags, nullptr);
        const auto listFont = reinterpret_cast<HFONT>(SendMessageW(flags, WM_GETFONT, 0, 0));
        CString headings;
        headings.LoadString(IDS_FLAG_LIST_COLUMNS);
        int column = 0;
        // The headings are one text with commas between them. The condition is <= so that the
        // piece after the last comma is visited as well: "A,B" has length 3, start takes 0 and 2,
        // and then 4 ends the loop.
        for (int start = 0; start <= headings.GetLength(); ++column) {
            int end = headings.Find(L',', start);
            if (end < 0)
                end = headings.GetLength();
            CString heading = headings.Mid(start, end - start);
            heading.Trim();
            start = end + 1;
            // An empty heading is not measured, but continue still runs ++column, so the later
            // headings keep the index of their own column.
            if (heading.IsEmpty())
                continue;
            const int width = static_cast<int>(SendMessageW(flags, LVM_GETCOLUMNWIDTH, column, 0));
            EXPECT_GE(width, TextWidth(listFont, heading) + kHeadingMargins) << platform::WideToUtf8(heading.GetString());
        }

        // The Video box's list shows "no video signals" whole.
        HWND combo = FindChildOfClass(GetToolBox(kVideoToolBox)->GetSafeHwnd(), L"ComboBox");
        ASSERT_NE(combo, nullptr);
        RECT rect{};
        GetWindowRect(combo, &rect);
        CString none;
        none.LoadString(IDS_VIDEO_NO_SIGNALS);
        const auto uiFont = static_cast<HFONT>(GraphEx_GetUIFont()->GetSafeHandle());
        // The drop-down button is taken to be as wide as the box is high, with 8 pixels more as a
        // margin. A text of 150 pixels in a box 24 high needs a width of 182.
        EXPECT_GE(rect.right - rect.left, TextWidth(uiFont, none) + (rect.bottom - rect.top) + 8);

        // The default layout, made for the restored frame, holds the boxes'
        // texts in the maximised one, and the sample bar leaves the curves
        // at least as much room as it takes.
        app_test::ExpectDefaultLayoutHoldsItsTexts(frame);
        EXPECT_LE(context.sampleBar->GetRect().Width(), context.graph->GetRect().Width());
    };
    // The program runs from here until the script is done, and its exit code shows that it also
    // closed in order.
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace high_dpi_program_test

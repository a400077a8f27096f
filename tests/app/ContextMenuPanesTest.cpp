// A right-click makes its signal the current one before its context menu
// opens: while the menu is open, every pane (the table, the Signals box,
// the Properties box, the Measure box) already shows what it shows once the
// menu has closed, not the signal selected before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "platform/user/popupmenu.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "tests/app/ScriptedProgram.h"
#include "tests/support/PumpMessages.h"
#include "toolboxes/signals/CSignalToolBox.h"
#include "tools/TraceGenerator.h"
#include "views/COrvalenView.h"
#include "views/CVisTable.h"

namespace context_menu_panes_test {
namespace {

namespace fs = std::filesystem;

constexpr int kTablePane = 1;
constexpr int kFirstSelected = 1;  // the signal whose header is clicked first
// The Measure box names the current signal only once a cursor measures it:
// here it shows no signal, before or after, and must not change while the
// menu is open either.
constexpr std::size_t kMeasurePane = 3;
// What the panes show, pane by pane: the pictures of each pane's visible
// windows as PNG files' bytes, written in `folder`.
using Picture = std::vector<std::string>;

Picture ShownBy(const std::vector<HWND>& panes, const fs::path& folder) {
    Picture picture;
    const fs::path file = folder / "window.png";
    for (HWND pane : panes) {
        std::string& shown = picture.emplace_back();
        std::vector<HWND> windows{pane};
        ::EnumChildWindows(
            pane,
            [](HWND child, LPARAM list) {
                if (::IsWindowVisible(child))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            EXPECT_TRUE(platform::SaveWindowPicture(window, platform::Utf8ToWide(file.string())));
            std::ifstream in(file, std::ios::binary);
            shown.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return picture;
}

// The middle of the stretch of the table's client x where ColumnFromX names
// the signal, at client height y; nullopt where it is not shown.
std::optional<CPoint> InColumn(CVisTable& table, int signal, int y) {
    CRect client;
    table.GetClientRect(&client);
    int first = -1, last = -1;
    for (int x = 0; x < client.right; ++x)
        if (table.ColumnFromX(x) == signal) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return std::nullopt;
    return CPoint((first + last) / 2, y);
}

struct Program {
    CMainFrame* frame = nullptr;
    COrvalenDoc* document = nullptr;
    CVisTable* table = nullptr;
    CSignalToolBox* signals = nullptr;
};

// Where a right-click makes `signal` current, in the window that takes it.
struct Place {
    CWnd* window = nullptr;
    CPoint client;
};

struct Case {
    const char* name;
    int signal;
    std::function<std::optional<Place>(const Program&, int signal)> where;
};

std::optional<Place> OnTheHeader(const Program& p, int signal) {
    const std::optional<CPoint> at = InColumn(*p.table, signal, 5 + p.table->GetHeaderHeight() / 2);
    return at ? std::optional<Place>(Place{p.table, *at}) : std::nullopt;
}

std::optional<Place> OnACell(const Program& p, int signal) {
    const int secondRow = 5 + p.table->GetHeaderHeight() + p.table->GetRowHeight() * 3 / 2;
    const std::optional<CPoint> at = InColumn(*p.table, signal, secondRow);
    return at ? std::optional<Place>(Place{p.table, *at}) : std::nullopt;
}

std::optional<Place> OnASignalsRow(const Program& p, int signal) {
    CSignalListCtrl& list = p.signals->GetList();
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetSignalAt(row) == p.document->GetSignals()[static_cast<std::size_t>(signal)]) {
            CRect rect;
            list.GetItemRect(row, &rect, LVIR_BOUNDS);
            return Place{&list, CPoint(rect.left + rect.Width() / 2, rect.CenterPoint().y)};
        }
    return std::nullopt;
}

class ContextMenuPanes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvalen-menu-panes-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = platform::Utf8ToWide((folder / "panes.ovtrace").string());
        tools::TraceGeneratorOptions options;
        options.numericSignals = 4;
        options.samplesPerSignal = 100;
        ASSERT_EQ(tools::GenerateTrace(path, options), DM::StorageResult::Ok);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::wstring path;
};

TEST_F(ContextMenuPanes, WhileTheMenuIsOpenEveryPaneShowsTheClickedSignal) {
    const Case cases[] = {
        {"the table's header", 2, OnTheHeader},
        {"a cell of another column", 0, OnACell},
        {"another row of the Signals box", 3, OnASignalsRow},
    };
    app_test::CScriptedProgram scripted;
    scripted.script = [&](CMainFrame* frame) {
        // Room for the boxes in one row below the document, as on a desktop's
        // screen (the windows lie beyond the test's small screen, drawn all the same).
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(0, 0, 1600, 1000);
        Program program;
        program.frame = frame;
        program.document = dynamic_cast<COrvalenDoc*>(AfxGetApp()->OpenDocumentFile(path.c_str()));
        ASSERT_NE(program.document, nullptr);
        auto* view = dynamic_cast<COrvalenView*>(frame->MDIGetActive()->GetActiveView());
        ASSERT_NE(view, nullptr);
        program.table = dynamic_cast<CVisTable*>(view->SelectPane(kTablePane));
        ASSERT_NE(program.table, nullptr);
        program.signals = dynamic_cast<CSignalToolBox*>(frame->GetBox(kSignalsToolBox));
        ASSERT_NE(program.signals, nullptr);
        std::vector<HWND> panes{program.table->m_hWnd};
        for (int id : {kSignalsToolBox, kPropertiesToolBox, kMeasureToolBox}) {
            CToolBox* box = frame->GetBox(id);
            ASSERT_NE(box, nullptr);
            frame->ShowControlBar(box, TRUE, FALSE);
            panes.push_back(box->m_hWnd);
        }
        frame->RecalcLayout();
        test::PumpMessages();
        DWORD clock = ::GetTickCount();
        const auto click = [&](platform::MouseButton button, const Place& place) {
            CPoint client = place.client;
            place.window->ClientToScreen(&client);
            const POINT at{client.x, client.y};
            platform::SimulateMouseMove(at, clock += 500);
            platform::SimulateMouseButton(button, true, at, clock += 500);
            platform::SimulateMouseButton(button, false, at, clock += 50);
            test::PumpMessages();
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::optional<Place> first = OnTheHeader(program, kFirstSelected);
            ASSERT_TRUE(first.has_value());
            click(platform::MouseButton::Left, *first);
            ASSERT_EQ(program.document->GetCurrentIndex(), kFirstSelected);
            const Picture before = ShownBy(panes, folder);

            const std::optional<Place> place = c.where(program, c.signal);
            ASSERT_TRUE(place.has_value());
            Picture whileOpen;
            int current = -1;
            platform::SetPopupMenuAnswerer([&](const platform::PopupMenuRequest&) {
                current = program.document->GetCurrentIndex();
                whileOpen = ShownBy(panes, folder);
                return 0u;
            });
            click(platform::MouseButton::Right, *place);
            platform::SetPopupMenuAnswerer({});
            ASSERT_EQ(current, c.signal) << "the menu opened with the clicked signal current";
            const Picture after = ShownBy(panes, folder);
            ASSERT_EQ(whileOpen.size(), panes.size());
            for (std::size_t i = 0; i < panes.size(); ++i) {
                SCOPED_TRACE(i);
                if (i != kMeasurePane)
                    EXPECT_NE(before[i], after[i]) << "the pane shows the new signal";
                EXPECT_TRUE(whileOpen[i] == after[i]) << "and showed it while the menu was open";
            }
        }
    };
    EXPECT_EQ(app_test::RunProgram(), 0);
}

}  // namespace
}  // namespace context_menu_panes_test

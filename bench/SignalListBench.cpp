// The Signals box's list rebuilt for a document of 20,000 signals in 200
// groups with a filter text, against the bare list view filled with the same
// rows; both in a window off screen, timed in each iteration. Warm: the list
// already shows the document (the search edit rebuilds at every keystroke).
// Cold: the list shows nothing before (the document is switched to, and shows
// the tree it kept), and the bare list is empty before it is filled. First:
// the same without a kept tree (the document's first showing). One changed:
// warm, with one signal changed before each rebuild.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>


#include "bench/StorageBenchFiles.h"
#include "bench/WindowBenchmarks.h"
#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/DataTypeViewSettings.h"
#include "datatypes/PluginContext.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "platform/afxwin/afxwin.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tools/TraceFileWriter.h"
#include "toolboxes/signals/CSignalListCtrl.h"
#include "toolboxes/signals/SignalListCtrlContext.h"
#include "tests/support/TestPlugins.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSignals = 20000;
constexpr int kGroups = 200;
constexpr std::uint32_t kInt32Type = 9;
constexpr wchar_t kFilter[] = L"ignal";  // in the middle of every name

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::wstring Numbered(const wchar_t* prefix, int number) {
    std::wstring digits = std::to_wstring(number);
    return prefix + std::wstring(5 - digits.size(), L'0') + digits;
}

const std::wstring& TracePath() {
    static const std::wstring path = [] {
        const std::filesystem::path file = bench::DataFolder() / "signal-list.ovtrace";
        tools::TraceFileWriter writer;
        if (writer.Create(file.wstring()) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot create " + file.string());
        writer.AddSource(0, L"Bus");
        for (int i = 0; i < kSignals; ++i)
            writer.AddSignal(0, static_cast<std::uint16_t>(i), Numbered(L"Signal ", i), kInt32Type, 4);
        if (writer.Close() != DM::StorageResult::Ok)
            throw std::runtime_error("cannot write " + file.string());
        return file.wstring();
    }();
    return path;
}

// The document with its signals grouped round-robin, and the list and the
// bare list view side by side.
struct Fixture {
    Fixture() {
        static const int registered = test::UseNumericPlugins();
        (void)registered;
        context.UseViewSettings(settings);
        if (trace.Open(TracePath().c_str(), false, true) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot open the trace");
        for (int i = 0; i < kSignals; ++i) {
            DM::Signal* storage = trace->GetSource(0)->GetSignal(static_cast<std::uint32_t>(i));
            storage->SetSymbol(Numbered(L"sym", i).c_str());
            storage->SetGroup(Numbered(L"Group ", i % kGroups).c_str());
            signals.push_back(std::make_unique<CGuiSignal>(storage, nullptr, nullptr, &context));
            document.GetSignals().push_back(signals.back().get());
        }
        document.GetSignalListSettings() = SignalListCtrlSettings(false, true);
        parent.CreateEx(0, nullptr, L"Signals", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr);
        list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 600), &parent,
                      3300);
        list.SetOptions(CSignalListCtrl::kOptionEyes | CSignalListCtrl::kOptionTreeMemory);
        bare.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 400, 600), &parent, 3301);
        bare.InsertColumn(0, L"", LVCFMT_LEFT, 180);
        bare.InsertColumn(1, L"", LVCFMT_LEFT, 180);
        // The rows the list shows, for the baseline.
        list.SetDocument(&document, nullptr, 2, kFilter);
        for (int row = 0; row < list.GetItemCount(); ++row)
            rows.push_back({reinterpret_cast<LPARAM>(list.GetItemAt(row)), list.GetItemAt(row)->IsSignal() ? 0 : 2});
    }
    ~Fixture() {
        list.SetDocument(nullptr, nullptr, 2, nullptr);
        parent.DestroyWindow();
        document.SetSignalListTree(nullptr);
        document.GetSignals().clear();  // owned here
    }

    // The baseline: what any list of these rows does at least.
    void FillBare() {
        bare.SetRedraw(FALSE);
        bare.DeleteAllItems();
        for (std::size_t i = 0; i < rows.size(); ++i)
            bare.InsertItem(LVIF_PARAM | LVIF_IMAGE, static_cast<int>(i), nullptr, 0, 0, rows[i].image, rows[i].data);
        bare.SetRedraw(TRUE);
    }

    struct Row {
        LPARAM data;
        int image;
    };
    DataTypeViewSettings settings;
    PluginContext context;
    DM::TraceHandle trace;
    std::vector<std::unique_ptr<CGuiSignal>> signals;
    COrvalenDoc document;
    CWnd parent;
    CSignalListCtrl list;
    CListCtrl bare;
    std::vector<Row> rows;
};

// What the list met before each timed call, outside the timing.
enum class Before {
    kShown,       // it shows the document (a keystroke in the search edit)
    kLeft,        // it left the document, which kept its tree (switching back)
    kNeverShown,  // the document kept no tree (its first showing)
    kOneChanged,  // it shows the document, one signal's texts read again since
};

void RunSetDocument(benchmark::State& state, Before before) {
    Fixture fixture;
    const std::size_t expected = fixture.rows.size();
    double listTime = 0, bareTime = 0;
    bool listFirst = true;
    std::size_t changed = 0;
    for (auto _ : state) {
        if (before == Before::kLeft || before == Before::kNeverShown) {
            // Leaving the document stores its tree.
            fixture.list.SetDocument(nullptr, nullptr, 2, nullptr);
            if (before == Before::kNeverShown)
                fixture.document.SetSignalListTree(nullptr);
            fixture.bare.DeleteAllItems();
        } else if (before == Before::kOneChanged) {
            fixture.signals[changed++ * 7919 % fixture.signals.size()]->RefreshTexts();
        }
        double rebuild = 0, baseline = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == listFirst)
                fixture.list.SetDocument(&fixture.document, nullptr, 2, kFilter);
            else
                fixture.FillBare();
            ((turn == 0) == listFirst ? rebuild : baseline) = Seconds(Clock::now() - start);
        }
        listFirst = !listFirst;
        state.SetIterationTime(rebuild);
        listTime += rebuild;
        bareTime += baseline;
        if (static_cast<std::size_t>(fixture.list.GetItemCount()) != expected ||
            static_cast<std::size_t>(fixture.bare.GetItemCount()) != expected)
            state.SkipWithError("rows missing");
    }
    state.counters["rows"] = static_cast<double>(expected);
    state.counters["baseline_ms"] = bareTime * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = listTime / bareTime;
}

void BM_SignalListSetDocumentWarm(benchmark::State& state) { RunSetDocument(state, Before::kShown); }
void BM_SignalListSetDocumentCold(benchmark::State& state) { RunSetDocument(state, Before::kLeft); }
void BM_SignalListSetDocumentFirst(benchmark::State& state) { RunSetDocument(state, Before::kNeverShown); }
void BM_SignalListSetDocumentOneChanged(benchmark::State& state) { RunSetDocument(state, Before::kOneChanged); }
BENCHMARK(BM_SignalListSetDocumentWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SignalListSetDocumentCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SignalListSetDocumentFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SignalListSetDocumentOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::RunWindowBenchmarks(argc, argv); }

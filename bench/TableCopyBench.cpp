// The table's whole-table copy ("Selected Columns" with every signal
// selected, the header and the time column on) over a trace of four signals
// of 100,000 samples each, 1 ms apart on common stamps: a DINT, a DOUBLE, a
// CHAR cycling through every byte (control codes, a double quote and bytes
// from 0x80 escaped) and a STR8 of short texts, one in four holding a tab and
// double quotes, so that its fields are quoted. 100,000 lines of about 60
// characters.
//
// Measured: CVisTable::BuildCopyText from the document's start to its end,
// against the floor in the same run: the same rows built in the same chunks
// of 1,000 and every cell's text appended with a tab, without the time
// column, the columns' order or any quoting (the samples read and their
// texts made as the copy makes them). Both in wall time and in the thread's
// CPU time per copy, their ratios, and the characters of each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "bench/StorageBenchFiles.h"
#include "bench/WindowBenchmarks.h"
#include "document/COrvalenDoc.h"
#include "platform/afxwin/afxwin.h"
#include "platform/user/messagebox.h"
#include "storage/trace/Signal.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceFileWriter.h"
#include "views/COrvalenView.h"
#include "views/CVisTable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSamples = 100'000;
constexpr std::int64_t kBlockSamples = 8192;
constexpr std::int64_t kPeriod = 1'000'000;  // ns
constexpr std::int64_t kFirstTime = 1'704'067'200'000'000'000;
constexpr std::uint32_t kDintType = 9;
constexpr std::uint32_t kDoubleType = 13;
constexpr std::uint32_t kCharType = 17;
constexpr std::uint32_t kStr8Type = 21;
constexpr int kChunk = 1000;  // rows the copy builds at a time

std::string NoteText(std::int64_t i) {
    return i % 4 == 0 ? "step " + std::to_string(i) + "\t\"ok\"" : "step " + std::to_string(i);
}

const std::wstring& TracePath() {
    static const std::wstring path = [] {
        const std::filesystem::path file = bench::DataFolder() / "table-copy.ovtrace";
        tools::TraceFileWriter writer;
        if (writer.Create(file.wstring()) != DM::StorageResult::Ok)
            throw std::runtime_error("cannot create " + file.string());
        writer.AddSource(0, L"Logger", L"Bus");
        const std::size_t speed = writer.AddSignal(0, 0, L"Speed", kDintType, 4);
        const std::size_t level = writer.AddSignal(0, 1, L"Level", kDoubleType, 8);
        const std::size_t key = writer.AddSignal(0, 2, L"Key", kCharType, 1);
        const std::size_t note = writer.AddSignal(0, 3, L"Note", kStr8Type, DM::Signal::kVaryingSize);
        for (std::int64_t first = 0; first < kSamples; first += kBlockSamples) {
            const std::int64_t count = std::min(kBlockSamples, kSamples - first);
            std::vector<std::int64_t> stamps;
            std::vector<std::int32_t> speeds;
            std::vector<double> levels;
            std::vector<std::uint8_t> keys;
            std::vector<std::string> notes;
            for (std::int64_t i = first; i < first + count; ++i) {
                stamps.push_back(kFirstTime + i * kPeriod);
                speeds.push_back(static_cast<std::int32_t>(i * 7 - 350'000));
                levels.push_back(static_cast<double>(i) * 0.001);
                keys.push_back(static_cast<std::uint8_t>(i));
                notes.push_back(NoteText(i));
            }
            std::vector<std::uint8_t> levelBytes(levels.size() * sizeof(double));
            std::memcpy(levelBytes.data(), levels.data(), levelBytes.size());
            if (writer.AppendBlock(speed, stamps, tools::EncodeFixedSamples(speeds)) != DM::StorageResult::Ok ||
                writer.AppendBlock(level, stamps, levelBytes) != DM::StorageResult::Ok ||
                writer.AppendBlock(key, stamps, keys) != DM::StorageResult::Ok ||
                writer.AppendBlock(note, stamps, tools::EncodeVaryingSamples(notes)) != DM::StorageResult::Ok)
                throw std::runtime_error("cannot write " + file.string());
        }
        if (writer.Close() != DM::StorageResult::Ok)
            throw std::runtime_error("cannot close " + file.string());
        return file.wstring();
    }();
    return path;
}

// The trace opened as a document in a frame, as the document template makes
// it; every signal visible and selected.
class TableScene {
public:
    ~TableScene() {
        if (m_document != nullptr)
            m_document->OnCloseDocument();  // closes the frame, its view and panes
        bench::PumpMessages();
    }

    bool Open(benchmark::State& state) {
        static const int registered = test::UseNumericPlugins();
        (void)registered;
        // Beyond the copy limit a warning would wait for an answer.
        platform::SetMessageBoxAnswerer([](const platform::MessageBoxRequest&) { return IDOK; });
        m_document = bench::OpenDocument(TracePath());
        if (m_document == nullptr)
            return Fail(state, "the document does not open");
        for (doc::Signal* signal : m_document->GetSignals()) {
            signal->SetVisible(true);
            signal->SetSelected(true);
        }
        COrvalenView* view = bench::ShowInFrame(*m_document, L"Table copy", CRect(0, 0, 1280, 800));
        for (int i = 0; view != nullptr && i < view->GetPaneCount() && m_table == nullptr; ++i)
            m_table = dynamic_cast<CVisTable*>(view->GetPane(i));
        if (m_table == nullptr)
            return Fail(state, "the view has no table");
        bench::PumpMessages();
        return true;
    }

    CVisTable& Table() { return *m_table; }
    COrvalenDoc& Document() { return *m_document; }

private:
    bool Fail(benchmark::State& state, const char* why) {
        state.SkipWithError(why);
        return false;
    }

    COrvalenDoc* m_document = nullptr;
    CVisTable* m_table = nullptr;
};

// The floor: the copy's rows, their cells' texts appended as they come.
std::size_t JoinCells(const CVisTable& table, std::int64_t from, std::int64_t to) {
    std::wstring text;
    std::int64_t last = from - 1;
    for (bool added = true; added;) {
        added = false;
        const CVisTable::CTable chunk = table.BuildTable(last + 1, kChunk);
        for (const auto& [time, row] : chunk.GetRows()) {
            if (time > to)
                return text.size();
            if (time <= last)
                continue;
            last = time;
            added = true;
            for (const CVisTable::CTable::Cell& cell : row.cells) {
                text += cell.text;
                text += L'\t';
            }
            text.back() = L'\n';
        }
    }
    return text.size();
}

void BM_TableCopy(benchmark::State& state) {
    TableScene scene;
    if (!scene.Open(state))
        return;
    CVisTable& table = scene.Table();
    const std::int64_t from = scene.Document().GetStartTime();
    const std::int64_t to = scene.Document().GetEndTime();
    double copySeconds = 0;
    double floorSeconds = 0;
    double copyCpu = 0;
    double floorCpu = 0;
    std::size_t characters = 0;
    std::size_t floorCharacters = 0;
    for (auto _ : state) {
        const double cpu = bench::ThreadCpuSeconds();
        const auto begin = Clock::now();
        const CString text = table.BuildCopyText(from, to);
        const auto copied = Clock::now();
        const double copiedCpu = bench::ThreadCpuSeconds();
        floorCharacters = JoinCells(table, from, to);
        const auto joined = Clock::now();
        floorCpu += bench::ThreadCpuSeconds() - copiedCpu;
        copyCpu += copiedCpu - cpu;
        characters = static_cast<std::size_t>(text.GetLength());
        const double copy = std::chrono::duration<double>(copied - begin).count();
        copySeconds += copy;
        floorSeconds += std::chrono::duration<double>(joined - copied).count();
        state.SetIterationTime(copy);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = 1e3 * copySeconds / iterations;
    state.counters["floor_ms"] = 1e3 * floorSeconds / iterations;
    state.counters["ratio"] = copySeconds / floorSeconds;
    state.counters["copy_cpu_ms"] = 1e3 * copyCpu / iterations;
    state.counters["floor_cpu_ms"] = 1e3 * floorCpu / iterations;
    state.counters["ratio_cpu"] = copyCpu / floorCpu;
    state.counters["chars"] = static_cast<double>(characters);
    state.counters["floor_chars"] = static_cast<double>(floorCharacters);
}
BENCHMARK(BM_TableCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::RunWindowBenchmarks(argc, argv); }

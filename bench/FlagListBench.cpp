// The Flags box's list refilled with 10,000 flags sorted by name, against
// the bare list view filled with the same rows after std::sort of the
// entries by name; both in a window off screen, timed in each iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <random>
#include <string>
#include <vector>


#include "bench/WindowBenchmarks.h"
#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "platform/afxwin/afxwin.h"
#include "toolboxes/flags/CFlagListCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFlags = 10000;
constexpr int kNameSort = 3;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool LessNoCase(const doc::Flag* a, const doc::Flag* b) {
    const std::wstring& x = a->GetName();
    const std::wstring& y = b->GetName();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](wchar_t p, wchar_t q) {
        return std::towlower(static_cast<wint_t>(p)) < std::towlower(static_cast<wint_t>(q));
    });
}

// A document of kFlags point flags, one per ms, named in shuffled order.
struct Fixture {
    Fixture() {
        document.SetStartTime(0);
        document.SetEndTime(kFlags * 1'000'000LL);
        std::vector<int> numbers(kFlags);
        for (int i = 0; i < kFlags; ++i)
            numbers[static_cast<std::size_t>(i)] = i;
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        for (int i = 0; i < kFlags; ++i) {
            auto* flag = new doc::Flag(L"Flag " + std::to_wstring(numbers[static_cast<std::size_t>(i)]),
                                       i * 1'000'000LL, RGB(0, 128, 0), doc::FlagKind::Flag, true, L"");
            document.GetFlagList().Add(flag);
            flags.push_back(flag);
        }
        parent.CreateEx(0, nullptr, L"Flags", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent,
                      3100);
        list.SetFilterBits(0xFF);
        list.SetSortMode(kNameSort);
        bare.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 800, 600), &parent, 3101);
        for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
            bare.InsertColumn(column, L"", LVCFMT_LEFT, 80);
        bare.SetCallbackMask(LVIS_SELECTED);
    }
    ~Fixture() { parent.DestroyWindow(); }

    // The baseline: what any list of these rows does at least.
    void FillBare() {
        std::vector<doc::Flag*> sorted = flags;
        std::sort(sorted.begin(), sorted.end(), LessNoCase);
        bare.SetRedraw(FALSE);
        bare.DeleteAllItems();
        bare.SetItemCount(kFlags);
        for (int i = 0; i < kFlags; ++i)
            bare.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, reinterpret_cast<LPARAM>(sorted[static_cast<std::size_t>(i)]));
        bare.SetRedraw(TRUE);
    }

    COrvalenDoc document;
    std::vector<doc::Flag*> flags;
    CWnd parent;
    CFlagListCtrl list;
    CListCtrl bare;
};

// warm:1 refills the list that shows the same flags already (playback does
// this ten times a second); warm:0 fills an empty list.
void BM_FlagListRefill(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    Fixture fixture;
    fixture.list.Refill(&fixture.document, nullptr);
    double listTime = 0, bareTime = 0;
    bool listFirst = true;
    for (auto _ : state) {
        if (!warm)
            fixture.list.Refill(nullptr, nullptr);
        double refill = 0, baseline = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == listFirst)
                fixture.list.Refill(&fixture.document, nullptr);
            else
                fixture.FillBare();
            ((turn == 0) == listFirst ? refill : baseline) = Seconds(Clock::now() - start);
        }
        listFirst = !listFirst;
        state.SetIterationTime(refill);
        listTime += refill;
        bareTime += baseline;
        if (fixture.list.GetItemCount() != kFlags || fixture.bare.GetItemCount() != kFlags)
            state.SkipWithError("rows missing");
    }
    state.counters["baseline_ms"] = bareTime * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = listTime / bareTime;
}
BENCHMARK(BM_FlagListRefill)->ArgName("warm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::RunWindowBenchmarks(argc, argv); }

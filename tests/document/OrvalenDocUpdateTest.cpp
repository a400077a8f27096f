// The synchronisation of an open document with its trace: how the time range
// follows the data, that each call tells the views one thing, what a
// detached source does to the list, a storage error and damaged blocks
// reported once (and not while another thread waits for an answer), the scan of value ranges redrawing only the curves whose
// drawn range moved, and the trace's share of the memory budget.
#include <signal.h>
#include <sys/resource.h>

#include <memory>

#include "controls/CBooleanProperty.h"
#include "controls/CFloatProperty.h"
#include "datatypes/CSignalTypePlugin.h"
#include "storage/common/BlockManagerStatistics.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/support/SentFromAnotherThread.h"

namespace orvalen_doc_update_test {

namespace {

using doc_test::DocumentTest;
using doc_test::RecordingView;

class Synchronisation : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_document = Open(Generate("sync.ovtrace"), &m_view);
        ASSERT_NE(m_document, nullptr);
        for (doc::Signal* signal : m_document->GetSignals()) {
            m_earliest = std::min(m_earliest, signal->GetStartTime());
            m_latest = std::max(m_latest, signal->GetEndTime());
        }
        // Value ranges are scanned in slices; once they are known, a call
        // without changes tells the views nothing.
        for (int i = 0; i < 100; ++i) {
            Forget();
            m_document->UpdateData(false);
            if (m_view.hints.empty())
                break;
        }
        ASSERT_TRUE(m_view.hints.empty());
        Forget();
    }
    void TearDown() override {
        if (m_document != nullptr)
            Close(m_document);
        DocumentTest::TearDown();
    }
    void Forget() {
        m_view.hints.clear();
        m_view.newData.clear();
        boxes.clear();
    }
    // A save of a flag fails as on a full disk (writes beyond the file's
    // present size fail); the storage's statistics after it.
    DM::BlockManagerStatistics FailASave() {
        const auto size =
            static_cast<rlim_t>(std::filesystem::file_size(std::filesystem::path(m_document->GetPathNameCopy())));
        rlimit before{};
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = size;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        m_document->AddFlag(L"F", m_earliest + 100, 0, 255, true, L"", 1, 0, L"", L"", false, true);
        m_document->SaveDocumentMetaData();
        m_document->GetTraceHandle()->RunFlushCycle();
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, previousHandler);
        DM::BlockManagerStatistics statistics;
        m_document->GetTraceHandle()->GetStatistics(statistics);
        return statistics;
    }
    // The box that tells it.
    static std::wstring SaveFailureText(const DM::BlockManagerStatistics& statistics) {
        // Nothing records: what failed is saving the settings and flags.
        std::wstring expected = doc_test::Text(IDS_STORAGE_SAVE_FAILED) + L"\n\n";
        if (!statistics.errorText.empty())
            expected += statistics.errorText + L"\n\n";
        return expected + doc_test::Text(IDS_ERROR_CODE) + std::to_wstring(static_cast<int>(statistics.lastResult));
    }

    RecordingView m_view;
    COrvalenDoc* m_document = nullptr;
    std::int64_t m_earliest = INT64_MAX;
    std::int64_t m_latest = 0;
};

TEST_F(Synchronisation, TheRangeOnlyGrowsAndAnEmptyOneTakesTheData) {
    struct Case {
        const char* name;
        std::int64_t start, end;  // relative to the data's range: start from m_earliest, end from m_latest
        bool empty;               // start = end = the data's start + start
        std::int64_t expectedStart, expectedEnd;
        bool newData;  // reported from the data's start
    };
    const Case cases[] = {
        {"empty", 7, 7, true, 0, 0, true},
        {"wider on both sides", -1000, 1000, false, -1000, 1000, false},
        {"narrower at the end", -50, -2000, false, -50, 0, false},
        {"narrower at the start", 3000, 20, false, 0, 20, false},
        {"as the data", 0, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_document->SetStartTime(m_earliest + c.start);
        m_document->SetEndTime(c.empty ? m_earliest + c.end : m_latest + c.end);
        Forget();
        m_document->UpdateData(false);
        EXPECT_EQ(m_document->GetStartTime(), m_earliest + c.expectedStart);
        EXPECT_EQ(m_document->GetEndTime(), m_latest + c.expectedEnd);
        EXPECT_EQ(m_view.newData, c.newData ? std::vector<std::int64_t>{m_earliest} : std::vector<std::int64_t>{});
        EXPECT_TRUE(m_view.hints.empty());
    }
}

TEST_F(Synchronisation, ATimeOffsetChangeIsTheOnlyNewsOfItsCall) {
    // New data from an emptied range would be news too.
    m_document->SetEndTime(m_document->GetStartTime());
    // The generated sources keep their offsets read-only for the user; the
    // property itself still moves.
    m_document->GetSignals()[0]->GetGuiSignal()->GetTimeOffsetProperty()->SetValue(0.001);
    m_document->UpdateData(false);
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintTimeRange});
    EXPECT_TRUE(m_view.newData.empty());
    // The change is told once.
    Forget();
    m_document->UpdateData(false);
    EXPECT_TRUE(m_view.hints.empty());
}

TEST_F(Synchronisation, ADetachedSourceTakesItsSignalsOutOnceAndClearsTheCurrentSignal) {
    std::vector<doc::Signal*>& signals = m_document->GetSignals();
    ASSERT_EQ(signals.size(), 4u);
    m_document->SetCurrentSignal(signals[3], nullptr);
    for (doc::Signal* signal : signals)
        signal->SetBackground(true);
    Forget();
    // Source 1 sits behind source 0 in the display order.
    std::vector<doc::Signal*> ofSourceOne;
    for (doc::Signal* signal : signals)
        if (signal->GetGuiSignal()->GetSourceIndex() == 1)
            ofSourceOne.push_back(signal);
    ASSERT_FALSE(ofSourceOne.empty());
    ASSERT_EQ(m_document->GetTraceHandle()->RemoveSource(1), DM::StorageResult::Ok);

    m_document->UpdateData(false);
    EXPECT_EQ(m_view.hints, std::vector<LPARAM>{kHintAll});
    EXPECT_EQ(signals.size(), 4u - ofSourceOne.size());
    EXPECT_EQ(m_document->GetRemovedSignals(), ofSourceOne);
    EXPECT_EQ(m_document->GetCurrentIndex(), -1);
    EXPECT_TRUE(m_document->GetSelectedSignals().empty());
    // The last signal left has nothing to stand behind.
    EXPECT_FALSE(signals.back()->IsBackground());
    // Removed signals are not made again by a later scan.
    Forget();
    m_document->UpdateData(true);
    EXPECT_EQ(signals.size(), 4u - ofSourceOne.size());
    EXPECT_TRUE(m_view.hints.empty());
}

TEST_F(Synchronisation, AStorageErrorIsShownOnceAndTheTraceGoesOnTolerantly) {
    const DM::BlockManagerStatistics statistics = FailASave();
    ASSERT_NE(statistics.lastResult, DM::StorageResult::Ok);

    m_document->UpdateData(false);
    m_document->UpdateData(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[0].text, SaveFailureText(statistics));
    EXPECT_TRUE(m_document->IsStorageErrorReported());
}

// A refresh that runs while another thread waits for the thread's answer (a
// request of another program that opened the trace) tells nothing: the
// storage's error is taken at once, the trace goes on tolerantly, and the
// box comes with the first refresh after the answer, once.
TEST_F(Synchronisation, TheRefreshTellsAStorageErrorOnlyOnceNoOtherThreadWaitsForItsAnswer) {
    const DM::BlockManagerStatistics statistics = FailASave();
    ASSERT_NE(statistics.lastResult, DM::StorageResult::Ok);

    test::HandleSentFromAnotherThread([&] {
        m_document->UpdateData(false);
        EXPECT_TRUE(m_document->IsStorageErrorReported()) << "taken at once";
        EXPECT_TRUE(boxes.empty()) << "told only once the sender has its answer";
    });
    m_document->UpdateData(false);
    m_document->UpdateData(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, SaveFailureText(statistics));
}

TEST_F(DocumentTest, DamagedBlocksAreToldOnceWithTheOfferOfARepair) {
    RecordingView view;
    COrvalenDoc* document = Open(doc_test::WriteTraceWithADamagedMiddleBlock(PathOf("damaged.ovtrace")), &view);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetSignals().size(), 1u);
    doc::Signal& signal = *document->GetSignals()[0];
    std::int64_t time = 0;
    EXPECT_TRUE(signal.GetSampleAtIndex(5, &time, nullptr, nullptr, nullptr));
    // The store may read ahead into the damaged block already (then the
    // report comes here); it is told once either way.
    document->UpdateData(false);

    // A reader (a curve, the table) reaches the damaged block; the blocks
    // after it read on.
    EXPECT_FALSE(signal.GetSampleAtIndex(15, &time, nullptr, nullptr, nullptr));
    EXPECT_TRUE(signal.GetSampleAtIndex(25, &time, nullptr, nullptr, nullptr));
    document->UpdateData(false);
    document->UpdateData(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, doc_test::Text(IDS_TRACE_DAMAGED));
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_FALSE(document->IsStorageErrorReported());
    Close(document);
}

// Damage that a refresh finds while another thread waits for the thread's
// answer is told by the first refresh after it, once.
TEST_F(DocumentTest, DamageFoundWhileAnotherThreadWaitsIsToldOnceItHasItsAnswer) {
    COrvalenDoc* document = Open(doc_test::WriteTraceWithADamagedMiddleBlock(PathOf("damaged.ovtrace")));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(boxes.empty()) << "the open read no damaged block";
    doc::Signal& signal = *document->GetSignals()[0];
    std::int64_t time = 0;
    test::HandleSentFromAnotherThread([&] {
        EXPECT_FALSE(signal.GetSampleAtIndex(15, &time, nullptr, nullptr, nullptr));
        document->UpdateData(false);
        EXPECT_TRUE(boxes.empty());
    });
    document->UpdateData(false);
    document->UpdateData(false);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{doc_test::Text(IDS_TRACE_DAMAGED)});
    Close(document);
}

TEST_F(DocumentTest, TheValueRangeScanRedrawsOnlyTheSignalsWhoseDrawnRangeMovedAndAnIdleDocumentNothing) {
    // The real data types, and the bare ones again for the tests after this.
    struct BareAfter {
        ~BareAfter() { test::UseBarePlugins(); }
    } bareAfter;
    ASSERT_GT(test::UseNumericPlugins(), 0);
    tools::TraceGeneratorOptions options = doc_test::SmallTrace();
    options.samplesPerSignal = 150'000;  // scanned over several calls
    options.samplesPerBlock = 2'000;
    RecordingView view;
    COrvalenDoc* document = Open(Generate("ranges.ovtrace", options), &view);
    ASSERT_NE(document, nullptr);
    const std::unique_ptr<COrvalenDoc, void (*)(COrvalenDoc*)> closeAtEnd(document, &DocumentTest::Close);
    std::vector<doc::Signal*>& signals = document->GetSignals();
    ASSERT_FALSE(signals.empty());
    // One signal keeps a range of its own: what the scan finds never moves it.
    CSignalTypePlugin* fixed = signals[0]->GetGuiSignal()->GetCurrentPlugin();
    ASSERT_NE(fixed->GetAutoRangeProperty(), nullptr);
    fixed->GetAutoRangeProperty()->SetValue(false);
    fixed->UpdateProperties();

    const auto drawnRanges = [&] {
        std::vector<std::pair<double, double>> ranges;
        for (doc::Signal* signal : signals) {
            CSignalTypePlugin* plugin = signal->GetGuiSignal()->GetCurrentPlugin();
            if (plugin->GetMinProperty() == nullptr || plugin->GetMaxProperty() == nullptr)
                ranges.emplace_back(0.0, 0.0);  // a type without a value range
            else
                ranges.emplace_back(plugin->GetMinProperty()->GetValue(), plugin->GetMaxProperty()->GetValue());
        }
        return ranges;
    };
    const auto scanned = [&] {
        for (doc::Signal* signal : signals) {
            CGuiSignal* gui = signal->GetGuiSignal();
            // Bool and alarm types know their range at once and stop one short.
            if (gui->GetMinMaxCache(gui->GetTypeId()).progress < gui->GetSampleCount() - 1)
                return false;
        }
        return true;
    };
    int calls = 0;
    int idleCalls = 0;
    while (idleCalls < 3) {
        ASSERT_LT(++calls, 100'000) << "the scan never ends";
        if (scanned())
            ++idleCalls;
        const auto before = drawnRanges();
        view.hints.clear();
        view.objects.clear();
        document->UpdateData(false);
        const auto after = drawnRanges();
        // One hint per signal whose drawn range moved, naming it; none else.
        std::vector<LPARAM> hints;
        std::vector<CObject*> objects;
        for (std::size_t i = 0; i < signals.size(); ++i) {
            if (before[i] == after[i])
                continue;
            EXPECT_NE(i, 0u) << "a fixed range moved";
            hints.push_back(kHintSignalDisplay);
            objects.push_back(reinterpret_cast<CObject*>(signals[i]));
        }
        ASSERT_EQ(view.hints, hints) << "call " << calls;
        ASSERT_EQ(view.objects, objects) << "call " << calls;
        if (idleCalls > 0)
            EXPECT_TRUE(view.hints.empty()) << "an idle document drew";
    }
}

TEST_F(Synchronisation, TheTraceGetsItsShareOfTheMemoryBudget) {
    struct Case {
        int openDocuments;
        bool active;
        std::uint64_t share;  // of a budget of 1200
    };
    const Case cases[] = {
        {1, true, 1200},  // the only document has it all
        {3, true, 600},   // three: the active one half ...
        {3, false, 300},  // ... the others a quarter each
        {0, false, 1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COrvalenDoc::MemoryShare(1200, c.openDocuments, c.active), c.share)
            << c.openDocuments << (c.active ? " active" : "");
    // Without an application no document is counted: the whole budget.
    ASSERT_GT(COrvalenDoc::GetMemoryBudget(), 0u);
    m_document->UpdateData(false);
    DM::BlockManagerStatistics statistics;
    m_document->GetTraceHandle()->GetStatistics(statistics);
    EXPECT_EQ(statistics.memoryLimit, COrvalenDoc::GetMemoryBudget());
}

}  // namespace

}  // namespace orvalen_doc_update_test

// The flush thread of a trace: it keeps the file in step with memory in the
// background, one cycle every 500 ms while the trace is open.
#include <algorithm>
#include <mutex>
#include <vector>

#include "storage/cache/BlockManager.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/Win32Thread.h"

namespace DM {

DWORD WINAPI Trace::FlushThreadProc(LPVOID parameter) {
    Trace& trace = *static_cast<Trace*>(parameter);
    while (!trace.m_stop.load()) {
        trace.RunFlushCycle();
        if (trace.m_hurry.load())
            YieldThread();
        else
            trace.WaitForStop(kFlushPauseMs);
    }
    return 0;
}

void Trace::RunFlushCycle() {
    bool writable = false;
    {
        TraceLock lock(*this);
        writable = m_store->IsOpen() && !m_store->IsReadOnly();
    }
    bool hurry = m_hurry.load();
    if (writable) {
        if (!hurry)
            MergeTimeForUpTo(kMergeBudgetMs);
        m_store->SaveUnlockedModifiedBlocks(!hurry);
    }
    m_store->ManageUnlockedMemory(static_cast<std::uint64_t>(kTrimFraction * m_store->GetMemoryLimit()));
    ReleaseIdleSignalBlocks();
}

// Merge steps, each under the trace lock, the sources taken in turn. Without
// a source there is nothing to do, and the rest of the budget is waited out.
// Once every source in a row had no step left, the cycle's merging ends:
// steps that find nothing left to merge would otherwise fill every budget of
// an idle trace, while one source done must not hold up the others.
void Trace::MergeTimeForUpTo(std::uint64_t budgetMs) {
    ULONGLONG start = GetTickCount64();
    std::uint32_t idleSources = 0;  // in a row
    for (ULONGLONG elapsed = 0; elapsed < budgetMs && !m_stop.load(); elapsed = GetTickCount64() - start) {
        std::uint32_t sources = 0;
        switch (MergeTimeStepOnNextSource(sources)) {
        case MergeStep::NoSource:
            WaitForStop(static_cast<std::uint32_t>(budgetMs - elapsed));
            return;
        case MergeStep::NothingMerged:
            if (++idleSources >= sources)
                return;
            break;
        case MergeStep::Merged:
            idleSources = 0;
            break;
        }
    }
}

Trace::MergeStep Trace::MergeTimeStepOnNextSource(std::uint32_t& sources) {
    TraceLock lock(*this);
    sources = static_cast<std::uint32_t>(
        std::count_if(m_sources.begin(), m_sources.end(), [](const auto& source) { return source != nullptr; }));
    auto slotCount = static_cast<std::uint32_t>(m_sources.size());
    for (std::uint32_t step = 0; step < slotCount; ++step) {
        std::uint32_t slot = (m_nextMergeSlot + step) % slotCount;
        if (m_sources[slot] == nullptr)
            continue;
        bool merged = m_sources[slot]->MergeTimeStep();
        m_nextMergeSlot = slot + 1;
        return merged ? MergeStep::Merged : MergeStep::NothingMerged;
    }
    return MergeStep::NoSource;
}

// The signals are listed under the trace lock and looked at after it: a
// signal's data lock, which a reader holds while it loads a block, is never
// waited for with the trace lock held, which everyone asking a signal's name
// would then wait for too. Signals stay valid while the trace is open, also
// when they are detached meanwhile.
void Trace::ReleaseIdleSignalBlocks() {
    struct Candidate {
        Signal* signal;
        std::int64_t newSamples;
    };
    std::vector<Signal*> signals;
    std::unique_lock<std::mutex> oneAtATime;
    {
        TraceLock lock(*this);
        oneAtATime = std::unique_lock<std::mutex>(m_idleReleaseLock);
        for (const auto& source : m_sources) {
            if (source == nullptr)
                continue;
            std::uint32_t slotCount = source->GetSignalCount();
            for (std::uint32_t index = 0; index < slotCount; ++index)
                if (Signal* signal = source->GetSignal(index))
                    signals.push_back(signal);
        }
    }
    std::vector<Candidate> candidates;
    for (Signal* signal : signals) {
        std::int64_t newSamples = signal->TakeSampleCountDelta();
        if (signal->IsMarkedIdle() && newSamples == 0) {
            CriticalSectionLock dataLock(signal->GetDataLock());
            signal->UnpinWriteBlocks();
            signal->DemoteDirectoryBlock();
            signal->SetMarkedIdle(false);
        } else {
            candidates.push_back({signal, newSamples});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.newSamples < b.newSamples; });
    for (std::size_t rank = 0; rank < candidates.size(); ++rank)
        candidates[rank].signal->SetMarkedIdle(rank < kIdleCandidates);
}

void Trace::WaitForStop(std::uint32_t ms) { WaitForSingleObject(m_wakeEvent, ms); }

std::uint32_t Trace::GetFlushThreadId() {
    return m_flushThread != nullptr ? m_flushThread->GetThreadId() : 0;
}

}  // namespace DM

// CGuiSignal's sample access and value ranges.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/SampleSummary.h"
#include "document/CGuiSignal.h"
#include "platform/mfc/singlelock.h"
#include "storage/common/BlockReadIntent.h"
#include "storage/trace/Signal.h"

namespace {

// UpdateMinMax gives these two types the fixed range 0 to 1 without reading a sample.
constexpr std::int32_t kTypeBool = 0;
constexpr std::int32_t kTypeAlarm = 12;

// Signals whose block this thread holds.
thread_local int t_blocksHeld = 0;

// Bytes of the summaries all signals keep.
std::atomic<std::size_t> g_summaryBytes{0};

}  // namespace

int CGuiSignal::BlocksHeldByThisThread() { return t_blocksHeld; }

// Saturates instead of wrapping: taking a positive offset from a time near the lower limit gives
// the smallest value, and a negative offset near the upper limit gives the largest. With time =
// min + 5 and offset 10 the result is min.
std::int64_t CGuiSignal::UnshiftTime(std::int64_t time, std::int64_t offset) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(time, offset, &result))
        return offset > 0 ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    return result;
}

// Moves the time part of a stamp and carries its gap flag over unchanged.
std::int64_t CGuiSignal::ShiftStamp(std::int64_t stamp, std::int64_t offset) {
    if (offset == 0)
        return stamp;
    // The sum is unsigned because signed overflow would be undefined. A carry into the flag bit is
    // masked off below, so a shift cannot turn a value into a gap.
    const auto moved = static_cast<std::uint64_t>(DM::StampTime(stamp)) + static_cast<std::uint64_t>(offset);
    return (stamp & DM::kGapFlag) |
           static_cast<std::int64_t>(moved & ~static_cast<std::uint64_t>(DM::kGapFlag));
}

// The signal lock for one sample call, and the hold that call took.
class CGuiSignal::SampleHold {
public:
    // The lock is entered before a block is looked up, since m_held is shared by the threads that
    // use this signal.
    explicit SampleHold(CGuiSignal& signal) : m_signal(signal) { m_signal.m_signalLock.Lock(); }
    ~SampleHold() {
        // The hold goes back before the lock is left; in the other order another thread could take
        // a block while this one still clears m_held.
        if (m_held)
            m_signal.ReleaseHold();
        m_signal.m_signalLock.Unlock();
    }
    SampleHold(const SampleHold&) = delete;
    SampleHold& operator=(const SampleHold&) = delete;

    // Use one of AtIndex and AtTime, once per object: the destructor gives back a single hold, so
    // a second successful call would leave one counted.
    bool AtIndex(std::int64_t index) { return m_held = m_signal.HoldBlockAtIndex(index); }
    // The time is a copy, so when storage raises it to the first stamp the caller does not see
    // that.
    bool AtTime(std::int64_t time) { return m_held = m_signal.HoldBlockAtTime(time); }

private:
    CGuiSignal& m_signal;
    bool m_held = false;
};

CGuiSignal::SampleWalker::~SampleWalker() { Release(); }

// Gives back the hold first and the lock second, and does nothing without a hold, so the
// destructor may follow an earlier call.
void CGuiSignal::SampleWalker::Release() {
    if (!m_held)
        return;
    m_held = false;
    m_signal.ReleaseHold();
    m_signal.m_signalLock.Unlock();
}

// Keeps the lock and the block between calls, so neighbouring indexes cost one storage access per
// block. Other threads wait for this signal until the walker is released or moves to another
// block. After false the walker holds nothing.
bool CGuiSignal::SampleWalker::Read(std::int64_t index, std::int64_t& time, double& value) {
    HeldBlock& block = m_signal.m_held;
    if (!m_held || !block.HoldsIndex(index)) {
        // The old block must go before the next is asked for: while this thread still holds one,
        // HoldBlockAtIndex refuses an index outside it.
        Release();
        m_signal.m_signalLock.Lock();
        m_held = m_signal.HoldBlockAtIndex(index);
        if (!m_held) {
            m_signal.m_signalLock.Unlock();
            return false;
        }
    }
    const auto i = static_cast<std::uint32_t>(index - block.firstIndex);
    const std::int64_t stamp = block.stamps[i];
    time = DM::StampTime(ShiftStamp(stamp, m_offset));
    // A gap, a block without data or a missing plugin still counts as a successful read, with NaN
    // as the value.
    value = std::numeric_limits<double>::quiet_NaN();
    if (!DM::IsGapStamp(stamp) && block.data != nullptr && m_signal.m_currentPlugin != nullptr)
        value = m_signal.m_currentPlugin->GetDisplayValue(block.data, static_cast<int>(i));
    return true;
}

// The range is half open and ends at the stamp in the end slot, stamps[count]. With stamps 100 and
// 200 and end 300, time 250 is held and 300 belongs to the next block; 50 is held just when
// firstIndex is 0.
bool CGuiSignal::HeldBlock::HoldsTime(std::int64_t time) const {
    // The first block also serves times before the first stamp, as storage
    // raises them to it.
    return time < DM::StampTime(stamps[count]) && (time >= DM::StampTime(stamps[0]) || firstIndex == 0);
}

// Usable without the lock: a thread stores no id but its own, so no other thread can make this
// true for the caller. An empty id matches no running thread.
bool CGuiSignal::HoldsBlockOnThisThread() const { return m_holder.load() == std::this_thread::get_id(); }

// Takes a hold on the block with this index; the caller must be inside m_signalLock and pair each
// success with ReleaseHold.
bool CGuiSignal::HoldBlockAtIndex(std::int64_t index) {
    if (HoldsBlockOnThisThread()) {
        // A nested call shares the block already held and fails for an index outside it. Swapping
        // the block would pull the data and stamps from under the outer caller.
        if (!m_held.HoldsIndex(index))
            return false;
        ++m_held.holds;
        return true;
    }
    // Goes in as the wanted index and comes back as the index of the block's first sample.
    std::int64_t first = index;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    if (m_dataSignal->AccessSamplesByIndex(first, data, stamps, count) != DM::StorageResult::Ok || count == 0)
        return false;
    TakeBlock(data, stamps, first, count);
    // Later code computes index - firstIndex unchecked, so a block that does not contain the index
    // is handed back here.
    if (!m_held.HoldsIndex(index)) {
        ReleaseHold();
        return false;
    }
    return true;
}

// Works as HoldBlockAtIndex does, but storage may change time. When a nested call shares the held
// block, time stays as passed.
bool CGuiSignal::HoldBlockAtTime(std::int64_t& time) {
    if (HoldsBlockOnThisThread()) {
        if (!m_held.HoldsTime(time))
            return false;
        ++m_held.holds;
        return true;
    }
    std::int64_t first = -1;
    const std::uint8_t* data = nullptr;
    DM::StampArray stamps;
    std::uint32_t count = 0;
    if (m_dataSignal->AccessSamplesByTime(time, data, stamps, first, count) != DM::StorageResult::Ok ||
        count == 0)
        return false;
    TakeBlock(data, stamps, first, count);
    return true;
}

// Starts a hold with a count of one, which stands for the single storage access; nested holds
// merely raise the count. Decoded sizes and the stamp array of an earlier block are dropped, as
// they would describe the wrong samples.
void CGuiSignal::TakeBlock(const std::uint8_t* data, const DM::StampArray& stamps, std::int64_t firstIndex,
                           std::uint32_t count) {
    m_held.data = data;
    m_held.count = count;
    m_held.firstIndex = firstIndex;
    m_held.stamps = stamps;
    // Size 0 tells LockHeldBlock that the stamp array has yet to be filled for this block.
    m_held.handedOut.size = 0;
    m_held.sizes.clear();
    m_held.offsets.clear();
    m_held.holds = 1;
    m_holder.store(std::this_thread::get_id());
    ++t_blocksHeld;
}

// The caller must be inside the signal lock. Inner holds just count down; the last one returns the
// block to storage and clears what pointed into it.
void CGuiSignal::ReleaseHold() {
    if (--m_held.holds > 0)
        return;
    m_holder.store(std::thread::id());
    --t_blocksHeld;
    m_dataSignal->ReleaseSamples();
    m_held.data = nullptr;
    m_held.count = 0;
    m_held.firstIndex = -1;
    m_held.stamps = DM::StampArray();
    m_held.handedOut.size = 0;
    m_held.sizes.clear();
    m_held.offsets.clear();
    // Drops this hold's share alone; a summary also kept in m_summaries lives on.
    m_held.summary.reset();
}

// On success the lock stays entered once more and the hold count is one higher, so each successful
// call needs its own UnlockSamples. On failure or an exception both are undone here.
bool CGuiSignal::LockHeldBlock(std::int64_t time, std::int64_t offset, bool array) {
    std::int64_t t = UnshiftTime(time, offset);
    m_signalLock.Lock();
    bool held = false;
    try {
        held = HoldBlockAtTime(t);
        // The array, once per hold: storage's stamps are only 4-byte aligned
        // and have no end slot in the block. Stamps read where they lie need
        // one only to carry a time offset.
        if (held && m_held.handedOut.size == 0 && (array || offset != 0)) {
            // One slot more than the samples, for the block's end: 3 samples fill 4 entries.
            std::int64_t* stamps = m_held.handedOut.Fill(std::size_t{m_held.count} + 1);
            if (offset == 0 && std::endian::native == std::endian::little) {
                // Unshifted little-endian stamps are the stored bytes: one copy.
                std::memcpy(stamps, m_held.stamps.GetBytes(), std::size_t{m_held.count} * sizeof(std::int64_t));
                // The end stamp is not among the copied bytes and comes from the StampArray.
                stamps[m_held.count] = m_held.stamps[m_held.count];
            } else {
                for (std::size_t i = 0; i <= m_held.count; ++i)
                    stamps[i] = ShiftStamp(m_held.stamps[i], offset);
            }
        }
    } catch (...) {
        if (held)
            ReleaseHold();
        m_signalLock.Unlock();
        throw;
    }
    if (!held)
        m_signalLock.Unlock();
    // Otherwise the signal lock stays entered until the matching UnlockSamples.
    return held;
}

// Turns time into the block's start and endTime into its end, both with the offset applied. The
// pointers belong to m_held and last until the hold ends. A return of 0 means nothing is locked,
// so no UnlockSamples is due, and time, endTime and firstIndex keep their values.
std::uint32_t CGuiSignal::LockSamples(std::int64_t& time, std::int64_t& endTime, const void*& data,
                                      const std::int64_t*& times, std::int64_t& firstIndex) {
    if (!LockHeldBlock(time, GetTimeOffset(), true)) {
        data = nullptr;
        times = nullptr;
        return 0;
    }
    data = m_held.data;
    times = m_held.handedOut.stamps.get();
    firstIndex = m_held.firstIndex;
    time = DM::StampTime(times[0]);
    endTime = DM::StampTime(times[m_held.count]);
    return m_held.count;
}

// Like LockSamples, but hands the stamps over as a StampArray, so without an offset they are read
// where they lie and no copy is made.
std::uint32_t CGuiSignal::LockBlock(std::int64_t& time, std::int64_t& endTime, const void*& data,
                                    DM::StampArray& times, std::int64_t& firstIndex) {
    const std::int64_t offset = GetTimeOffset();
    if (!LockHeldBlock(time, offset, false)) {
        data = nullptr;
        times = DM::StampArray();
        return 0;
    }
    if (offset == 0) {
        times = m_held.stamps;
    } else {
        // The shifted copy, in the stored byte order.
        const std::int64_t* shifted = m_held.handedOut.stamps.get();
        const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(shifted);
        if constexpr (std::endian::native != std::endian::little) {
            // The StampArray refers to these bytes, so they are kept in m_held and not in a local.
            m_held.storedOrder.resize(std::size_t{m_held.count} * sizeof(std::int64_t));
            for (std::size_t i = 0; i < m_held.count; ++i) {
                const auto stamp = static_cast<std::uint64_t>(shifted[i]);
                // Writes the low byte first: stamp 0x0102 becomes 02 01 followed by six zero
                // bytes.
                for (std::size_t b = 0; b < 8; ++b)
                    m_held.storedOrder[8 * i + b] = static_cast<std::uint8_t>(stamp >> (8 * b));
            }
            bytes = m_held.storedOrder.data();
        }
        times = DM::StampArray(bytes, m_held.count, shifted[m_held.count]);
    }
    data = m_held.data;
    firstIndex = m_held.firstIndex;
    time = DM::StampTime(times[0]);
    endTime = DM::StampTime(times[m_held.count]);
    return m_held.count;
}

// Answers just for the complete block this thread holds: samples must be its data pointer and
// count its full count. The result is valid until the hold ends; nullptr tells the caller to work
// from the samples instead.
const plotting::SampleSummary* CGuiSignal::SummarizeHeldBlock(const void* samples, int count) {
    if (!HoldsBlockOnThisThread() || samples == nullptr || samples != m_held.data || count <= 0 ||
        static_cast<std::uint32_t>(count) != m_held.count || m_currentPlugin == nullptr)
        return nullptr;
    if (m_held.summary)
        return m_held.summary.get();
    const std::int64_t firstStamp = m_held.stamps[0];
    const std::int64_t endStamp = m_held.stamps[m_held.count];
    // Serves as a clock for the eviction below: the entry with the smallest lastUse has gone
    // unused the longest.
    ++m_summaryUses;
    const auto found = m_summaries.find(m_held.firstIndex);
    if (found != m_summaries.end()) {
        KeptSummary& kept = found->second;
        // The first index alone does not identify a block, so count, both boundary stamps, plugin
        // and data signal must match as well.
        if (kept.count == m_held.count && kept.firstStamp == firstStamp && kept.endStamp == endStamp &&
            kept.plugin == m_currentPlugin && kept.dataSignal == m_dataSignal) {
            kept.lastUse = m_summaryUses;
            m_held.summary = kept.summary;
            return m_held.summary.get();
        }
        // Made of another block (the last one grew), or for another type.
        ForgetSummary(found);
    }
    // A summary that could not be kept even after this signal's own went is
    // not made: it would cost a pass over the block at every drawing. Its
    // size is about (2 x sample size + 1) bytes per 64 samples.
    const std::size_t estimate = (std::size_t{m_held.count} / 64) * (2 * m_dataSignal->GetSampleSize() + 1);
    // Leaves this signal's own bytes out, since those can be evicted. With 6400 samples of 8 bytes
    // the estimate is 100 x 17 = 1700 bytes, which must fit beside what the other signals keep.
    if (g_summaryBytes.load() - m_summaryBytes + estimate > kSummaryBudget)
        return nullptr;
    // The summary reads only the gap flags, which a time offset leaves alone.
    m_held.summary = m_currentPlugin->SummarizeSamples(m_held.data, m_held.stamps, count);
    if (!m_held.summary)
        return nullptr;
    // Over the budget the oldest summaries of this signal go; one that still
    // does not fit serves this hold only.
    const std::size_t bytes = m_held.summary->GetBytes();
    // Evicts one entry per round, the least recently used, until the new summary fits or this
    // signal has none left. m_held.summary is not in the map yet and so cannot be evicted here.
    while (!m_summaries.empty() && g_summaryBytes.load() + bytes > kSummaryBudget) {
        auto oldest = m_summaries.begin();
        for (auto it = m_summaries.begin(); it != m_summaries.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        }
        ForgetSummary(oldest);
    }
    // Tested again because the loop may have stopped on an empty map while other signals fill the
    // budget.
    if (g_summaryBytes.load() + bytes <= kSummaryBudget)
        KeepSummary(m_held.firstIndex, {m_held.count, firstStamp, endStamp, m_currentPlugin, m_dataSignal,
                                        m_held.summary, m_summaryUses, m_held.stamps[m_held.count - 1]});
    return m_held.summary.get();
}

// No entry may exist under firstIndex: overwriting one would leave its bytes counted for good.
// SummarizeHeldBlock forgets a stale entry first.
void CGuiSignal::KeepSummary(std::int64_t firstIndex, KeptSummary kept) {
    const std::size_t bytes = kept.summary->GetBytes();
    // Keyed by the stored time, without offset or gap flag, so a changed time offset leaves the
    // entries usable.
    m_summaryStarts[DM::StampTime(kept.firstStamp)] = firstIndex;
    m_summaries[firstIndex] = std::move(kept);
    m_summaryBytes += bytes;
    g_summaryBytes += bytes;
}

void CGuiSignal::ForgetSummary(std::unordered_map<std::int64_t, KeptSummary>::iterator kept) {
    // The size, first stamp and index are read through the iterator, so the erase from m_summaries
    // has to come last.
    const std::size_t bytes = kept->second.summary->GetBytes();
    m_summaryBytes -= bytes;
    g_summaryBytes -= bytes;
    const auto start = m_summaryStarts.find(DM::StampTime(kept->second.firstStamp));
    // Another block with the same start time may have taken over this key; its entry must stay.
    if (start != m_summaryStarts.end() && start->second == kept->first)
        m_summaryStarts.erase(start);
    m_summaries.erase(kept);
}

// Subtracts this signal's total from the shared count in one step. It takes no lock itself.
void CGuiSignal::DropSummaries() {
    g_summaryBytes -= m_summaryBytes;
    m_summaryBytes = 0;
    m_summaries.clear();
    m_summaryStarts.clear();
}

// Draws a block from its kept summary without reading it from storage. It works just for a time
// that is exactly a block's start, offset included: a block stored at 1000 is found at 1200 under
// an offset of 200. The two outputs are written on success alone.
bool CGuiSignal::DrawSummaryOnly(void* state, std::int64_t time, std::int64_t& blockEnd, std::int64_t& lastSample) {
    if (state == nullptr || HoldsBlockOnThisThread())
        return false;
    const std::int64_t offset = GetTimeOffset();
    // A shared pointer, because the drawing happens after the lock is left and the entry may be
    // evicted meanwhile.
    std::shared_ptr<const plotting::SampleSummary> summary;
    CSignalTypePlugin* plugin = nullptr;
    std::int64_t first = 0, last = 0, end = 0;
    m_signalLock.Lock();
    const auto start = m_summaryStarts.find(UnshiftTime(time, offset));
    if (start != m_summaryStarts.end()) {
        // A block of 100 samples from index 500 qualifies once the signal has at least 601
        // samples; at 600 it is still the last block and may grow.
        const auto kept = m_summaries.find(start->second);
        // A block followed by others is complete: its kept summary still tells it.
        if (kept != m_summaries.end() && kept->second.plugin == m_currentPlugin &&
            kept->second.dataSignal == m_dataSignal &&
            kept->first + kept->second.count < m_dataSignal->GetSampleCount()) {
            summary = kept->second.summary;
            plugin = m_currentPlugin;
            first = ShiftStamp(kept->second.firstStamp, offset);
            last = ShiftStamp(kept->second.lastStamp, offset);
            end = ShiftStamp(kept->second.endStamp, offset);
        }
    }
    m_signalLock.Unlock();
    if (!summary || !plugin->DrawSummaryOnly(state, *summary, first, last, end))
        return false;
    blockEnd = DM::StampTime(end);
    lastSample = DM::StampTime(last);
    return true;
}

std::size_t CGuiSignal::GetSummaryBytes() {
    m_signalLock.Lock();
    const std::size_t bytes = m_summaryBytes;
    m_signalLock.Unlock();
    return bytes;
}

std::size_t CGuiSignal::GetAllSummaryBytes() { return g_summaryBytes.load(); }

// Ends one successful LockSamples or LockBlock, on the thread that made it. A thread without a
// hold returns before touching the lock, which it would otherwise leave without having entered.
void CGuiSignal::UnlockSamples() {
    if (!HoldsBlockOnThisThread())
        return;
    ReleaseHold();
    m_signalLock.Unlock();
}

// Fills the caller's vectors and leaves the layout cached for the hold untouched.
int CGuiSignal::GetSampleSizes(std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets) {
    if (!HoldsBlockOnThisThread())
        return static_cast<int>(DM::StorageResult::InvalidCall);
    return static_cast<int>(m_dataSignal->GetSampleLayout(m_held.data, m_held.count, sizes, offsets));
}

// Decodes the layout at first need and keeps it for the hold. Both vectors having exactly count
// entries marks it as done.
bool CGuiSignal::DecodeHeldLayout() {
    if (m_held.offsets.size() == m_held.count && m_held.sizes.size() == m_held.count)
        return true;
    if (m_dataSignal->GetSampleLayout(m_held.data, m_held.count, m_held.sizes, m_held.offsets) ==
            DM::StorageResult::Ok &&
        m_held.offsets.size() == m_held.count && m_held.sizes.size() == m_held.count)
        return true;
    // A partial result is dropped so that GetRawSample and FormatValue cannot index into it.
    m_held.sizes.clear();
    m_held.offsets.clear();
    return false;
}

// The index counts from the start of the held block. The returned pointer leads into that block
// and is good no longer than the hold.
RawSample CGuiSignal::GetRawSample(int index) {
    if (!HoldsBlockOnThisThread() || index < 0 || static_cast<std::uint32_t>(index) >= m_held.count ||
        !DecodeHeldLayout())
        return {};
    const auto i = static_cast<std::size_t>(index);
    return {m_held.data + m_held.offsets[i], m_held.sizes[i]};
}

// Forgets the decoded layout but keeps the block held; the next access decodes it again.
void CGuiSignal::ClearSampleCache() {
    if (!HoldsBlockOnThisThread())
        return;
    m_held.sizes.clear();
    m_held.offsets.clear();
}

CString CGuiSignal::FormatValue(int index, bool showControlCharacters, bool escapeCharacters) {
    if (!HoldsBlockOnThisThread() || index < 0 || static_cast<std::uint32_t>(index) >= m_held.count ||
        m_currentPlugin == nullptr)
        return {};
    const CSignalTypePlugin::SampleLayout* sizes = nullptr;
    const CSignalTypePlugin::SampleLayout* offsets = nullptr;
    // Fixed-size samples need no layout, so the plugin gets null for both vectors.
    if (m_dataSignal->IsVaryingSize()) {
        if (!DecodeHeldLayout())
            return {};
        sizes = &m_held.sizes;
        offsets = &m_held.offsets;
    }
    return m_currentPlugin->FormatValue(m_held.data, index, showControlCharacters, escapeCharacters, sizes,
                                        offsets);
}

// Writes the outputs that are not null. For a gap that is the time alone, so callers set the
// others with SetDefaults beforehand.
void CGuiSignal::ReadHeldSample(std::uint32_t i, std::int64_t offset, std::int64_t* time, CString* text,
                                double* value, RawSample* raw) {
    const std::int64_t stamp = m_held.stamps[i];
    // The gap flag stays in the time, unlike in SampleWalker::Read, so the caller can tell a gap
    // from a value.
    if (time != nullptr)
        *time = ShiftStamp(stamp, offset);
    if (DM::IsGapStamp(stamp))
        return;
    const int index = static_cast<int>(i);
    if (text != nullptr)
        *text = FormatValue(index, true, true);
    if (value != nullptr && m_held.data != nullptr && m_currentPlugin != nullptr)
        *value = m_currentPlugin->GetDisplayValue(m_held.data, index);
    if (raw != nullptr)
        *raw = GetRawSample(index);
}

namespace {
void SetDefaults(std::int64_t* time, CString* text, double* value, RawSample* raw) {
    if (time != nullptr)
        *time = 0;
    if (text != nullptr)
        text->Empty();
    if (value != nullptr)
        *value = std::numeric_limits<double>::quiet_NaN();
    if (raw != nullptr)
        *raw = {};
}
}  // namespace

// A gap is a success too: true with the time set, NaN as value and empty text. False means the
// index could not be held, and then the outputs are at their defaults.
bool CGuiSignal::GetSampleAtIndex(std::int64_t index, std::int64_t* time, CString* text, double* value,
                                  RawSample* raw) {
    SetDefaults(time, text, value, raw);
    const std::int64_t offset = GetTimeOffset();
    SampleHold hold(*this);
    if (!hold.AtIndex(index))
        return false;
    ReadHeldSample(static_cast<std::uint32_t>(index - m_held.firstIndex), offset, time, text, value, raw);
    return true;
}

// Finds the last sample that is not a gap, or -1 if there is none. The answer is remembered until
// the data signal, the named index or the sample count changes.
std::int64_t CGuiSignal::GetLastValueSample() {
    const std::int64_t count = GetSampleCount();
    const std::int64_t named = m_dataSignal->GetLastValueSample();
    // SampleHold below enters the same lock again, so this relies on the lock being re-entrant for
    // its thread.
    CSingleLock lock(&m_signalLock, TRUE);
    if (m_lastValue.dataSignal == m_dataSignal && m_lastValue.named == named && m_lastValue.count == count)
        return m_lastValue.index;
    // A file written without this program may name none, or its last
    // sample, which can be a gap.
    std::int64_t index = named >= 0 && named < count ? named : count - 1;
    while (index >= 0) {
        // One hold per round: the block must be released before the one in front of it can be
        // taken.
        SampleHold hold(*this);
        if (!hold.AtIndex(index))
            return -1;  // unreadable now: looked for again next time
        const std::int64_t first = m_held.firstIndex;
        // In a block of samples 100 to 149 that are all gaps, index drops to 99, which ends this
        // loop and makes the next round take the block before.
        while (index >= first && DM::IsGapStamp(m_held.stamps[static_cast<std::size_t>(index - first)]))
            --index;
        if (index >= first)
            break;
    }
    m_lastValue = {m_dataSignal, named, count, index};
    return index;
}

bool CGuiSignal::GetSampleAtTime(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime,
                                 CString* text, double* value, RawSample* raw) {
    // The end time lies past the last half-open interval and would match no sample, so it is
    // mapped to the last one.
    if (time == GetEndTime()) {
        const std::int64_t last = GetSampleCount() - 1;
        if (index != nullptr)
            *index = last;
        return GetSampleAtIndex(last, sampleTime, text, value, raw);
    }
    if (index != nullptr)
        *index = -1;
    SetDefaults(sampleTime, text, value, raw);
    const std::int64_t offset = GetTimeOffset();
    const std::int64_t t = UnshiftTime(time, offset);
    SampleHold hold(*this);
    if (!hold.AtTime(t))
        return false;
    const DM::StampArray& stamps = m_held.stamps;
    // The first block is also served for times before its first stamp, but no sample is in effect
    // there.
    if (t < DM::StampTime(stamps[0]) || t >= DM::StampTime(stamps[m_held.count]))
        return false;
    // Finds the sample whose interval, from its stamp up to the next, contains t. For stamps 10,
    // 20, 30 and end 40, t = 25 gives 1. Of samples with equal stamps the last is found, as the
    // earlier ones have empty intervals. The last sample's interval ends at the end slot.
    std::int64_t lo = 0;
    std::int64_t hi = static_cast<std::int64_t>(m_held.count) - 1;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (t < DM::StampTime(stamps[static_cast<std::size_t>(mid)])) {
            hi = mid - 1;
        } else if (t < DM::StampTime(stamps[static_cast<std::size_t>(mid) + 1])) {
            if (index != nullptr)
                *index = m_held.firstIndex + mid;
            ReadHeldSample(static_cast<std::uint32_t>(mid), offset, sampleTime, text, value, raw);
            return true;
        } else {
            lo = mid + 1;
        }
    }
    return false;
}

// --- Value ranges

CGuiSignal::MinMaxEntry& CGuiSignal::GetMinMaxCache(std::int32_t type) { return m_minMaxCache[type]; }

// A stored range must be finite: an infinite end would pass min <= max and
// stay the signal's range for good.
void CGuiSignal::ValidateMinMaxCache(MinMaxEntry& entry) {
    // Progress beyond the sample count, such as 500 for a signal of 400 samples, cannot stem from
    // this data, so the scan starts anew.
    if (entry.progress <= 0 || entry.progress > m_dataSignal->GetSampleCount() || !std::isfinite(entry.min) ||
        !std::isfinite(entry.max) || !(entry.min <= entry.max))
        entry = MinMaxEntry();
}

double CGuiSignal::GetMin() { return GetMinMaxCache(GetTypeId()).min; }
double CGuiSignal::GetMax() { return GetMinMaxCache(GetTypeId()).max; }

// Widens the cached range a little per call: at least one round, then on until the tick count
// changes. entry.progress is the next sample to scan. Returns true when the range grew, so callers
// repeat the call to get through a long signal.
bool CGuiSignal::UpdateMinMax() {
    const std::int32_t type = GetTypeId();
    MinMaxEntry& entry = GetMinMaxCache(type);
    const std::int64_t count = m_dataSignal->GetSampleCount();
    if (type == kTypeBool || type == kTypeAlarm) {
        if (entry.progress < count - 1)
            entry = {count - 1, 0.0, 1.0};
        return false;
    }
    bool changed = false;
    // Skips NaN and infinities, which would spoil the range for later scans.
    const auto widen = [&](double value) {
        if (!std::isfinite(value))
            return;
        if (value < entry.min) {
            entry.min = value;
            changed = true;
        }
        if (value > entry.max) {
            entry.max = value;
            changed = true;
        }
    };
    const ULONGLONG start = GetTickCount64();
    do {
        // Types without numeric values have nothing to scan and are marked as finished.
        if (m_currentPlugin == nullptr || !m_currentPlugin->IsNumeric())
            entry.progress = count;
        if (entry.progress >= count)
            break;
        // A block drawn before tells its range from its summary: no block is read.
        double low = 0.0, high = 0.0;
        if (const std::uint32_t summarized = KeptValueRange(entry.progress, count, low, high); summarized > 0) {
            widen(low);
            widen(high);
            // Moves past the whole summarized block: from 1000 with 500 samples to 1500. The
            // continue leads to the clock test below, so summarized blocks are timed as well.
            entry.progress += summarized;
            continue;
        }
        // The scan reads each block once and keeps none: what the curves
        // keep stays as it is.
        DM::BlockReadIntentScope once(DM::BlockReadIntent::PassThrough);
        SampleHold hold(*this);
        // A thread that holds a block elsewhere scans on at a later call.
        const bool nested = HoldsBlockOnThisThread();
        if (!hold.AtIndex(entry.progress)) {
            if (nested)
                break;
            // The sample cannot be read, so the scan is ended instead of failing at the same place
            // on each call. ValidateMinMaxCache resets such a progress, as it exceeds the sample
            // count.
            entry.progress = std::numeric_limits<std::int64_t>::max();
            continue;
        }
        // Progress may lie inside a block that has grown: with 1200 scanned and a block starting
        // at 1000, the loop begins at i = 200.
        for (auto i = static_cast<std::uint32_t>(entry.progress - m_held.firstIndex); i < m_held.count; ++i) {
            if (DM::IsGapStamp(m_held.stamps[i]))
                continue;
            widen(m_currentPlugin->GetValue(m_held.data, static_cast<int>(i)));
        }
        entry.progress = m_held.firstIndex + m_held.count;
    } while (GetTickCount64() == start);
    if (changed && m_currentPlugin != nullptr)
        m_currentPlugin->SetAutoRange(entry.min, entry.max);
    return changed;
}

// Returns how many samples the kept summary covers, or 0 if none fits; min and max count just in
// the first case. first must be the index at which a block starts.
std::uint32_t CGuiSignal::KeptValueRange(std::int64_t first, std::int64_t count, double& min, double& max) {
    m_signalLock.Lock();
    std::uint32_t summarized = 0;
    const auto found = m_summaries.find(first);
    if (found != m_summaries.end()) {
        const KeptSummary& kept = found->second;
        // A summary reaching past count is refused, so the caller's progress cannot overshoot the
        // sample count it works with.
        if (kept.plugin == m_currentPlugin && kept.dataSignal == m_dataSignal && kept.count > 0 &&
            kept.count <= count - first && m_currentPlugin->GetSummaryValueRange(*kept.summary, min, max))
            summarized = kept.count;
    }
    m_signalLock.Unlock();
    return summarized;
}

// Widens min and max, which the caller sets beforehand, by the finite values in effect from from
// up to, but not including, to. True means the span was covered as far as blocks could be locked;
// false means the deadline passed first.
bool CGuiSignal::GetValueRangeInTime(std::int64_t from, std::int64_t to, double& min, double& max,
                                     ULONGLONG deadline) {
    if (m_currentPlugin == nullptr || !m_currentPlugin->IsNumeric())
        return true;
    std::int64_t t = from;
    for (;;) {
        std::int64_t blockStart = t;
        std::int64_t blockEnd = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t first = 0;
        const std::uint32_t count = LockSamples(blockStart, blockEnd, data, times, first);
        if (count == 0)
            return true;
        // Unlocks on each way out of the round, including the returns. It is declared after the
        // count test because a failed lock needs no unlock.
        struct Unlock {
            CGuiSignal* signal;
            ~Unlock() { signal->UnlockSamples(); }
        } unlock{this};
        // For a block strictly inside the span the time test per sample is skipped.
        const bool whole = DM::StampTime(times[0]) > from && DM::StampTime(times[count - 1]) < to;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (DM::IsGapStamp(times[i]))
                continue;
            // With from = 100, a sample at 90 counts if the next stamp is 100 or later. For the
            // last sample times[i + 1] is the end slot, so the read stays within the array.
            const std::int64_t at = DM::StampTime(times[i]);
            // The sample in effect at from counts too.
            const bool counts =
                whole || (at >= from && at < to) || (at < from && DM::StampTime(times[i + 1]) >= from);
            if (!counts)
                continue;
            const double value = m_currentPlugin->GetValue(data, static_cast<int>(i));
            if (!std::isfinite(value))
                continue;
            min = std::min(min, value);
            max = std::max(max, value);
        }
        // The next block starts where this one ends: at or after to it shows
        // nothing of the span.
        if (blockEnd >= to || blockEnd <= t)
            return true;
        t = blockEnd;
        // Tested after a block is done, so even a deadline already past yields one block. The
        // range found so far for the whole signal then stands in for the rest and may be wider
        // than the span's own.
        if (GetTickCount64() >= deadline) {
            const MinMaxEntry& seen = GetMinMaxCache(GetTypeId());
            min = std::min(min, seen.min);
            max = std::max(max, seen.max);
            return false;
        }
    }
}

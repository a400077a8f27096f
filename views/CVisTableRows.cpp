#include "views/CVisTable.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Log.h"
#include "foundation/TraceTime.h"
#include "platform/win32/systemtime.h"

namespace {

// A stamp's time: bit 62 is the gap mark, so the sign of bit 63 is carried
// into it again (display times may be negative).
std::int64_t TimeOf(std::int64_t stamp) { return stamp < 0 ? stamp | DM::kGapFlag : stamp & ~DM::kGapFlag; }
bool IsGap(std::int64_t stamp) { return (stamp & DM::kGapFlag) != 0; }

CVisTable::CTable::TickSource g_ticks = &GetTickCount;

// Keeps one block of a signal locked for a scope.
class BlockLock {
public:
    BlockLock(ITableSignal& signal, std::int64_t& time, std::int64_t& endTime, const std::int64_t*& times)
        : m_signal(signal), m_count(signal.LockBlock(time, endTime, times)) {}
    ~BlockLock() {
        if (m_count > 0)
            m_signal.UnlockBlock();
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    std::uint32_t Count() const { return m_count; }

private:
    ITableSignal& m_signal;
    std::uint32_t m_count;
};

std::uint8_t Blend(std::uint8_t flag, std::uint8_t alpha, std::uint8_t below) {
    return static_cast<std::uint8_t>((flag * alpha + (255 - alpha) * below) / 255);
}

// Walks a signal's samples block by block from the block holding position,
// forward (each block in order, then the block where the next begins) or
// backward (each block from its last sample, then the block before its
// first), one block locked at a time; visit(stamp, index in the block) says
// whether to go on. A lock that hands out a block already walked ends it.
template <class Visit>
void WalkBlocks(ITableSignal& signal, std::int64_t position, bool forward, Visit visit) {
    bool first = true;
    std::int64_t previousFirst = 0;
    for (;;) {
        std::int64_t time = position, next = 0;
        const std::int64_t* times = nullptr;
        BlockLock lock(signal, time, next, times);
        if (lock.Count() == 0)
            return;
        const std::int64_t blockFirst = TimeOf(times[0]);
        if (!first && (forward ? blockFirst <= previousFirst : blockFirst >= previousFirst))
            return;
        first = false;
        previousFirst = blockFirst;
        const std::uint32_t count = lock.Count();
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t i = forward ? k : count - 1 - k;
            if (!visit(times[i], i))
                return;
        }
        if (forward ? next <= position : blockFirst <= CVisTable::CTable::kSmallestTime)
            return;
        position = forward ? next : blockFirst - 1;
    }
}

}  // namespace

void CVisTable::CTable::SetTickSource(TickSource source) { g_ticks = source ? source : &GetTickCount; }

CVisTable::CTable::CTable(ITableDocument* document, std::int64_t startTime, int rows, bool withFlags,
                          bool blankUnselected)
    : m_startTime(startTime) {
    m_cursor = m_rows.end();  // m_rows is declared after m_cursor: constructed only now
    if (!document || rows < 1)
        return;
    // The lower limit starts at the smallest time, not at 0: signals with a
    // negative time offset have rows before 0.
    std::int64_t upper = kLargestTime, lower = kSmallestTime;
    const int signals = document->GetSignalCount();
    for (int i = 0; i < signals; ++i) {
        ITableSignal* signal = document->GetSignal(i);
        if (!signal || !signal->IsVisible())
            continue;
        const bool blank = blankUnselected && !signal->IsSelected();
        upper = InsertFollowingCells(*signal, i, startTime, upper, rows, blank);
        lower = InsertPrecedingCells(*signal, i, startTime, lower, std::max(rows - 1, 1), blank);
    }
    if (!withFlags)
        return;
    InsertPointFlags(*document, signals, rows, lower, upper);
    InsertShadings(*document, signals);
}

// When the walks did not fill both directions, every visible point flag is a
// row wherever it lies; otherwise those between the limits.
void CVisTable::CTable::InsertPointFlags(ITableDocument& document, int flagColumn, int wanted, std::int64_t lower,
                                         std::int64_t upper) {
    const bool fewRows = static_cast<std::int64_t>(m_rows.size()) < 2 * std::int64_t{wanted} - 1;
    const std::size_t flags = document.GetFlagCount();
    for (std::size_t i = 0; i < flags; ++i) {
        const TableFlag flag = document.GetFlag(i);
        if (flag.kind != doc::FlagKind::Flag || !flag.visible)
            continue;
        if (fewRows || (lower <= flag.time && flag.time <= upper))
            InsertCell(flag.time, flagColumn, document.GetFlagName(i), flag.colour);
    }
}

// Rows without a point flag take the shadings that cover them, blended over
// white in flag-list order; a shading open to the right leaves its end out.
void CVisTable::CTable::InsertShadings(ITableDocument& document, int flagColumn) {
    const std::size_t flags = document.GetFlagCount();
    for (auto& [time, row] : m_rows) {
        if (!row.cells.empty() && row.cells.front().column == flagColumn)
            continue;
        std::uint8_t red = 255, green = 255, blue = 255;
        bool shaded = false;
        for (std::size_t i = 0; i < flags; ++i) {
            const TableFlag flag = document.GetFlag(i);
            if (flag.time > time)
                break;
            if (flag.kind != doc::FlagKind::Shading || !flag.visible)
                continue;
            const __int128 end = __int128{flag.time} + flag.length + (flag.rightOpen ? 0 : 1);
            if (time >= end)
                continue;
            red = Blend(GetRValue(flag.colour), flag.alpha, red);
            green = Blend(GetGValue(flag.colour), flag.alpha, green);
            blue = Blend(GetBValue(flag.colour), flag.alpha, blue);
            shaded = true;
        }
        if (shaded)
            InsertCell(time, flagColumn, std::wstring(), RGB(red, green, blue));
    }
}

std::int64_t CVisTable::CTable::InsertFollowingCells(ITableSignal& signal, int column, std::int64_t start,
                                                     std::int64_t limit, int count, bool blank) {
    const std::int64_t end = signal.GetEndTime();
    const std::int64_t position = start < end ? start : std::max(end, kSmallestTime + 1) - 1;
    DWORD last = g_ticks();
    WalkBlocks(signal, position, true, [&](std::int64_t stamp, std::uint32_t i) {
        Watchdog(last, "CVisTable::CTable::InsertFollowingCells", __FILE__, __LINE__);
        const std::int64_t t = TimeOf(stamp);
        if (t < start)
            return true;
        if (t > limit)
            return false;
        if (IsGap(stamp))
            return true;  // a gap mark gives no cell and does not count
        InsertCell(t, column, blank ? std::wstring() : signal.FormatValue(i), 0);
        if (--count > 0)
            return true;
        m_rows.erase(std::next(m_cursor), m_rows.end());
        limit = t;
        return false;
    });
    return limit;
}

std::int64_t CVisTable::CTable::InsertPrecedingCells(ITableSignal& signal, int column, std::int64_t start,
                                                     std::int64_t limit, int count, bool blank) {
    if (start <= kSmallestTime)
        return limit;
    // The end time lies just past the last sample, where no block is found.
    const std::int64_t position = std::min(start, std::max(signal.GetEndTime(), kSmallestTime + 1)) - 1;
    DWORD last = g_ticks();
    WalkBlocks(signal, position, false, [&](std::int64_t stamp, std::uint32_t i) {
        Watchdog(last, "CVisTable::CTable::InsertPrecedingCells", __FILE__, __LINE__);
        const std::int64_t t = TimeOf(stamp);
        if (t >= start)
            return true;
        if (t < limit)
            return false;
        if (IsGap(stamp))
            return true;
        InsertCell(t, column, blank ? std::wstring() : signal.FormatValue(i), 0);
        if (--count > 0)
            return true;
        m_rows.erase(m_rows.begin(), m_cursor);
        limit = t;
        return false;
    });
    return limit;
}

void CVisTable::CTable::InsertCell(std::int64_t time, int column, std::wstring text, COLORREF colour) {
    m_cursor = m_rows.try_emplace(m_cursor, time);
    m_cursor->second.cells.push_front(Cell{std::move(text), column});
    m_cursor->second.colour = colour;
}

std::int64_t CVisTable::CTable::StepRows(int n) const {
    std::int64_t result = m_startTime;
    auto p = m_rows.lower_bound(m_startTime);
    if (p == m_rows.end()) {
        if (m_rows.empty())
            return m_startTime;
        p = std::prev(m_rows.end());
        ++n;  // the start lies just past the last row
    }
    for (; n < 0; ++n) {
        result = p->first;
        if (p == m_rows.begin())
            return result;
        --p;
    }
    for (; n > 0; --n) {
        result = p->first;
        if (++p == m_rows.end())
            return result;
    }
    return p->first;
}

// Slow walks go on, but say so in the log once a second.
void CVisTable::CTable::Watchdog(DWORD& last, const char* function, const char* file, int line) {
    const DWORD now = g_ticks();
    if (now - last <= kWatchdogMs)
        return;
    char text[512];
    std::snprintf(text, sizeof text, "LOOP_WATCHDOG triggered in %s() in %s(%i)", function, file, line);
    LogMessage(CAT_GENERAL, L"%hs", text);
    last = now;
}

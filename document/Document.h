// doc::Document is the data part of an open trace document, a base of
// COrvalenDoc: the handle on the open trace, the flag list, the signals in
// display order, the current signal and the anchor of a range selection, the
// document's time range, the relative-zero time and whether the signals carry
// relative time stamps. Views, graph panels, the table and the tool boxes work
// on it; as a vis::TimeFormatter it turns the document's times into text.
//
// It keeps no display state of its own: selection, visibility, stacking and
// the "Background" flag live in each signal and are read and written through
// doc::Signal. User-interface thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/FlagList.h"
#include "document/Signal.h"
#include "document/TimeFormatter.h"
#include "storage/trace/TraceHandle.h"

namespace doc {

class Document : public vis::TimeFormatter {
public:
    static constexpr std::int64_t kNoRelZeroTime = -1;

    // Attribute numbers of GetCommonAttribute and Select.
    static constexpr int kAttributeTypeId = 0;           // data-type id, as an unsigned 32-bit value
    static constexpr int kAttributeSourceIndex = 1;      // index of the signal's source
    static constexpr int kAttributeSourceTypeIndex = 2;  // type index of the signal's source
    static constexpr int kAttributeTimeOffset = 3;       // time offset in ns

    // Select kinds besides the attribute numbers.
    static constexpr int kSelectAll = -1;                 // every visible signal
    static constexpr int kSelectInvert = -2;              // invert the visible ones
    static constexpr int kSelectNone = -3;                // clear the selection
    static constexpr int kSelectNoneAndNoCurrent = -4;    // ... and the current and anchor index
    // Select value that matches any attribute value.
    static constexpr std::int64_t kAnyValue = -1;

    // Flag of Format and FormatTimeSpan: round instead of cutting off.
    static constexpr int kRound = 0x01;

    // No signals, no current or anchor index, an empty time range at the
    // program clock's present time, no relative-zero time.
    Document();
    // Frees the vector (not the signals), the flag list, and closes the trace.
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    DM::TraceHandle& GetTraceHandle() { return m_trace; }
    FlagList& GetFlagList() { return m_flagList; }
    const FlagList& GetFlagList() const { return m_flagList; }
    // Mutable: the graph's stack commands reorder it in place. The entries
    // belong to COrvalenDoc's CGuiSignals.
    std::vector<Signal*>& GetSignals() { return m_signals; }
    const std::vector<Signal*>& GetSignals() const { return m_signals; }

    // The getters repair an index that lies beyond the vector or names an
    // invisible signal to -1; the setters store without validation.
    Signal* GetCurrentSignal();
    int GetCurrentIndex();
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    int GetAnchorIndex();
    void SetAnchorIndex(int index) { m_anchorIndex = index; }

    // The next visible signal from index from in direction step (+1 or -1),
    // from itself excluded; -1 when there is none.
    int FindVisibleIndex(int from, int step) const;
    // {smallest start, largest end} of the visible signals (with their time
    // offsets); {DM::kMaxTime, 0} without one.
    std::pair<std::int64_t, std::int64_t> GetVisibleTimeRange() const;
    // The signals whose selected flag is set, visible or not.
    std::set<Signal*> GetSelectedSignals() const;
    // The value of attribute (kAttribute...) that every signal of the set
    // shares; -1 for an empty set, differing values or another attribute.
    static std::int64_t GetCommonAttribute(const std::set<Signal*>& signals, int attribute);
    // Selects by kind: an attribute number with a value (kAnyValue: every
    // visible signal, and the first visible one becomes current), or one of
    // the kSelect kinds. Invisible signals always end unselected. Whether any
    // selected flag changed.
    bool Select(int kind, std::int64_t value);
    // Numbers the stacks (runs of signals in display order whose members but
    // the last are "Background") 0, 1, ... and gives signals outside stacks
    // -1. {the selected signals in display order, the number of stacks}.
    std::pair<std::vector<Signal*>, int> RenumberStacks();
    // Sets every visible signal's "Background" flag from the stack indices
    // (on when the next visible signal is in the same stack) and makes signal
    // current and anchor (both -1 when it is not listed).
    void UpdateBackgroundFlags(Signal* signal);

    bool IsTimeRangeEmpty() const { return m_startTime >= m_endTime; }
    void SetStartTime(std::int64_t time) { m_startTime = time; }
    void SetEndTime(std::int64_t time) { m_endTime = time; }
    void SetRelZeroTime(std::int64_t time) { m_relZeroTime = time; }
    void SetRelativeStamps(bool relative) { m_relativeStamps = relative; }

    // A duration in ns by the current format's duration pattern; flags 0x01
    // (kRound) and 0x02 (without nanoseconds) count.
    std::wstring FormatTimeSpan(std::int64_t duration, int flags) const;

    // vis::TimeFormatter
    std::int64_t GetStartTime() const override { return m_startTime; }
    std::int64_t GetEndTime() const override { return m_endTime; }
    std::int64_t GetRelZeroTime() const override { return m_relZeroTime; }
    // The global relative display mode is on, or the signals carry relative
    // stamps and no relative-zero time is set.
    bool IsRelativeDisplay() const override;
    bool HasRelativeTimes() const override { return m_relativeStamps; }
    std::wstring Format(std::int64_t time, int flags, bool raw) const override;

protected:
    DM::TraceHandle m_trace;
    FlagList m_flagList;
    std::vector<Signal*> m_signals;  // display order; not owned
    std::int32_t m_currentIndex = -1;
    std::int32_t m_anchorIndex = -1;
    std::int64_t m_startTime;                   // ns since 1970
    std::int64_t m_endTime;                     // ns since 1970
    std::int64_t m_relZeroTime = kNoRelZeroTime;  // ns since 1970
    bool m_relativeStamps = false;

private:
    // Implementation details follow.
    // -1 when the index is out of the vector or names an invisible signal.
    std::int32_t Repaired(std::int32_t index) const;
};

}  // namespace doc

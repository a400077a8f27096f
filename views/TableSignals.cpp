/*
 * Adapts a document's signals and flags to the interfaces the table's rows read. A row asks the
 * document source for a signal, locks one block of it, formats samples by their index in that
 * block and unlocks it. Signal adapters are made on first request and kept by list position, while
 * flags are read from a snapshot of the flag list.
 */
#include "views/TableSignals.h"

namespace vis {

std::uint32_t SignalTableSource::LockBlock(std::int64_t& time, std::int64_t& endTime, const std::int64_t*& times) {
    m_lock.reset();
    const void* data = nullptr;
    std::int64_t firstIndex = 0;
    times = nullptr;
    m_lock.emplace(m_signal, time, endTime, data, times, firstIndex);
    const std::uint32_t count = m_lock->GetCount();
    // An empty lock is not held, so FormatValue gives empty texts until a block is locked.
    if (count == 0)
        m_lock.reset();
    return count;
}

std::wstring SignalTableSource::FormatValue(std::uint32_t index) const {
    if (!m_lock)
        return std::wstring();  // the signal formats only inside a lock
    return m_signal->FormatValue(static_cast<int>(index), m_text.showControlCharacters, m_text.escapeCharacters);
}

ITableSignal* DocumentTableSource::GetSignal(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_signals->size())
        return nullptr;
    doc::Signal* signal = (*m_signals)[static_cast<std::size_t>(index)];
    if (signal == nullptr)
        return nullptr;
    // Resizing moves only the owning pointers, so adapters already handed out stay where they are;
    // those past a shorter end are deleted.
    if (m_sources.size() != m_signals->size())
        m_sources.resize(m_signals->size());
    std::unique_ptr<SignalTableSource>& source = m_sources[static_cast<std::size_t>(index)];
    // Another signal at this position replaces the adapter, and a block the old one had locked is
    // released with it.
    if (!source || source->GetSignal() != signal)
        source = std::make_unique<SignalTableSource>(*signal, m_text);
    return source.get();
}

std::size_t DocumentTableSource::GetFlagCount() const {
    m_flagSnapshot.assign(m_flags->begin(), m_flags->end());
    return m_flagSnapshot.size();
}

const doc::Flag* DocumentTableSource::FlagAt(std::size_t index) const {
    // A differing count shows that the list has changed, or that GetFlagCount has not run yet.
    if (m_flagSnapshot.size() != m_flags->size())
        GetFlagCount();
    return index < m_flagSnapshot.size() ? m_flagSnapshot[index] : nullptr;
}

TableFlag DocumentTableSource::GetFlag(std::size_t index) const {
    TableFlag row;
    const doc::Flag* flag = FlagAt(index);
    if (flag == nullptr)
        return row;
    row.kind = flag->GetKind();
    row.visible = flag->IsVisible();
    row.time = flag->GetTime();
    flag->GetColor(row.colour);
    row.alpha = flag->GetAlpha();
    row.length = flag->GetDiff();
    row.rightOpen = flag->IsRightOpen();
    return row;
}

std::wstring DocumentTableSource::GetFlagName(std::size_t index) const {
    const doc::Flag* flag = FlagAt(index);
    return flag ? flag->GetName() : std::wstring();
}

}  // namespace vis

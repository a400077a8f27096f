// The table's rows read the document through ITableSignal and ITableDocument;
// these adapters answer for doc::Signal and for doc::Document's signal list
// and flag list. User-interface thread only, as the document is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/FlagList.h"
#include "document/Signal.h"
#include "views/TableSource.h"

namespace vis {

// How sample values become cell texts. The table's own: tabs and line
// breaks stay in the text (the cell shows them as arrows, a copy quotes
// them), and characters are escaped as the sample bar shows them, so CHAR
// 0x0A reads "(0A)" in both.
struct TableValueText {
    bool showControlCharacters = false;
    bool escapeCharacters = true;
};

class SignalTableSource final : public ITableSignal {
public:
    SignalTableSource(doc::Signal& signal, TableValueText text) : m_signal(&signal), m_text(text) {}
    ~SignalTableSource() { UnlockBlock(); }
    SignalTableSource(const SignalTableSource&) = delete;
    SignalTableSource& operator=(const SignalTableSource&) = delete;

    doc::Signal* GetSignal() const { return m_signal; }

    bool IsVisible() const override { return m_signal->IsVisible(); }
    bool IsSelected() const override { return m_signal->IsSelected(); }
    std::int64_t GetEndTime() const override { return m_signal->GetEndTime(); }
    // A block still locked is released first: one lock at a time.
    std::uint32_t LockBlock(std::int64_t& time, std::int64_t& endTime, const std::int64_t*& times) override;
    void UnlockBlock() override { m_lock.reset(); }
    std::wstring FormatValue(std::uint32_t index) const override;

private:
    doc::Signal* m_signal;  // not owned
    TableValueText m_text;
    std::optional<doc::SignalDataLock> m_lock;  // the block handed out, if any
};

// The signals (display order, hidden ones included) and the flags (time
// order) of one document.
class DocumentTableSource final : public ITableDocument {
public:
    // Both lists belong to the document and must outlive the source.
    DocumentTableSource(const std::vector<doc::Signal*>& signals, const doc::FlagList& flags,
                        TableValueText text = {})
        : m_signals(&signals), m_flags(&flags), m_text(text) {}
    explicit DocumentTableSource(const doc::Document& document, TableValueText text = {})
        : DocumentTableSource(document.GetSignals(), document.GetFlagList(), text) {}

    int GetSignalCount() const override { return static_cast<int>(m_signals->size()); }
    // The adapter of the signal at index; null outside the list. It lives
    // until the list puts another signal at that index.
    ITableSignal* GetSignal(int index) override;
    // Takes a snapshot of the list in time order that GetFlag and
    // GetFlagName read, so that walking the flags costs no search.
    std::size_t GetFlagCount() const override;
    TableFlag GetFlag(std::size_t index) const override;
    std::wstring GetFlagName(std::size_t index) const override;

private:
    const doc::Flag* FlagAt(std::size_t index) const;

    const std::vector<doc::Signal*>* m_signals;  // not owned
    const doc::FlagList* m_flags;                // not owned
    TableValueText m_text;
    std::vector<std::unique_ptr<SignalTableSource>> m_sources;  // by index, made when first asked
    mutable std::vector<const doc::Flag*> m_flagSnapshot;
};

}  // namespace vis

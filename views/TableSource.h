// What the table's rows read from a document: its signals in display order
// (visibility, selection, end time, samples block by block and their value
// texts) and its flags in time order. The document's data part answers
// through an adapter; tests answer with generated traces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/FlagKind.h"
#include "platform/win32/types.h"

// One signal as the rows walk it. Times are display times (stored time plus
// the signal's offset) in ns, as the signal's block lock hands them out: bit
// 62 of a stamp marks a gap sample, bit 63 is the sign.
class ITableSignal {
public:
    virtual bool IsVisible() const = 0;
    virtual bool IsSelected() const = 0;
    // The signal's end time: just past its last sample.
    virtual std::int64_t GetEndTime() const = 0;
    // Locks the block that holds time and returns its sample count, 0 when
    // nothing was locked. time becomes the block's first time, endTime the
    // time where the next block begins; times holds count + 1 stamps. One
    // block is locked at a time, until Unlock.
    virtual std::uint32_t LockBlock(std::int64_t& time, std::int64_t& endTime, const std::int64_t*& times) = 0;
    virtual void UnlockBlock() = 0;
    // The value text of the locked block's sample index.
    virtual std::wstring FormatValue(std::uint32_t index) const = 0;

protected:
    ~ITableSignal() = default;
};

// A flag as the rows need it.
struct TableFlag {
    doc::FlagKind kind = doc::FlagKind::None;  // point flags (the cursors too) and shadings show
    bool visible = false;
    std::int64_t time = 0;    // ns on the document's time axis
    COLORREF colour = 0;      // 0x00BBGGRR
    std::uint8_t alpha = 255;  // shadings: opacity over white
    std::int64_t length = 0;   // shadings: ns from time
    bool rightOpen = false;    // shadings: the end time is not covered
};

class ITableDocument {
public:
    // All signals of the list, hidden ones included; the flag column's index
    // is their count.
    virtual int GetSignalCount() const = 0;
    virtual ITableSignal* GetSignal(int index) = 0;
    // The flag list in time order.
    virtual std::size_t GetFlagCount() const = 0;
    virtual TableFlag GetFlag(std::size_t index) const = 0;
    virtual std::wstring GetFlagName(std::size_t index) const = 0;

protected:
    ~ITableDocument() = default;
};

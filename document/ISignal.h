// ISignal is what data-type plug-ins, tool boxes and the signal facade see of
// a document's signal: its texts, its time extent with the time offset
// applied, and its samples, borrowed one block at a time.
//
// The order of the virtual operations is part of the interface and never
// changes. Times are in ns; a time array handed out has count + 1 entries,
// the last one the time the block ends, and bit 62 of an entry marks a gap
// sample.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afx.h"

namespace DM {
class Signal;
class Source;
}  // namespace DM

// One sample's bytes inside a locked block.
struct RawSample {
    const void* data = nullptr;
    std::uint32_t size = 0;
};

class ISignal {
public:
    virtual ~ISignal() = default;

    virtual CString GetSymbol() = 0;
    // The technical name.
    virtual CString GetName() = 0;
    virtual CString GetComment() = 0;
    virtual CString GetUnit() = 0;
    virtual CString GetGroup() = 0;
    // Empty for a signal whose source is gone.
    virtual CString GetSourceName() = 0;
    // The storage key as text; flags keep it as "SignalId".
    virtual CString GetKey() = 0;
    // The data type the signal is shown as.
    virtual std::int32_t GetTypeId() = 0;
    virtual std::int64_t GetTimeOffset() = 0;
    // Null for a signal whose source is gone.
    virtual DM::Source* GetSource() = 0;
    virtual DM::Signal* GetStorageSignal() = 0;
    // The value range seen so far for the shown type.
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual std::int64_t GetStartTime() = 0;
    virtual std::int64_t GetEndTime() = 0;
    virtual std::int64_t GetSampleCount() = 0;
    // Locks the block that holds time and hands it out: time becomes its
    // first time stamp, endTime the time it ends. Returns the sample count, 0
    // when nothing was locked (then no UnlockSamples is due). A successful
    // lock keeps every other thread out of this signal's samples until the
    // matching UnlockSamples on the same thread.
    virtual std::uint32_t LockSamples(std::int64_t& time, std::int64_t& endTime, const void*& data,
                                      const std::int64_t*& times, std::int64_t& firstIndex) = 0;
    // Sizes and offsets of the locked block's samples; 0 when they decode.
    virtual int GetSampleSizes(std::vector<std::uint32_t>& sizes, std::vector<std::uint32_t>& offsets) = 0;
    virtual void UnlockSamples() = 0;
    // The sample in effect at time; each out pointer may be null. A gap
    // sample gives only its time (bit 62 set).
    virtual bool GetSampleAtTime(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime,
                                 CString* text, double* value, RawSample* raw) = 0;
    virtual bool GetSampleAtIndex(std::int64_t index, std::int64_t* time, CString* text, double* value,
                                  RawSample* raw) = 0;
    // The text of sample index of the locked block; empty without one.
    virtual CString FormatValue(int index, bool showControlCharacters, bool escapeCharacters) = 0;
};

// FileSplitSettings are a trace's recording settings for splitting into files
// by size or time and for ring buffers. Recording is not this program's: a
// document reads them from its record and writes them back unchanged.
#pragma once

#include <cstdint>

#include "foundation/TimeStamp.h"
#include "foundation/XmlKeptContent.h"

namespace DM {
class XmlString;
}

class FileSplitSettings {
public:
    static constexpr const char* kElementName = "FileSplitSettings";

    // The defaults, with AlignTime today 00:00:00 local time. Raises a
    // COleException when the system gives no local calendar date.
    FileSplitSettings();

    // Reads the optional "FileSplitSettings" child of the reader's current
    // element (each of its fields mandatory within it). AlignTime keeps whole
    // seconds. True when the reader has no errors afterwards. The element's
    // attributes and other children are kept as they stood.
    bool Load(DM::XmlString& reader);
    // Writes the element, what Load kept last; the writer's result of closing
    // it.
    bool Save(DM::XmlString& writer) const;

    std::int32_t m_splitMode = 0;       // "SplitMode"
    std::int32_t m_splitFileSize = 100; // "SplitFileSize"
    std::int32_t m_splitTimeValue = 1;  // "SplitTimeValue"
    std::int32_t m_splitTimeUnit = 2;   // "SplitTimeUnit"
    std::int32_t m_align = 1;           // "Align"
    CTimeStamp m_alignTime;             // "AlignTime", ns since 1970 in the file
    std::int32_t m_ringBuffer = 0;      // "RingBuffer"
    std::int32_t m_ringBufDays = 7;     // "RingBufDays"

private:
    DM::XmlKeptContent m_kept;
};

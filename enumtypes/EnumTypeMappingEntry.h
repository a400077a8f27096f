// EnumTypeMappingEntry is one row of an enumeration type: the raw values Min..Max
// (inclusive) are shown as Text and drawn at raw * A + B.
#pragma once

#include <cstdint>
#include <string>

namespace DM {
class XmlString;
}

struct EnumTypeMappingEntry {
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    std::wstring Text;
    double A = 1.0;  // scale factor
    double B = 0.0;  // offset

    // Back to the values above.
    void Reset();
    // raw * A + B, the raw value taken as a double first.
    double Scale(std::int64_t raw) const;

    // Reads the reader's current child (an "Entry" or "Default" element) into
    // this entry, from its defaults: "Min" and "Max" (required unless
    // minMaxOptional), "Text", "A" and "B". True when that element's reader
    // counted no error; the errors are not passed up, so the caller decides
    // what a faulty entry means.
    bool Load(DM::XmlString& reader, bool minMaxOptional);
    // Writes the element name: "Min" and "Max" when withMinMax, then "Text"
    // unless empty, "A" unless exactly 1 and "B" unless exactly 0.
    bool Save(DM::XmlString& writer, const char* name, bool withMinMax) const;
};

// EnumTypeDefinition is one enumeration type of a document: it maps ranges of
// raw integer sample values to texts and scaled values, so that a signal can
// show "Running" instead of 3 and be drawn on the scaled value. Definitions
// are values; copying one copies everything.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "enumtypes/EnumTypeMappingEntry.h"

class EnumTypeDefinition {
public:
    std::wstring Name;  // shown in a signal's "Enumeration" choice
    // The entries keyed by their Max, ascending.
    std::map<std::int64_t, EnumTypeMappingEntry> Mapping;
    // For raw values no entry covers; its Min and Max play no part.
    EnumTypeMappingEntry Default;
    // Where no entry covers a raw value, show the raw number instead of the
    // Default's text.
    bool RawAsDefault = false;
    // The scaled values the definition can produce (always including 0); a
    // signal showing it is drawn over this range.
    double ValueMin = 0.0;
    double ValueMax = 0.0;

    // The entry that covers raw, else the Default (usedDefault tells which).
    // Only the entry with the lowest Max not below raw is tried: with
    // overlapping ranges a raw value below that entry's Min falls to the
    // Default even when a wider entry covers it.
    const EnumTypeMappingEntry& FindEntry(std::int64_t raw, bool& usedDefault) const;
    const std::wstring& FindText(std::int64_t raw, bool& usedDefault) const;
    // raw * A + B of the covering entry or the Default.
    double GetValue(std::int64_t raw) const;
    // Recomputes ValueMin and ValueMax from the entries' ends, and from the
    // Default's B when it has a text and A is 0.
    void UpdateValueRange();

    // Reads the reader's current child, an "EnumTypeDefinition" element, into
    // this definition from scratch; its errors count in the reader too. A
    // faulty entry is skipped and a faulty Default reset, and either makes the
    // definition faulty. True when the definition's reader counted no error.
    bool Load(DM::XmlString& reader);
    // Writes one "EnumTypeDefinition" element; the writer's result of closing it.
    bool Save(DM::XmlString& writer) const;

private:
    void Reset();
    void LoadMapping(DM::XmlString& definition);
};

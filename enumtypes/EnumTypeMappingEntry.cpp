/*
 * Moves one row between XML and memory and scales raw values; Save and Load rely on the same
 * defaults, so a Text, A or B that Save leaves out comes back through the reset at the start of
 * Load.
 */
#include "enumtypes/EnumTypeMappingEntry.h"

#include "foundation/XmlString.h"

void EnumTypeMappingEntry::Reset() {
    *this = EnumTypeMappingEntry();
}

double EnumTypeMappingEntry::Scale(std::int64_t raw) const {
    // With A = 0.5 and B = 10, raw 3 gives 11.5; beyond 2^53 in magnitude the conversion to double
    // may round the raw value.
    return static_cast<double>(raw) * A + B;
}

bool EnumTypeMappingEntry::Load(DM::XmlString& reader, bool minMaxOptional) {
    Reset();
    DM::XmlString entry(false);
    if (!reader.EnterElement(entry, false))
        return false;
    if (entry.FindElement("Min", false, !minMaxOptional))
        entry.ReadInt64(Min);
    if (entry.FindElement("Max", false, !minMaxOptional))
        entry.ReadInt64(Max);
    if (entry.FindElement("Text", false, false))
        entry.ReadWString(Text);
    if (entry.FindElement("A", false, false))
        entry.ReadDouble(A);
    if (entry.FindElement("B", false, false))
        entry.ReadDouble(B);
    return entry.GetErrorCount() == 0;
}

bool EnumTypeMappingEntry::Save(DM::XmlString& writer, const char* name, bool withMinMax) const {
    writer.OpenElement(name, true);
    if (withMinMax) {
        writer.WriteInt64Element("Min", Min);
        writer.WriteInt64Element("Max", Max);
    }
    if (!Text.empty())
        writer.WriteWTextElement("Text", Text.c_str());
    // The comparison is exact, so an A of 1.0000001 is still written.
    if (A != 1.0)
        writer.WriteDoubleElement("A", A);
    if (B != 0.0)
        writer.WriteDoubleElement("B", B);
    return writer.CloseElement(true);
}

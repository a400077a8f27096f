/*
 * Looks up raw values in a map of ranges, computes the span of scaled values and moves a
 * definition to and from XML. FindText and GetValue both go through FindEntry, so text and drawn
 * value come from the same row. Load starts from a reset and computes the range last; Save leaves
 * the range out, because Load derives it again.
 */
#include "enumtypes/EnumTypeDefinition.h"

#include "foundation/XmlString.h"

const EnumTypeMappingEntry& EnumTypeDefinition::FindEntry(std::int64_t raw, bool& usedDefault) const {
    // With entries 0..4 and 10..20, raw 7 finds the key 20 but lies below its Min of 10, so the
    // Default is returned; raw 25 finds no key and gets the Default too.
    auto candidate = Mapping.lower_bound(raw);
    usedDefault = candidate == Mapping.end() || raw < candidate->second.Min;
    return usedDefault ? Default : candidate->second;
}

const std::wstring& EnumTypeDefinition::FindText(std::int64_t raw, bool& usedDefault) const {
    return FindEntry(raw, usedDefault).Text;
}

double EnumTypeDefinition::GetValue(std::int64_t raw) const {
    bool usedDefault = false;
    return FindEntry(raw, usedDefault).Scale(raw);
}

void EnumTypeDefinition::UpdateValueRange() {
    // Starting both ends at 0 keeps ValueMin <= 0 <= ValueMax, so a value can pass at most one of
    // the two tests in take.
    ValueMin = ValueMax = 0.0;
    auto take = [this](double value) {
        if (value < ValueMin)
            ValueMin = value;
        else if (value > ValueMax)
            ValueMax = value;
    };
    for (const auto& [max, entry] : Mapping) {
        // Scale is linear, so the two ends bound the entry; with a negative A the larger value
        // comes from Min.
        take(entry.Scale(entry.Min));
        take(entry.Scale(entry.Max));
    }
    // With any other A the Default's value varies with the raw value and has no fixed end to take.
    if (!Default.Text.empty() && Default.A == 0.0)
        take(Default.B);
}

void EnumTypeDefinition::Reset() {
    Name.clear();
    Mapping.clear();
    Default.Reset();
    RawAsDefault = false;
    ValueMin = ValueMax = 0.0;
}

bool EnumTypeDefinition::Load(DM::XmlString& reader) {
    Reset();
    DM::XmlString definition(false);
    if (!reader.EnterElement(definition, true))
        return false;
    if (definition.FindElement("Name", false, true))
        definition.ReadWString(Name);
    if (definition.FindElement("Mapping", false, true))
        LoadMapping(definition);
    if (definition.FindElement("RawAsDefault", false, false)) {
        std::int64_t rawAsDefault = 0;
        definition.ReadInt64(rawAsDefault);
        RawAsDefault = rawAsDefault != 0;
    }
    UpdateValueRange();
    return definition.GetErrorCount() == 0;
}

// definition's current child is the "Mapping" element.
void EnumTypeDefinition::LoadMapping(DM::XmlString& definition) {
    DM::XmlString mapping(false);
    if (!definition.EnterElement(mapping, true))
        return;
    while (mapping.FindElement("Entry", true, false)) {
        EnumTypeMappingEntry entry;
        if (!entry.Load(mapping, false)) {
            // An entry's own errors stay in its reader, so one is added here to make Load return
            // false.
            definition.AddError();
            continue;
        }
        // A later entry with the same Max replaces an earlier one.
        Mapping[entry.Max] = entry;
    }
    if (mapping.FindElement("Default", false, false) && !Default.Load(mapping, true)) {
        definition.AddError();
        Default.Reset();
    }
}

bool EnumTypeDefinition::Save(DM::XmlString& writer) const {
    writer.OpenElement("EnumTypeDefinition", true);
    writer.WriteWTextElement("Name", Name.c_str());
    writer.OpenElement("Mapping", true);
    for (const auto& [max, entry] : Mapping)
        entry.Save(writer, "Entry", true);
    Default.Save(writer, "Default", false);
    writer.CloseElement(true);
    writer.WriteInt64Element("RawAsDefault", RawAsDefault ? 1 : 0);
    return writer.CloseElement(true);
}

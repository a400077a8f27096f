/*
 * Holds the views' settings and turns the current time format into patterns and a zoom limit. One
 * table of keys drives reading and writing for both files and registry, and each load ends in
 * ClampAndDeriveModes, which repairs ranges and rebuilds the fields that are not stored. A format
 * number carries two facts: its group of four is the style, and its remainder by 4 is the
 * precision, from seconds (0) to nanoseconds (3). The pattern lists are loaded on first use and
 * indexed by that number.
 */
#include "services/app/Settings.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "foundation/TextHelpers.h"
#include "foundation/TimeUnits.h"
#include "foundation/XmlString.h"
#include "platform/mfc/registry_profile.h"
#include "resources/resource.h"

namespace vis {

namespace {

// The field of a stored value.
using Field = std::variant<int*, NameShortening*, AutoFormatFlags*, bool*>;

// MiscSettings uses the same section, so a key name here must not repeat one of its names.
constexpr wchar_t kRegistrySection[] = L"Settings";
constexpr const char* kGroupElement = "vis";

// Widens character by character, which is right for ASCII only; the key names and the JSON from
// ToJson keep to that.
std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

// How an integer read from a store becomes the field.
void Assign(const Field& field, std::int64_t value) {
    // A shortening rule matches none of the branches and stays untouched; callers handle it as
    // JSON before they come here.
    if (auto* number = std::get_if<int*>(&field))
        **number = static_cast<int>(value);
    else if (auto* flags = std::get_if<AutoFormatFlags*>(&field))
        (*flags)->SetBits(static_cast<std::uint8_t>(value));  // the low 8 bits
    else if (auto* on = std::get_if<bool*>(&field))
        **on = value != 0;
}

std::int64_t NumberOf(const Field& field) {
    if (auto* number = std::get_if<int*>(&field))
        return **number;
    if (auto* flags = std::get_if<AutoFormatFlags*>(&field))
        return (*flags)->GetBits();
    if (auto* on = std::get_if<bool*>(&field))
        return **on ? 1 : 0;
    return 0;
}

void LoadPatterns(UINT id, std::vector<std::wstring>& patterns) {
    CString text;
    text.LoadString(id);
    std::vector<CString> fields;
    SplitString(text, -1, &fields, L',', true);
    // The position in the list is the format number, so the order of the patterns in the string
    // resource matters.
    for (const CString& field : fields)
        patterns.emplace_back(field.GetString());
}

std::wstring PatternAt(const std::vector<std::wstring>& patterns, int index) {
    return index >= 0 && index < static_cast<int>(patterns.size()) ? patterns[index] : std::wstring();
}

}  // namespace

// One stored value: its name in the registry and in XML, and its field.
struct Settings::Key {
    const char* name;
    // Points into the Settings object that built the key, so a key must not outlive that object.
    Field field;
};

// The keys in the order in which every store writes them.
std::vector<Settings::Key> Settings::Keys() {
    // Built anew on each call, so that a copied Settings hands out pointers to its own fields. The
    // mode and the two kept formats are absent because they are derived from TimeFormat.
    return {
        {"TimeFormat", &m_timeFormat},
        {"PrimaryHdrText", &m_primaryHdrText},
        {"SecondaryHdrText", &m_secondaryHdrText},
        {"SymbolShortening", &m_symbolShortening},
        {"NameShortening", &m_nameShortening},
        {"AutoFormat", &m_dataTypeView.autoFormat},
        {"LabelBar", &m_labelBar},
        {"RedCurSampleBar", &m_redCurSampleBar},
        {"BlueCurSampleBar", &m_blueCurSampleBar},
        {"LastSampleBar", &m_lastSampleBar},
        {"CurveColorValues", &m_curveColorValues},
        {"CompactGraphView", &m_dataTypeView.compactGraphView},
        {"UnitBar", &m_unitBar},
    };
}

Settings::Settings() { Reset(); }

void Settings::Reset() {
    m_timeFormat = 1;
    // Formats 1 and 9 share the precision 1 (milliseconds), one for each mode. The pattern lists
    // are not settings and stay loaded.
    m_storedFormat[0] = 1;
    m_storedFormat[1] = 9;
    m_primaryHdrText = kLabelSymbol;
    m_secondaryHdrText = kLabelName;
    m_symbolShortening = NameShortening{};
    m_nameShortening = NameShortening{};
    m_labelBar = 0;
    m_redCurSampleBar = true;
    m_blueCurSampleBar = true;
    m_lastSampleBar = true;
    m_curveColorValues = false;
    m_unitBar = false;
    m_relative = false;
    m_dataTypeView.Reset();
}

void Settings::ReadFromFile(DM::XmlString& reader) {
    for (const Key& key : Keys()) {
        if (!reader.FindElement(key.name, false, true))
            continue;
        // The kind of field decides how the element's text is read; a value that fails to read
        // leaves the field as it was.
        if (auto* rule = std::get_if<NameShortening*>(&key.field)) {
            std::string json;
            if (reader.ReadText(json))
                (*rule)->FromJson(json);
        } else if (std::holds_alternative<int*>(key.field)) {
            std::int32_t value = 0;
            if (reader.ReadInt32(value))
                Assign(key.field, value);
        } else if (std::holds_alternative<AutoFormatFlags*>(key.field)) {
            std::uint8_t value = 0;
            if (reader.ReadUInt8(value))
                Assign(key.field, value);
        } else {
            bool value = false;
            if (reader.ReadBool(value))
                Assign(key.field, value ? 1 : 0);
        }
    }
    ClampAndDeriveModes();
}

void Settings::WriteToFile(DM::XmlString& writer) {
    writer.OpenElement(kGroupElement, true);
    for (const Key& key : Keys()) {
        if (auto* rule = std::get_if<NameShortening*>(&key.field))
            writer.WriteTextElement(key.name, (*rule)->ToJson().c_str());
        else
            writer.WriteInt64Element(key.name, NumberOf(key.field));
    }
    writer.CloseElement(true);
}

void Settings::LoadFromRegistry(CRegistryProfile& profile) {
    for (const Key& key : Keys()) {
        const std::wstring name = Widen(key.name);
        if (auto* rule = std::get_if<NameShortening*>(&key.field)) {
            // A missing value reads as an empty text, which keeps the rule.
            const CString json = profile.GetProfileString(kRegistrySection, name.c_str(), L"");
            (*rule)->FromJson(std::string(WideToUtf8(json).GetString()));
        } else {
            // Passing the current number as the default makes a missing value assign itself again.
            const int current = static_cast<int>(NumberOf(key.field));
            Assign(key.field, static_cast<int>(profile.GetProfileInt(kRegistrySection, name.c_str(), current)));
        }
    }
    ClampAndDeriveModes();
}

void Settings::SaveToRegistry(CRegistryProfile& profile) {
    for (const Key& key : Keys()) {
        const std::wstring name = Widen(key.name);
        if (auto* rule = std::get_if<NameShortening*>(&key.field))
            profile.WriteProfileString(kRegistrySection, name.c_str(), Widen((*rule)->ToJson().c_str()).c_str());
        else
            profile.WriteProfileInt(kRegistrySection, name.c_str(), static_cast<int>(NumberOf(key.field)));
    }
}

void Settings::ClampAndDeriveModes() {
    m_timeFormat = std::clamp(m_timeFormat, 0, kTimeFormatCount - 1);
    // The primary line stops at kLabelSourceName; only the secondary one may be kLabelNone.
    m_primaryHdrText = std::clamp(m_primaryHdrText, 0, 3);
    m_secondaryHdrText = std::clamp(m_secondaryHdrText, 0, 4);
    // The other mode starts with the same precision: absolute display in the
    // date-and-time style, relative display in the total-hours style.
    m_relative = m_timeFormat > 7;
    // Format 6 keeps 6 for absolute display and 6 % 4 + 8 = 10 for relative; format 14 keeps 14
    // for relative and 14 % 4 = 2 for absolute.
    if (m_timeFormat < 8) {
        m_storedFormat[0] = m_timeFormat;
        m_storedFormat[1] = m_timeFormat % 4 + 8;
    } else {
        m_storedFormat[0] = m_timeFormat % 4;
        m_storedFormat[1] = m_timeFormat;
    }
}

void Settings::SetTimeFormat(int format) {
    m_timeFormat = format;
    // This replaces the format kept for the other mode as well; SetRelativeTime, in contrast,
    // leaves both kept formats alone.
    ClampAndDeriveModes();
}

void Settings::SetRelativeTime(bool relative) {
    m_relative = relative;
    m_timeFormat = m_storedFormat[relative ? 1 : 0];
}

void Settings::SetTimeFormats(bool relative, int absoluteFormat, int relativeFormat) {
    // Each format is held in its own half, so 9 given as the absolute format becomes 7. The two
    // precisions may differ here, but only the current format is stored, and a later load derives
    // the other from it.
    m_storedFormat[0] = std::clamp(absoluteFormat, 0, kTimeFormatCount / 2 - 1);
    m_storedFormat[1] = std::clamp(relativeFormat, kTimeFormatCount / 2, kTimeFormatCount - 1);
    m_relative = relative;
    m_timeFormat = m_storedFormat[relative ? 1 : 0];
}

void Settings::SetPrimaryHdrText(int kind) { m_primaryHdrText = std::clamp(kind, 0, 3); }

void Settings::SetSecondaryHdrText(int kind) { m_secondaryHdrText = std::clamp(kind, 0, 4); }

void Settings::LoadTimeFormatPatterns() {
    // The absolute list doubles as the mark that loading is done; LoadPatterns appends, so a
    // second run would lengthen the lists.
    if (!m_absolutePatterns.empty())
        return;
    LoadPatterns(IDS_TIME_FORMAT_PATTERNS, m_absolutePatterns);
    LoadPatterns(IDS_DURATION_PATTERNS, m_relativePatterns);
}

std::wstring Settings::GetAbsoluteTimePattern(int index) {
    LoadTimeFormatPatterns();
    return PatternAt(m_absolutePatterns, index);
}

std::wstring Settings::GetTimeFormatPattern(int flags) {
    if (flags & kDateOnly)
        return L"%x";
    LoadTimeFormatPatterns();
    // The flags work on a copy, and the steps build on each other: the date is dropped first, then
    // nanoseconds, then the finest precision is chosen, then the total-hours style.
    int a = m_timeFormat;
    // Moves to the same precision without the date: 2 becomes 6.
    if ((flags & kWithoutDate) && a < 4)
        a += 4;
    if ((flags & kWithoutNanoseconds) && a % 4 == 3)
        a -= 1;
    // Picks the last format of the current group of four. Coming after the step above, it wins
    // over kWithoutNanoseconds: 3 drops to 2 and returns to 3.
    if (flags & kFinestPrecision)
        a = a <= 3 ? 3 : a <= 7 ? 7 : a < 12 ? 11 : 15;
    // Keeps the precision and changes the style: 7 becomes 7 % 4 + 8 = 11.
    if ((flags & kTotalHours) && a < 8)
        a = a % 4 + 8;
    return PatternAt(m_absolutePatterns, a);
}

std::wstring Settings::GetDurationPattern(int flags, std::optional<std::int64_t> spanNs) {
    LoadTimeFormatPatterns();
    int a = m_timeFormat;
    if (a < 8) {
        // The span's length, not the chosen style, decides about days: format 1 with a span of one
        // hour becomes 5, and format 5 with a span of exactly one day becomes 1. Formats from 8 on
        // skip this.
        if (spanNs && *spanNs < kNsPerDay) {
            if (a < 4)
                a += 4;  // the forms without days
        } else if (a >= 4) {
            a -= 4;  // the forms with days
        }
    }
    // Of the flags, only this one has an effect on durations.
    if ((flags & kWithoutNanoseconds) && a % 4 == 3)
        a -= 1;
    return PatternAt(m_relativePatterns, a);
}

double Settings::GetTimeResolution() const {
    // 2^-23, 2^-13, 2^-3 and 2^7 pixels per ns for seconds, ms, µs and ns,
    // each a hair above the power of two.
    static constexpr int kExponents[4] = {-23, -13, -3, 7};
    // The next double above 1. ldexp changes only the exponent, so the excess survives and a scale
    // of exactly the power of two still lies below the limit.
    constexpr double kJustAbove = 1.0 + 0x1p-52;
    // Format 9 has the precision 9 % 4 = 1, which gives 2^-13 pixels per ns, about 122 per
    // millisecond.
    return std::ldexp(kJustAbove, kExponents[m_timeFormat % 4]);
}

int Settings::GetSampleBarRowCount() const {
    // The label bar is an integer, and any value but 0 counts as one row; the defaults give 3
    // rows.
    return (m_labelBar != 0 ? 1 : 0) + (m_redCurSampleBar ? 1 : 0) + (m_blueCurSampleBar ? 1 : 0) +
           (m_lastSampleBar ? 1 : 0) + (m_unitBar ? 1 : 0);
}

}  // namespace vis

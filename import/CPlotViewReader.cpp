#include "import/CPlotViewReader.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <regex>
#include <utility>

#include "document/CGuiSignal.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "import/ReportJson.h"
#include "platform/win32/utf8.h"

namespace {

using Json = rapidjson::Value;
using report_json::ArrayMember;
using report_json::IsTrue;
using report_json::Member;
using report_json::StartsWith;
using report_json::StringMember;
using report_json::View;

// Hands a reader's events to a document as they come, refusing the first value
// beyond the limit (the reader then stops).
class CountingHandler {
public:
    using Ch = char;
    CountingHandler(rapidjson::Document& target, std::size_t limit) : m_target(target), m_left(limit) {}
    bool Exhausted() const { return m_exhausted; }

    bool Null() { return Count() && m_target.Null(); }
    bool Bool(bool b) { return Count() && m_target.Bool(b); }
    bool Int(int i) { return Count() && m_target.Int(i); }
    bool Uint(unsigned i) { return Count() && m_target.Uint(i); }
    bool Int64(std::int64_t i) { return Count() && m_target.Int64(i); }
    bool Uint64(std::uint64_t i) { return Count() && m_target.Uint64(i); }
    bool Double(double d) { return Count() && m_target.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
        return Count() && m_target.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
        return Count() && m_target.String(text, length, copy);
    }
    bool StartObject() { return Count() && m_target.StartObject(); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
        return Count() && m_target.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return m_target.EndObject(members); }
    bool StartArray() { return Count() && m_target.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return m_target.EndArray(elements); }

private:
    bool Count() {
        if (m_left == 0) {
            m_exhausted = true;
            return false;
        }
        --m_left;
        return true;
    }

    rapidjson::Document& m_target;
    std::size_t m_left;
    bool m_exhausted = false;
};


// A signal id: a non-negative JSON integer. Anything else counts as absent.
bool SignalId(const Json& value, std::uint64_t& id) {
    if (!value.IsUint64())
        return false;
    id = value.GetUint64();
    return true;
}

// A number written with a fraction or an exponent; an integer is not one.
const Json* FloatMember(const Json& obj, const char* name) {
    const Json* value = Member(obj, name);
    return value && value->IsDouble() ? value : nullptr;
}

// Six decimals, as "%f" writes them in the C locale ("nan" for not-a-number).
std::wstring Fixed(double value) {
    char text[400];  // the longest double in fixed notation takes 309 digits before the point
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return platform::Utf8ToWide(std::string(text, result.ptr));
}

// The range seen of the signal's values; NaN for a signal that has none
// (nothing seen leaves the lowest end above the highest).
std::pair<double, double> ValueRange(CGuiSignal& signal) {
    const double min = signal.GetMin();
    const double max = signal.GetMax();
    if (!(min <= max))
        return {NAN, NAN};
    return {min, max};
}

// The shared "attributes" of every signal that has none of its own.
const Json& EmptyAttributes() {
    static const Json empty(rapidjson::kObjectType);
    return empty;
}

const wchar_t* LineStyleOf(std::string_view style) {
    if (style == "--")
        return L"2";
    if (style == "-.")
        return L"4";
    if (style == ":")
        return L"3";
    if (style == " ")
        return L"0";
    return L"1";
}

// Which colour a marker takes: none set, black, or the line's.
enum class MarkerColor { kUnset, kBlack, kLine };

// The marker style by the first character, and its colour.
std::pair<const wchar_t*, MarkerColor> MarkerStyleOf(std::string_view style) {
    switch (style.empty() ? '\0' : style.front()) {
    case '*':
        return {L"2", MarkerColor::kBlack};
    case '+':
        return {L"3", MarkerColor::kLine};
    case '.':
        return {L"7", MarkerColor::kLine};
    case 'o':
        return {L"6", MarkerColor::kBlack};
    case 'x':
        return {L"1", MarkerColor::kLine};
    default:
        return {L"0", MarkerColor::kUnset};
    }
}

// A JSON integer other than 0; true, false and 1.0 are none.
bool IsNonZeroInteger(const Json* value) {
    return value && ((value->IsInt64() && value->GetInt64() != 0) || (value->IsUint64() && value->GetUint64() != 0));
}

}  // namespace

std::uint32_t ParseReportColor(std::string_view text) {
    if (text.empty() || text.front() != '#')
        return 0;
    std::uint32_t color = 0;  // digits beyond eight shift the earliest out
    for (char c : text.substr(1)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        color = (color << 4) | static_cast<std::uint32_t>(digit);
    }
    return color & 0xFFFFFF;
}

CPlotViewReader::JsonParse CPlotViewReader::ParseJson(rapidjson::Document& json, std::string_view text) {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    CountingHandler counter(json, kMaxJsonValues);
    bool parsed = false;
    auto parse = [&](rapidjson::Document&) {
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(input, counter).IsError();
        return parsed;
    };
    json.Populate(parse);
    if (parsed)
        return JsonParse::kParsed;
    json.SetNull();
    return counter.Exhausted() ? JsonParse::kTooManyValues : JsonParse::kNotJson;
}

void CPlotViewReader::Reset() {
    m_template.clear();
    m_lists.clear();
    m_styles.clear();
    m_entries.clear();
    m_axisGroups.clear();
}

void CPlotViewReader::Read(IOrvalenDocument& document, const rapidjson::Value& root) {
    const Json* views = ArrayMember(root, "views");
    const Json* view = views && !views->Empty() ? &(*views)[0] : nullptr;
    const Json* traces = ArrayMember(root, "traces");
    if (!view || !view->IsObject() || !traces)
        return;
    ReadSignalIds(*view);
    ReadTraces(document, *traces);
    if (const Json* subPlots = ArrayMember(*view, "subPlots"))
        ReadSubPlots(*subPlots);
}

void CPlotViewReader::ReadSignalIds(const rapidjson::Value& view) {
    const Json* ids = ArrayMember(view, "signalIds");
    if (!ids)
        return;
    for (rapidjson::SizeType i = 0; i < ids->Size(); ++i) {
        std::uint64_t id = 0;
        if (SignalId((*ids)[i], id))
            m_entries.insert_or_assign(id, PlotSignalEntry(static_cast<std::int32_t>(i)));
    }
}

void CPlotViewReader::ReadTraces(IOrvalenDocument& document, const rapidjson::Value& traces) {
    // A trace signal as far as it is used: id, "path", "name" and the name key.
    struct TraceSignal {
        std::uint64_t id;
        const Json* object;
        std::string_view path, name;
        std::string key;
    };
    struct Trace {
        std::string_view uuid;
        std::vector<TraceSignal> signals;
    };
    std::vector<Trace> usable;
    for (const Json& trace : traces.GetArray()) {
        const Json* uuid = StringMember(trace, "uuid");
        if (!uuid)
            continue;
        Trace& read = usable.emplace_back(Trace{View(*uuid), {}});
        const Json* signals = ArrayMember(trace, "signals");
        if (!signals)
            continue;
        for (const Json& signal : signals->GetArray()) {
            const Json* id = Member(signal, "id");
            const Json* path = StringMember(signal, "path");
            const Json* name = StringMember(signal, "name");
            TraceSignal item{0, &signal, {}, {}, {}};
            if (!id || !SignalId(*id, item.id) || !path || !name)
                continue;
            item.path = View(*path);
            item.name = View(*name);
            item.key = std::string(item.name);
            // A computed signal's name alone is not unique: its path joins it.
            if (IsNonZeroInteger(Member(signal, "isExpression")))
                item.key += "/" + std::string(item.path);
            read.signals.push_back(std::move(item));
        }
    }

    // A signal left out of "signalIds" takes the position of a listed one of
    // the same name key.
    std::map<std::string, std::int32_t> positions;
    for (const Trace& trace : usable) {
        for (const TraceSignal& signal : trace.signals) {
            const auto entry = m_entries.find(signal.id);
            if (entry != m_entries.end())
                positions[signal.key] = entry->second.viewPosition;
        }
    }

    const std::multimap<std::string, std::int32_t> mapping = document.GetSignalMapping();
    for (const Trace& trace : usable) {
        const std::string prefix = std::string(trace.uuid) + "/";
        for (const TraceSignal& signal : trace.signals) {
            auto entry = m_entries.find(signal.id);
            if (entry == m_entries.end()) {
                const auto position = positions.find(signal.key);
                entry = m_entries.emplace(signal.id, PlotSignalEntry(position == positions.end() ? -1 : position->second))
                            .first;
            }
            auto range = mapping.equal_range(prefix + signal.key);
            if (range.first == range.second)
                range = mapping.equal_range(prefix + std::string(signal.path));
            const Json* attributes = Member(*signal.object, "attributes");
            if (!attributes || !attributes->IsObject())
                attributes = &EmptyAttributes();
            for (auto it = range.first; it != range.second; ++it) {
                CGuiSignal* shown = document.FindGuiSignalByDirBlockId(it->second);
                if (!shown)
                    continue;
                PlotSignalEntry& target = entry->second;
                target.name = std::string(signal.name);
                target.attributes = attributes;
                target.dirBlockIds.insert(it->second);
                std::tie(target.min, target.max) = ValueRange(*shown);
            }
        }
    }
}

void CPlotViewReader::ReadSubPlots(const rapidjson::Value& subPlots) {
    for (const Json& subPlot : subPlots.GetArray()) {
        const Json* axes = ArrayMember(subPlot, "axes");
        if (!axes || axes->Empty())
            continue;
        std::int32_t best = -1;
        PlotSignalEntry* front = nullptr;
        for (const Json& axis : axes->GetArray())
            ReadAxis(axis, m_axisGroups.emplace_back(), best, front);
        if (front)
            front->front = true;
    }
}

void CPlotViewReader::ReadAxis(const rapidjson::Value& axis, PlotAxisGroup& group, std::int32_t& best,
                               PlotSignalEntry*& front) {
    if (const Json* signals = ArrayMember(axis, "signals")) {
        for (const Json& value : signals->GetArray()) {
            std::uint64_t id = 0;
            const auto found = SignalId(value, id) ? m_entries.find(id) : m_entries.end();
            if (found == m_entries.end())
                continue;
            PlotSignalEntry& entry = found->second;
            entry.axisGroup = &group;
            group.members.push_back(id);
            if (std::isnan(group.min) || group.min > entry.min)
                group.min = entry.min;
            if (std::isnan(group.max) || group.max < entry.max)
                group.max = entry.max;
            if (entry.viewPosition > best && !entry.dirBlockIds.empty()) {
                front = &entry;
                best = entry.viewPosition;
            }
        }
    }
    const bool optional = IsTrue(Member(axis, "valueLimitsOptional"));
    const Json* limits = ArrayMember(axis, "valueLimits");
    if (limits && limits->Size() == 2) {
        // Optional limits only narrow the data's range; NaN compares false.
        const Json& lower = (*limits)[0];
        const Json& upper = (*limits)[1];
        if (lower.IsDouble() && (!optional || lower.GetDouble() > group.min))
            group.min = lower.GetDouble();
        if (upper.IsDouble() && (!optional || upper.GetDouble() < group.max))
            group.max = upper.GetDouble();
    } else {
        group.limitsMissing = true;
    }
    const Json* text = Member(axis, "depictTextValues");
    if (text && text->IsBool())
        group.textValues = text->GetBool();
}

const ViewTemplate& CPlotViewReader::BuildTemplate(IOrvalenDocument& document) {
    m_template.clear();
    m_lists.clear();
    for (const auto& [id, entry] : m_entries) {
        if (!entry.attributes)
            continue;
        const SettingOverrides& list = m_lists.insert_or_assign(id, BuildSettingOverrides(document, entry)).first->second;
        for (std::int32_t dirBlockId : entry.dirBlockIds)
            m_template[static_cast<std::uint32_t>(dirBlockId)] = &list;
    }
    return m_template;
}

SettingOverrides CPlotViewReader::BuildSettingOverrides(IOrvalenDocument& document, const PlotSignalEntry& entry) {
    SettingOverrides list = StyleOf(*entry.attributes);
    list[L"ViewPos"] = std::to_wstring(entry.viewPosition);
    if (const PlotAxisGroup* group = entry.axisGroup) {
        list[L"Background"] = entry.front ? L"0" : L"1";
        list[L"1/Enum"] = FindEnumTypeName(document, entry);
        list[L"1/AutoRange"] = group->limitsMissing && group->members.size() == 1 ? L"1" : L"0";
        list[L"1/Min"] = Fixed(group->min);
        list[L"1/Max"] = Fixed(group->max);
    } else {
        list[L"Background"] = L"0";
        list[L"1/AutoRange"] = L"1";
    }
    return list;
}

const SettingOverrides& CPlotViewReader::StyleOf(const rapidjson::Value& attributes) {
    const auto [at, added] = m_styles.try_emplace(&attributes);
    SettingOverrides& list = at->second;
    if (!added)
        return list;
    list = {{L"1/AutoFormat", L"0"}, {L"1/LineStyle", L"1"}, {L"1/LineColor", L"0"},
            {L"1/Width", L"1"},      {L"1/Fill", L"0"},      {L"1/MarkerStyle", L"0"}};
    if (const Json* style = StringMember(attributes, "linestyle"))
        list[L"1/LineStyle"] = LineStyleOf(View(*style));
    const Json* color = StringMember(attributes, "color");
    if (StartsWith(color, '#')) {
        const std::uint32_t rgb = ParseReportColor(View(*color));
        const std::uint32_t bgr = (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        list[L"1/LineColor"] = std::to_wstring(bgr);
    }
    const Json* width = FloatMember(attributes, "linewidth");
    if (width && width->GetDouble() > 0)
        list[L"1/Width"] = Fixed(width->GetDouble());
    if (const Json* draw = StringMember(attributes, "drawstyle"))
        list[L"1/Interpolate"] = View(*draw) == "default" ? L"1" : L"0";
    if (const Json* marker = StringMember(attributes, "markerstyle")) {
        const auto [style, markerColor] = MarkerStyleOf(View(*marker));
        list[L"1/MarkerStyle"] = style;
        if (markerColor == MarkerColor::kLine)
            list[L"1/MarkerColor"] = list[L"1/LineColor"];
        else if (markerColor == MarkerColor::kBlack)
            list[L"1/MarkerColor"] = L"0";
    }
    const Json* size = FloatMember(attributes, "markersize");
    if (size && size->GetDouble() > 0)
        list[L"1/MarkerSize"] = Fixed(size->GetDouble());
    return list;
}

std::wstring CPlotViewReader::FindEnumTypeName(IOrvalenDocument& document, const PlotSignalEntry& entry) {
    if (!entry.axisGroup || !entry.axisGroup->textValues)
        return {};
    const EnumTypeDefinitionStore* store = document.GetEnumTypeDefinitionStore();
    if (!store)
        return {};
    // A type named for several signals lists them apart by blanks or ", ".
    static const std::wregex separator(L",?\\s+");
    for (const EnumTypeDefinition& definition : store->GetEnumTypeDefinitions()) {
        const std::wsregex_token_iterator end;
        for (auto piece = std::wsregex_token_iterator(definition.Name.begin(), definition.Name.end(), separator, -1);
             piece != end; ++piece) {
            if (platform::WideToUtf8(piece->str()) == entry.name)
                return definition.Name;
        }
    }
    return {};
}

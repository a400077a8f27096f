#include "import/CPlotViewReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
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

// A text parsed where it stands: its strings are unescaped in place and the
// document points into it, so that a row of tens of megabytes is neither
// gathered on the parser's stack nor copied into the document. Its end reads
// as a NUL, as a NUL within it does (the end of the JSON); a UTF-8 byte
// order mark before it is passed over, each byte on its own, and offsets
// count from the text's first byte.
class InPlaceStream {
public:
    using Ch = char;
    explicit InPlaceStream(std::span<char> text) : m_head(text.data()), m_at(m_head), m_end(m_head + text.size()) {
        for (const unsigned char mark : {0xEFu, 0xBBu, 0xBFu})
            if (static_cast<unsigned char>(Peek()) == mark)
                Take();
    }

    Ch Peek() const { return m_at == m_end ? '\0' : *m_at; }
    Ch Take() { return m_at == m_end ? '\0' : *m_at++; }
    std::size_t Tell() const { return static_cast<std::size_t>(m_at - m_head); }

    // An unescaped string is never longer than its JSON, closing quote
    // included: what is put never passes what is taken.
    Ch* PutBegin() { return m_put = m_at; }
    void Put(Ch c) { *m_put++ = c; }
    std::size_t PutEnd(Ch* begin) { return static_cast<std::size_t>(m_put - begin); }
    void Flush() {}

private:
    Ch* m_head;
    Ch* m_at;
    Ch* m_end;
    Ch* m_put = nullptr;
};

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

// The position of id in a list sorted by id; null when it is not there.
const std::int32_t* Find(const std::vector<std::pair<std::uint64_t, std::int32_t>>& positions, std::uint64_t id) {
    const auto found = std::lower_bound(positions.begin(), positions.end(), id,
                                        [](const auto& entry, std::uint64_t key) { return entry.first < key; });
    return found != positions.end() && found->first == id ? &found->second : nullptr;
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

CPlotViewReader::JsonParse CPlotViewReader::ParseJson(rapidjson::Document& json, std::span<char> text,
                                                      JsonError* error) {
    // The document's stack holds the values of the containers still open:
    // sized once to the most the text can hold (every value takes a byte and
    // most a separator too), it is not copied as it grows; its pages are
    // touched only as values come.
    rapidjson::Document sized(nullptr, std::min(kMaxJsonValues + 1, text.size() / 2 + 1) * sizeof(rapidjson::Value));
    json.Swap(sized);
    InPlaceStream input(text);
    CountingHandler counter(json, kMaxJsonValues);
    rapidjson::ParseResult result;
    auto parse = [&](rapidjson::Document&) {
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag>(input, counter);
        return !result.IsError();
    };
    json.Populate(parse);
    if (!result.IsError())
        return JsonParse::kParsed;
    json.SetNull();
    if (counter.Exhausted())
        return JsonParse::kTooManyValues;
    if (error)
        *error = {rapidjson::GetParseError_En(result.Code()), result.Offset()};
    return JsonParse::kNotJson;
}

void CPlotViewReader::Reset() {
    m_template.clear();
    m_lists.clear();
    m_styles.clear();
    m_entries.clear();
    m_axisGroups.clear();
    m_listed = {};
    m_traceSignals = {};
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
    m_listed.clear();
    m_listed.reserve(ids->Size());
    for (rapidjson::SizeType i = 0; i < ids->Size(); ++i) {
        std::uint64_t id = 0;
        if (SignalId((*ids)[i], id))
            m_listed.emplace_back(id, static_cast<std::int32_t>(i));
    }
    // By id, then position: of a repeated id the last position stays. A
    // view that lists its ids in ascending order is sorted already.
    if (!std::is_sorted(m_listed.begin(), m_listed.end()))
        std::sort(m_listed.begin(), m_listed.end());
    const auto last = std::unique(m_listed.rbegin(), m_listed.rend(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; });
    m_listed.erase(m_listed.begin(), last.base());
    // What the view lists replaces what was read of those ids before.
    std::erase_if(m_entries, [&](const auto& entry) { return Find(m_listed, entry.first) != nullptr; });
}

void CPlotViewReader::ReadTraces(IOrvalenDocument& document, const rapidjson::Value& traces) {
    // A trace signal as far as it is used: id, "path", "name" and whether
    // its name key takes the path too. Views into the JSON, no copies.
    struct TraceSignal {
        std::uint64_t id;
        const Json* object;
        std::string_view uuid, path, name;
        bool computed;
    };
    std::vector<TraceSignal> usable;
    for (const Json& trace : traces.GetArray()) {
        const Json* uuid = StringMember(trace, "uuid");
        const Json* signals = uuid ? ArrayMember(trace, "signals") : nullptr;
        if (!signals)
            continue;
        for (const Json& signal : signals->GetArray()) {
            const Json* id = Member(signal, "id");
            const Json* path = StringMember(signal, "path");
            const Json* name = StringMember(signal, "name");
            TraceSignal item{0, &signal, View(*uuid), {}, {}, false};
            if (!id || !SignalId(*id, item.id) || !path || !name)
                continue;
            item.path = View(*path);
            item.name = View(*name);
            // A computed signal's name alone is not unique: its path joins it.
            item.computed = IsNonZeroInteger(Member(signal, "isExpression"));
            usable.push_back(item);
        }
    }
    // The name key: "name", or "name/path" for a computed signal.
    using NameKey = std::pair<std::string_view, std::string_view>;
    auto keyOf = [](const TraceSignal& signal) {
        return signal.computed ? NameKey(signal.name, signal.path) : NameKey(signal.name, std::string_view());
    };
    // Each id once, at the position its first signal gives it: its place in
    // the view, else that of a listed signal of the same name key (the last
    // such signal's), else -1.
    m_traceSignals.clear();
    m_traceSignals.reserve(usable.size());
    for (const TraceSignal& signal : usable) {
        const std::int32_t* listed = Find(m_listed, signal.id);
        m_traceSignals.emplace_back(signal.id, listed ? *listed : -1);
    }
    // Listed ids have their place (0 or more); only others need the name keys.
    const auto unlisted = [](const auto& signal) { return signal.second < 0; };
    if (std::any_of(m_traceSignals.begin(), m_traceSignals.end(), unlisted)) {
        std::map<NameKey, std::int32_t> positions;
        for (std::size_t i = 0; i < usable.size(); ++i)
            if (!unlisted(m_traceSignals[i]))
                positions[keyOf(usable[i])] = m_traceSignals[i].second;
        for (std::size_t i = 0; i < usable.size(); ++i) {
            const auto position = positions.find(keyOf(usable[i]));
            if (unlisted(m_traceSignals[i]) && position != positions.end())
                m_traceSignals[i].second = position->second;
        }
    }
    const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(m_traceSignals.begin(), m_traceSignals.end(), byId))
        std::stable_sort(m_traceSignals.begin(), m_traceSignals.end(), byId);
    m_traceSignals.erase(std::unique(m_traceSignals.begin(), m_traceSignals.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         m_traceSignals.end());

    const std::multimap<std::string, std::int32_t>& mapping = SignalMapping(document);
    std::string key;  // "uuid/name key", then "uuid/path"
    for (const TraceSignal& signal : usable) {
        key.assign(signal.uuid).append("/").append(signal.name);
        if (signal.computed)
            key.append("/").append(signal.path);
        auto range = mapping.equal_range(key);
        if (range.first == range.second)
            range = mapping.equal_range(key.assign(signal.uuid).append("/").append(signal.path));
        const Json* attributes = Member(*signal.object, "attributes");
        if (!attributes || !attributes->IsObject())
            attributes = &EmptyAttributes();
        for (auto it = range.first; it != range.second; ++it) {
            CGuiSignal* shown = document.FindGuiSignalByDirBlockId(it->second);
            if (!shown)
                continue;
            PlotSignalEntry& target = m_entries.try_emplace(signal.id, *Find(m_traceSignals, signal.id)).first->second;
            target.name = std::string(signal.name);
            target.attributes = attributes;
            target.dirBlockIds.insert(it->second);
            std::tie(target.min, target.max) = ValueRange(*shown);
        }
    }
}

bool CPlotViewReader::IsKnown(std::uint64_t id) const {
    return Find(m_listed, id) != nullptr || Find(m_traceSignals, id) != nullptr;
}

const std::multimap<std::string, std::int32_t>& CPlotViewReader::SignalMapping(IOrvalenDocument& document) {
    if (!m_mapping)
        m_mapping = document.GetSignalMapping();
    return *m_mapping;
}

void CPlotViewReader::ReadSubPlots(const rapidjson::Value& subPlots) {
    for (const Json& subPlot : subPlots.GetArray()) {
        const Json* axes = ArrayMember(subPlot, "axes");
        if (!axes || axes->Empty())
            continue;
        std::int32_t best = -1;
        PlotSignalEntry* front = nullptr;
        for (const Json& axis : axes->GetArray()) {
            ReadAxis(axis, m_axisGroups.emplace_back(), best, front);
            // No entry points at an axis without a signal of the definition:
            // it is not kept, however many a report lists.
            if (m_axisGroups.back().members.empty())
                m_axisGroups.pop_back();
        }
        if (front)
            front->front = true;
    }
}

void CPlotViewReader::ReadAxis(const rapidjson::Value& axis, PlotAxisGroup& group, std::int32_t& best,
                               PlotSignalEntry*& front) {
    if (const Json* signals = ArrayMember(axis, "signals")) {
        for (const Json& value : signals->GetArray()) {
            std::uint64_t id = 0;
            if (!SignalId(value, id) || !IsKnown(id))
                continue;
            group.members.push_back(id);
            // Only a signal that maps to one of the document has a range and
            // can be in front.
            const auto found = m_entries.find(id);
            if (found == m_entries.end())
                continue;
            PlotSignalEntry& entry = found->second;
            entry.axisGroup = &group;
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
    // A later entry (by id) takes a signal over from an earlier one: only the
    // last entry of each signal needs its list.
    std::map<std::int32_t, std::uint64_t> owners;  // directory-block id -> entry id
    for (const auto& [id, entry] : m_entries)
        if (entry.attributes)
            for (std::int32_t dirBlockId : entry.dirBlockIds)
                owners[dirBlockId] = id;
    for (const auto& [dirBlockId, id] : owners) {
        auto list = m_lists.find(id);
        if (list == m_lists.end())
            list = m_lists.emplace(id, BuildSettingOverrides(document, m_entries.at(id))).first;
        m_template[static_cast<std::uint32_t>(dirBlockId)] = &list->second;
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

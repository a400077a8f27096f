// CPlotViewReader turns the plot definition of a test report's plot entity
// (the "views" and "traces" of its "metadata" JSON) into a view template: for
// every directory-block id of the trace, the setting overrides that the
// document applies to that signal (order, front signal, value range,
// enumeration, line and marker style).
//
// The reader keeps references into the JSON document it read (the signals'
// "attributes"), so that document must outlive every BuildTemplate after the
// Read; Reset forgets them, and the report filter calls it before each row.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datatypes/IOrvalenDocument.h"

using SettingOverrides = IOrvalenDocument::SettingOverrides;
// Directory-block id -> the overrides of that signal, in the form
// IOrvalenDocument::ApplySignalConfiguration takes. The lists belong to the
// reader that built the template.
using ViewTemplate = std::map<std::uint32_t, const SettingOverrides*>;

// One axis of a subplot: its signals and the value range drawn.
struct PlotAxisGroup {
    std::vector<std::uint64_t> members;  // signal ids, in the axis's order
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
    bool limitsMissing = false;  // the axis has no "valueLimits" pair
    bool textValues = false;     // the axis shows enumeration texts
};

// One signal of the plot definition, by its JSON id.
struct PlotSignalEntry {
    explicit PlotSignalEntry(std::int32_t position) : viewPosition(position) {}

    // In the view's "signalIds", or that of a listed signal of the same name
    // key; -1 for none.
    std::int32_t viewPosition;
    std::string name;                  // UTF-8; set once mapped to a document signal
    std::set<std::int32_t> dirBlockIds;  // the document signals it maps to
    // The signal's "attributes" object in the JSON read (or the reader's
    // shared empty object); null while the entry maps to no document signal.
    const rapidjson::Value* attributes = nullptr;
    PlotAxisGroup* axisGroup = nullptr;  // owned by the reader
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
    bool front = false;  // drawn in front within its subplot
};

class CPlotViewReader {
public:
    CPlotViewReader() = default;
    CPlotViewReader(const CPlotViewReader&) = delete;
    CPlotViewReader& operator=(const CPlotViewReader&) = delete;

    // At most this many JSON values (keys included) are parsed from one text,
    // so that its document takes at most 64 MiB besides its strings (16
    // bytes a value); a plot definition holds a few thousand.
    static constexpr std::size_t kMaxJsonValues = std::size_t{1} << 22;
    enum class JsonParse { kParsed, kNotJson, kTooManyValues };
    // Why a text is no JSON: the parser's reason and the byte where it stopped.
    struct JsonError {
        const char* reason = "";
        std::size_t offset = 0;
    };

    // Parses report JSON without recursion (deeply nested input costs heap,
    // not stack). A text that does not parse, or holds more than
    // kMaxJsonValues values, gives a null document (and, with error, why).
    // The text is parsed where it stands and changed by it: the document's
    // strings point into it, so it must outlive the document.
    static JsonParse ParseJson(rapidjson::Document& json, std::span<char> text, JsonError* error = nullptr);

    // Reads "views" and "traces" of a plot entity's metadata object into the
    // entries and axis groups; what is there already stays unless the view's
    // "signalIds" replaces it. root must outlive every BuildTemplate until
    // the next Reset.
    void Read(IOrvalenDocument& document, const rapidjson::Value& root);
    // The template of everything read; valid until the next build, Reset or
    // the reader's end.
    const ViewTemplate& BuildTemplate(IOrvalenDocument& document);
    // Forgets entries, setting lists, template and axis groups, and with them
    // every reference into a JSON document. The document's signal mapping,
    // read once, stays: a reader serves one import, which does not change it.
    void Reset();

    const std::deque<PlotAxisGroup>& GetAxisGroups() const { return m_axisGroups; }

private:
    // Implementation details follow.
    // Signal id -> position, sorted by id, one per id.
    using Positions = std::vector<std::pair<std::uint64_t, std::int32_t>>;

    void ReadSignalIds(const rapidjson::Value& view);
    void ReadTraces(IOrvalenDocument& document, const rapidjson::Value& traces);
    void ReadSubPlots(const rapidjson::Value& subPlots);
    void ReadAxis(const rapidjson::Value& axis, PlotAxisGroup& group, std::int32_t& best, PlotSignalEntry*& front);
    // Whether the plot definition names the id: listed in the view or a
    // signal of a trace.
    bool IsKnown(std::uint64_t id) const;
    const std::multimap<std::string, std::int32_t>& SignalMapping(IOrvalenDocument& document);
    const SettingOverrides& StyleOf(const rapidjson::Value& attributes);
    SettingOverrides BuildSettingOverrides(IOrvalenDocument& document, const PlotSignalEntry& entry);
    static std::wstring FindEnumTypeName(IOrvalenDocument& document, const PlotSignalEntry& entry);

    // The view's "signalIds" (a repeated id at its last position) and the
    // usable signals of the traces (each id at the position its first signal
    // takes): compact, since a definition may list millions of ids that no
    // signal of the document answers to.
    Positions m_listed;
    Positions m_traceSignals;
    // Entries only for the signals that map to a signal of the document.
    std::map<std::uint64_t, PlotSignalEntry> m_entries;
    // The defaults and what one "attributes" object sets, per object: only
    // keys every signal of that object shares.
    std::map<const rapidjson::Value*, SettingOverrides> m_styles;
    std::map<std::uint64_t, SettingOverrides> m_lists;  // per entry id, what the template points at
    ViewTemplate m_template;
    std::deque<PlotAxisGroup> m_axisGroups;  // a deque: entries point at its elements
    std::optional<std::multimap<std::string, std::int32_t>> m_mapping;  // asked once
};

// The colour of a "#RRGGBB" text as 0x00RRGGBB (the hexadecimal digits after
// '#', as far as they go); 0 when text does not begin with '#' and a digit.
std::uint32_t ParseReportColor(std::string_view text);

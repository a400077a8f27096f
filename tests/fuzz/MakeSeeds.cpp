// Writes the seed inputs of every fuzz target, made by the program's own
// writers, into <folder>/<target>/:
//   make_fuzz_seeds tests/fuzz/seeds
// The same bytes each time, so the seeds in the repository only change when
// the writers do.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/XmlString.h"
#include "platform/resources/compiler/compiler.h"
#include "platform/win32/dialog_template.h"
#include "storage/trace/Signal.h"
#include "tests/support/ReportSchema.h"
#include "tools/TraceFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void Require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

void WriteSeed(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Require(out.good(), "cannot write a seed");
}

Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// --- XML records --------------------------------------------------------

Bytes TextOf(const DM::XmlString& writer) {
    const std::string text = writer.GetText();
    return Bytes(text.begin(), text.end());
}

// A record as the trace keeps its meta data: nested elements, attributes,
// numbers, escaped text and an empty element.
Bytes TraceLikeRecord() {
    DM::XmlString writer(true);
    writer.OpenElement("Trace", true);
    writer.WriteAttribute("Version", "3");
    writer.WriteInt64Attribute("Created", 1797142354123456789);
    writer.OpenElement("Source", true);
    writer.WriteAttribute("Name", "CAN \"1\"");
    writer.WriteInt64Element("Slot", 0);
    writer.WriteDoubleElement("Scale", 0.1);
    writer.WriteTextElement("Comment", "a < b & c > d\n\tsecond line");
    writer.WriteWTextElement("Unit", L"\u00B5s");
    writer.WriteTextElement("Empty", "");
    writer.CloseElement(true);
    writer.CloseElement(true);
    return TextOf(writer);
}

// Deeper nesting with repeated names, as flags and view settings hold.
Bytes NestedRecord() {
    DM::XmlString writer(false);
    writer.OpenElement("Flags", true);
    for (int i = 0; i < 3; ++i) {
        writer.OpenElement("Flag", true);
        writer.WriteInt64Attribute("Id", i);
        writer.WriteInt64Element("Time", -1000000000LL * i);
        writer.OpenElement("Style", true);
        writer.WriteAttribute("Color", "0x00FF8000");
        writer.WriteText("bold", false);
        writer.CloseElement(false);
        writer.CloseElement(true);
    }
    writer.CloseElement(true);
    return TextOf(writer);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

void WriteXmlSeeds(const fs::path& folder) {
    WriteSeed(folder, "trace-record.xml", TraceLikeRecord());
    WriteSeed(folder, "nested-record.xml", NestedRecord());
    WriteSeed(folder, "windows-1252.xml",
              Text("<?xml version=\"1.0\" encoding=\"windows-1252\"?><T a='\xB5'>\xE4<!-- c --><![CDATA[x]]></T>"));
}

// --- Trace files --------------------------------------------------------

// A small trace by the trace writer: two sources, a fixed-size and a
// varying-size signal, own and shared time blocks, each codec once.
Bytes SmallTrace(const fs::path& scratch) {
    const fs::path path = scratch / "seed.ovtrace";
    {
        tools::TraceFileWriter writer;
        Require(writer.Create(path.wstring()) == DM::StorageResult::Ok, "cannot create the trace");
        writer.AddSource(0, L"CAN 1");
        writer.AddSource(1, L"Analog", L"Device", 1);
        const std::size_t fixed = writer.AddSignal(0, 0, L"Speed", 5, 4);
        const std::size_t sharing = writer.AddSignal(0, 1, L"Gear", 5, 4);
        const std::size_t varying = writer.AddSignal(1, 0, L"Text", 21, DM::Signal::kVaryingSize);
        const tools::BlockForm forms[] = {
            {false, DM::kCompressionTimeZstd, DM::kCompressionZstd},
            {true, DM::kCompressionTimeSnappy, DM::kCompressionZlib},
            {false, DM::kCompressionTimeZlib, DM::kCompressionNone},
        };
        for (int pair = 0; pair < 3; ++pair) {
            std::vector<std::int64_t> stamps;
            std::vector<std::int32_t> values;
            std::vector<std::string> texts;
            for (int i = 0; i < 8; ++i) {
                stamps.push_back(1000 * pair + 10 * i);
                values.push_back(pair * 100 + i);
                texts.push_back(std::string(static_cast<std::size_t>(i), 'a' + static_cast<char>(pair)));
            }
            Require(writer.AppendBlock(fixed, stamps, tools::EncodeFixedSamples(values), forms[pair]) ==
                        DM::StorageResult::Ok,
                    "cannot append a block");
            Require(writer.AppendBlockSharingTime(sharing, fixed, tools::EncodeFixedSamples(values)) ==
                        DM::StorageResult::Ok,
                    "cannot append a block sharing time");
            Require(writer.AppendBlock(varying, stamps, tools::EncodeVaryingSamples(texts), forms[pair]) ==
                        DM::StorageResult::Ok,
                    "cannot append a varying block");
        }
        Require(writer.Close() == DM::StorageResult::Ok, "cannot close the trace");
    }
    std::ifstream in(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(path);
    return bytes;
}

// Edits of the repair target: a 24-bit offset and the byte to put there.
Bytes Edit(std::uint32_t offset, std::uint8_t value) {
    return {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
            static_cast<std::uint8_t>(offset >> 16), value};
}

void WriteTraceSeeds(const fs::path& seeds, const fs::path& scratch) {
    const Bytes trace = SmallTrace(scratch);
    // The first byte chooses which checksums are fixed up (bit 0 the header's,
    // bit 1 the block headers').
    WriteSeed(seeds / "BlockFileOpenFuzzer", "sound-trace", Prefixed(0, trace));
    WriteSeed(seeds / "BlockFileOpenFuzzer", "sound-trace-fixed", Prefixed(3, trace));
    Bytes cut(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(trace.size() / 2));
    WriteSeed(seeds / "BlockFileOpenFuzzer", "cut-trace", Prefixed(3, cut));

    // Bit 2 starts from the repair target's own sound trace and damages it.
    Bytes damage = Edit(40, 0xFF);
    const Bytes more = Edit(300, 0x00);
    damage.insert(damage.end(), more.begin(), more.end());
    WriteSeed(seeds / "RepairerFuzzer", "damaged-bytes", Prefixed(4 | 3, damage));
    WriteSeed(seeds / "RepairerFuzzer", "cut", Prefixed(4 | 3, {0x00, 0x02, 0x00}));
    WriteSeed(seeds / "RepairerFuzzer", "given-trace", Prefixed(3, trace));
    WriteSeed(seeds / "RepairerFuzzer", "given-cut-trace", Prefixed(3, cut));
}

// --- Resource modules ---------------------------------------------------

void WriteResourceSeeds(const fs::path& folder, const fs::path& scratch) {
    const std::string script = R"rc(
        STRINGTABLE
        BEGIN
            1 "Open"
            2 "Trace files (*.ovtrace)"
            17 "Repair"
        END
        1 DIALOGEX 0, 0, 200, 80
        STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
        CAPTION "Seed"
        FONT 8, "MS Shell Dlg", 400, 0, 0x1
        BEGIN
            LTEXT "Name:", -1, 7, 9, 30, 8
            EDITTEXT 100, 40, 7, 150, 14, ES_AUTOHSCROLL
            CONTROL "Keep", 101, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 30, 60, 10
            DEFPUSHBUTTON "OK", 1, 90, 58, 50, 14
            PUSHBUTTON "Cancel", 2, 143, 58, 50, 14
        END
    )rc";
    const platform::rc::Compilation compiled = platform::rc::CompileText(script, {}, scratch);
    WriteSeed(folder, "module", platform::rc::BuildImage(compiled.resources));
}


// --- Dialog templates ----------------------------------------------------

// A page template in both layouts, written by the dialog template writer:
// a font, text and ordinal captions, and creation data.
void WriteDialogCaptionSeeds(const fs::path& folder) {
    platform::DialogTemplate page;
    page.style = 0x40000000 | 0x00C00000 | 0x40;  // WS_CHILD | WS_CAPTION | DS_SETFONT
    page.cx = 180;
    page.cy = 90;
    page.title = L"Curves";
    page.hasFont = true;
    page.pointSize = 8;
    page.weight = 400;
    page.typeface = L"MS Shell Dlg";
    platform::DialogItemTemplate check;
    check.windowClass.isOrdinal = true;
    check.windowClass.ordinal = 0x80;
    check.title.text = L"Line &colour";
    check.id = 1002;
    platform::DialogItemTemplate icon;
    icon.windowClass.text = L"Static";
    icon.title.isOrdinal = true;
    icon.title.ordinal = 0x42;
    icon.creationData = {1, 2, 3};
    platform::DialogItemTemplate label;
    label.windowClass.isOrdinal = true;
    label.windowClass.ordinal = 0x82;
    label.title.text = L"Width 2:";
    page.items = {check, icon, label};
    page.version = 1;
    page.signature = 0xFFFF;
    WriteSeed(folder, "extended", platform::WriteDialogTemplate(page));
    page.version = 0;
    page.signature = 0;
    WriteSeed(folder, "classic", platform::WriteDialogTemplate(page));
}

// --- Test reports -----------------------------------------------------------

// A plot entity's metadata as a report writer lays it out: verdict colours, a
// plot of two signals, and results with ranges (nested, right-open, one that
// ends before it starts), spots, texts with escapes and a verdict without a
// colour. The first byte is the fuzz target's setting.
void WriteReportSeeds(const fs::path& folder) {
    const std::string views =
        R"("views":[{"tagdata":{"PASS":{"style":{"color":"#00C000"}},"FAIL":{"style":{"color":"#FF0000"}}},)"
        R"("signalIds":[2,1],"subPlots":[{"axes":[{"signals":[1],"range":[0,10]}]}]}],)"
        R"("traces":[{"uuid":"T","signals":[{"id":1,"path":"p","name":"Speed"},{"id":2,"path":"p","name":"Gear",)"
        R"("attributes":{"color":"#0000FF","linewidth":2.5}}]}],)";
    const std::string results =
        R"("results":[{"name":"Limits","description":"Speed µ "within"","children":[)"
        R"({"verdict":"PASS","type":"rangeInstance","t":[0.1,0.5],"name":"in range","tags":["a","b"]},)"
        R"({"verdict":"FAIL","type":"rangeInstance","t":[0.7,1.1],"rightOpen":true,"children":[)"
        R"({"verdict":"PASS","type":"rangeInstance","t":[0.8,0.9],"rightOpen":false,"description":"inner"}]},)"
        R"({"verdict":"FAIL","type":"rangeInstance","t":[40,35]},)"
        R"({"verdict":"INCONCLUSIVE","type":"spotInstance","t":2}]},)"
        R"({"name":"Peaks","children":[{"verdict":"FAIL","type":"spotInstance","t":0.9,"tags":1}]}])";
    const std::string metadata = "{" + views + results + "}";
    WriteSeed(folder, "plot-and-results", Prefixed(1, Text(metadata)));
    WriteSeed(folder, "results-absolute", Prefixed(2 | 4, Text(metadata)));
    // A plot view of every kind of setting: two subplots, limits of both
    // kinds, a text axis, a signal found by its path, styles and markers.
    const std::string plot =
        R"({"views":[{"signalIds":[3,1,2,9],"subPlots":[{"axes":[{"signals":[1,2],"valueLimits":[0.5,10.0],)"
        R"("valueLimitsOptional":true},{"signals":[9],"depictTextValues":true}]},{"axes":[{"signals":[3],)"
        R"("valueLimits":[0,1]}]}]}],"traces":[{"uuid":"T","signals":[{"id":1,"path":"p","name":"Speed",)"
        R"("attributes":{"linestyle":"--","color":"#FF0000","linewidth":1.5,"drawstyle":"default",)"
        R"("markerstyle":"+","markersize":2.0}},{"id":2,"path":"p/Brake","name":"Brake","isExpression":1},)"
        R"({"id":3,"path":"p","name":"Gear","attributes":{"markerstyle":"o"}},{"id":4,"path":"p","name":"Speed"}]}]})";
    WriteSeed(folder, "plot-view", Prefixed(1, Text(plot)));
}

// Test reports as SQL text: the tables and rows a report writer makes (a
// trace analysis 10 above an episode and a check, plot entity 5), and the
// shapes a hostile writer makes of them: a view beside a trigger of its
// name, a generated column, strict, rowid-less and full-text tables, the
// schema's own rows rewritten, a long chain of items, a schema of many
// tables behind a view that never resolves, a view that doubles its work
// at each level. The first byte is the fuzz target's setting.
void WriteReportSqlSeeds(const fs::path& folder) {
    const std::string metadata =
        R"({"views":[{"tagdata":{"PASS":{"style":{"color":"#00C000"}},"FAIL":{"style":{"color":"#FF0000"}}}}],)"
        R"("results":[{"name":"Limits","children":[{"verdict":"PASS","type":"rangeInstance","t":[0.1,0.5]},)"
        R"({"verdict":"FAIL","type":"spotInstance","t":0.9}]}]})";
    const std::string rows =
        "INSERT INTO reportitem VALUES (1, NULL, 'root'), (10, 1, 'trace'), (20, 10, 'episode'), (42, 20, 'check');"
        "INSERT INTO reportitem_data VALUES (1, '', 'TEST', NULL), (10, 'trace', 'TRACE-ANALYSIS', NULL),"
        " (20, 'ep-A', 'EPISODE', NULL), (42, '', 'CHECK', '3');"
        "INSERT INTO entity VALUES (5, 10, 'plotentity'), (6, 42, 'table');"
        "INSERT INTO plotentity VALUES (5, 'plot', '" + metadata + "');";
    const std::string report = std::string(test::kReportTablesSql) + rows;
    WriteSeed(folder, "sound-item", Prefixed(0, Text(report)));
    WriteSeed(folder, "sound-entity-instance", Prefixed(1 | 2, Text(report)));
    WriteSeed(folder, "view-beside-trigger",
              Prefixed(1, Text(report + "DROP TABLE entity; CREATE VIEW entity AS SELECT 5 AS id, 10 AS reportitem_id,"
                                        " 'plotentity' AS type; CREATE TRIGGER entity AFTER INSERT ON plotentity"
                                        " BEGIN SELECT 1; END;")));
    WriteSeed(folder, "generated-metadata",
              Prefixed(0, Text(report + "ALTER TABLE plotentity RENAME TO old; CREATE TABLE plotentity (entity_id"
                                        " INTEGER, kind TEXT, m TEXT, metadata TEXT GENERATED ALWAYS AS (trim(m))"
                                        " VIRTUAL); INSERT INTO plotentity (entity_id, kind, m) SELECT * FROM old;")));
    WriteSeed(folder, "strict-rowid-less-full-text",
              Prefixed(0, Text(std::string("CREATE TABLE reportitem (id INTEGER PRIMARY KEY, parent_id INTEGER,"
                                           " name TEXT) STRICT, WITHOUT ROWID;"
                                           "CREATE TABLE reportitem_data (reportitem_id INT, src TEXT, src_type TEXT,"
                                           " src_index TEXT) STRICT;"
                                           "CREATE TABLE entity (id INTEGER PRIMARY KEY, reportitem_id INTEGER,"
                                           " type TEXT);"
                                           "CREATE VIRTUAL TABLE plotentity USING fts5(entity_id, kind, metadata);") +
                               rows)));
    WriteSeed(folder, "schema-rows-rewritten",
              Prefixed(0, Text(report + "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql,"
                                        " 'metadata TEXT', 'metadata TEXT GENERATED ALWAYS AS (kind) VIRTUAL')"
                                        " WHERE name = 'plotentity'; PRAGMA writable_schema = OFF;")));
    WriteSeed(folder, "many-tables", Prefixed(0, Text(report + test::ManyTablesBehindABrokenViewSql(10000))));
    WriteSeed(folder, "doubling-view", Prefixed(1, Text(report + test::DoublingViewSql(24))));
    WriteSeed(folder, "item-chain",
              Prefixed(0, Text(report + "UPDATE reportitem SET parent_id = 100 WHERE id = 10;"
                                        "WITH RECURSIVE c(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM c WHERE i <"
                                        " 2100) INSERT INTO reportitem SELECT i, CASE WHEN i = 2100 THEN 1 ELSE"
                                        " i + 1 END, 'item' FROM c;")));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path seeds = argv[1];
        const fs::path scratch = fs::temp_directory_path() / ("orvalen-seeds-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
        WriteXmlSeeds(seeds / "xml_string_fuzzer");
        WriteTraceSeeds(seeds, scratch);
        WriteResourceSeeds(seeds / "fuzz_resource_module", scratch);
        WriteDialogCaptionSeeds(seeds / "fuzz_dialog_captions");
        WriteReportSeeds(seeds / "fuzz_report_entries");
        WriteReportSqlSeeds(seeds / "fuzz_report_sql");
        fs::remove_all(scratch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Records the program cannot take whole survive opening and closing: what a
// newer program wrote into the "Document" record or a signal's settings goes
// back byte for byte, and a record that does not read at all stays in the
// file until the user changes a setting or a flag. Every document here runs
// with the program's own data-type plug-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "datatypes/CSignalTypePlugin.h"
#include "document/Flag.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/XmlString.h"
#include "storage/trace/MetaDataMap.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Trace.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/document/StoredRecords.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceFileWriter.h"

namespace record_survival_test {
namespace {

using doc_test::Between;
using doc_test::DocumentMap;
using doc_test::FirstSignalOfType;
using doc_test::InsertBefore;
using doc_test::MapOf;
using doc_test::Replace;
using doc_test::StoredRecord;
using doc_test::StoreRecord;
using doc_test::Text;

// One type id serves both sides: it finds the signal's settings in a closed file, and in the open
// document the signal the measurement is set on.
constexpr std::uint32_t kDoubleType = 13;

// Handed to StoredRecord and StoreRecord as the map to work on, it turns them from the "Document"
// record to the signal's settings. The result is dereferenced unchecked, so the trace must hold a
// signal of this type.
DM::MetaDataMap& DoubleSignalMap(DM::Trace& trace) { return FirstSignalOfType(trace, kDoubleType)->GetMetaData(); }

// A store whose second element is a newer program's and whose third
// definition has an entry without "Max": the reader takes the first
// definition only.
const std::string kEnumStore =
    "<EnumTypeDefinitionStore>\n"
    "\t\t<EnumTypeDefinition>\n\t\t\t<Name>State</Name>\n\t\t\t<Mapping>\n"
    "\t\t\t\t<Entry>\n\t\t\t\t\t<Min>0</Min>\n\t\t\t\t\t<Max>0</Max>\n\t\t\t\t\t<Text>Off</Text>\n\t\t\t\t</Entry>\n"
    "\t\t\t\t<Default />\n\t\t\t</Mapping>\n\t\t\t<RawAsDefault>0</RawAsDefault>\n\t\t</EnumTypeDefinition>\n"
    "\t\t<Palette>\n\t\t\t<Color>red</Color>\n\t\t</Palette>\n"
    "\t\t<EnumTypeDefinition>\n\t\t\t<Name>Gear</Name>\n\t\t\t<Mapping>\n"
    "\t\t\t\t<Entry>\n\t\t\t\t\t<Min>1</Min>\n\t\t\t\t\t<Text>First</Text>\n\t\t\t\t</Entry>\n"
    "\t\t\t\t<Default />\n\t\t\t</Mapping>\n\t\t\t<RawAsDefault>1</RawAsDefault>\n\t\t</EnumTypeDefinition>\n"
    "\t\t<EnumTypeDefinition>\n\t\t\t<Name>Mode</Name>\n\t\t\t<Mapping>\n\t\t\t\t<Default />\n\t\t\t</Mapping>\n"
    "\t\t\t<RawAsDefault>0</RawAsDefault>\n\t\t</EnumTypeDefinition>\n"
    "\t</EnumTypeDefinitionStore>";

// Generated traces whose records the program wrote itself: a point flag and
// a binary measurement on the DOUBLE signal, then closed.
class RecordSurvival : public doc_test::RealPluginsTest {
protected:
    // The returned file is the starting point of the tests here. Its two flags are the two that
    // the flag counts below expect.
    std::wstring Saved(const std::string& name) {
        return RealPluginsTest::Saved(name, [](COrvalenDoc& document) {
            const std::int64_t start = document.GetStartTime();
            document.AddFlag(L"Start", start + 1000, 0x112233, 255, true, L"first", 1, -1, L"", L"", false, true);
            auto* measurement =
                new doc::Flag(L"", start + 2000, 0x445566, doc::FlagKind::BinaryMeasurement, true, L"");
            measurement->SetDiff(500);
            // The signal set here puts a "<SignalId>" into the stored record, which the first test
            // needs in order to point the measurement at a signal the trace lacks.
            measurement->SetSignal(SignalOfType(document, kDoubleType));
            document.GetFlagList().Add(measurement);
            // Every value range scanned whole, so that the signals' settings
            // stay as they are from now on.
            for (doc::Signal* shown : document.GetSignals()) {
                CGuiSignal* signal = shown->GetGuiSignal();
                // A fixed number of passes stands in for asking whether the scan is done: at a
                // block or more each, 1000 passes cover a signal of up to 1000 blocks. A scan left
                // half done would go on at the next opening and could change the stored settings,
                // and the comparisons byte for byte would fail.
                for (int pass = 0; pass < 1000; ++pass)
                    signal->UpdateMinMax();  // a block or more each
            }
        });
    }

    // Opens and closes the file as a user who changes nothing.
    void OpenAndClose(const std::wstring& path, const std::function<void(COrvalenDoc&)>& check = {}) {
        // A fatal assertion leaves only the function it stands in: if the open fails, the calling
        // test still goes on to its comparisons, and one that fails inside the check still lets
        // the document be closed.
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        // The default is an empty function, and calling that would throw.
        if (check)
            check(*document);
        Close(document);
    }
};

TEST_F(RecordSurvival, WhatANewerProgramWroteGoesBackByteForByte) {
    const std::wstring base = Saved("base.ovtrace");
    const std::string baseBytes = doc_test::ReadBytes(base);
    const std::string record = StoredRecord(base);
    const std::string settings = StoredRecord(base, DoubleSignalMap);
    // The edits below hang on these pieces of text, so the test stops here if the program writes
    // its records without them.
    ASSERT_NE(record.find("<SignalId>"), std::string::npos);
    ASSERT_NE(record.find("<EnumTypeDefinitionStore />"), std::string::npos);
    ASSERT_NE(settings.find("</GuiSignal>"), std::string::npos);

    // The map names the record, the edit turns its stored text into what a newer program would
    // have left, and the check looks into the open document. An empty check means that only the
    // text coming back matters.
    struct Case {
        const char* what;
        MapOf map;
        std::function<std::string(const std::string&)> edit;
        std::function<void(COrvalenDoc&)> check = {};
    };
    const auto flagCount = [](std::size_t count) {
        // The count is captured by value, because the check runs long after the call that received
        // it has returned.
        return [count](COrvalenDoc& document) { EXPECT_EQ(document.GetFlagList().size(), count); };
    };
    const std::vector<Case> cases = {
        {"an attribute and a child of the record's own", DocumentMap,
         [](const std::string& r) {
             // The escaped "&amp;" inside the attribute has to come back escaped too, since the
             // comparison is of the text and not of its meaning.
             return InsertBefore(Replace(r, "<Document>", "<Document schema=\"5\">"), "\n</Document>",
                                 "\n\t<Bookmarks>\n\t\t<Mark at=\"a &amp; b\">12</Mark>\n\t</Bookmarks>");
         }},
        {"an element of a kind of flag this program lacks", DocumentMap,
         [](const std::string& r) {
             // The check still expects two flags: the foreign element goes back to the file
             // without being counted as one.
             return InsertBefore(r, "\n\t</FlagList>",
                                 "\n\t\t<Annotation id=\"3\">\n\t\t\t<Time>12</Time>\n\t\t</Annotation>");
         },
         flagCount(2)},
        {"a flag's attribute and newer children", DocumentMap,
         [](const std::string& r) {
             // The empty "<Links />" must return in this short form; an opening and a closing tag
             // would mean the same but fail the comparison.
             return InsertBefore(Replace(r, "<Flag>", "<Flag origin=\"scope\">"), "\n\t\t</Flag>",
                                 "\n\t\t\t<Note>checked &amp; signed</Note>\n\t\t\t<Links />");
         },
         flagCount(2)},
        {"a binary measurement on a signal the trace lacks", DocumentMap,
         [](const std::string& r) {
             // Neither the text searched for nor its replacement has the closing tag, so the one
             // in the record stays and closes the new id.
             return Replace(r, "<SignalId>" + Between(r, "<SignalId>", "</SignalId>"),
                            "<SignalId>0000ffff 05 0001");
         },
         [](COrvalenDoc& document) {
             // With no signal to point to, the measurement stays in the list with a null signal,
             // yet its id must go back to the file. The text of the id therefore has to outlive
             // the failed lookup.
             ASSERT_EQ(document.GetFlagList().size(), 2u);
             for (const doc::Flag* flag : document.GetFlagList())
                 EXPECT_EQ(flag->GetSignal(), nullptr);
         }},
        {"script settings of a newer program", DocumentMap,
         [](const std::string& r) {
             // The first parameter has a name and one newer field, the second has no name, and a
             // foreign element stands between them. All three must return in this order.
             return InsertBefore(Replace(r, "<ScriptSettings>", "<ScriptSettings engine=\"2\">"),
                                 "\n\t</ScriptSettings>",
                                 "\n\t\t<Parameter>\n\t\t\t<Name>gain</Name>\n\t\t\t<DoubleValue>2.5</DoubleValue>"
                                 "\n\t\t\t<Unit>dB</Unit>\n\t\t</Parameter>"
                                 "\n\t\t<Engine>lua</Engine>"
                                 "\n\t\t<Parameter>\n\t\t\t<DoubleValue>1</DoubleValue>\n\t\t</Parameter>");
         }},
        {"file-split settings with a newer field", DocumentMap,
         [](const std::string& r) {
             return InsertBefore(r, "\n\t</FileSplitSettings>", "\n\t\t<Compression>zstd</Compression>");
         }},
        {"attachments with fields and entries this program does not take", DocumentMap,
         [](const std::string& r) {
             // The first file has a path along with a newer attribute and child; the second has
             // only a "DeltaT". The foreign "Index" between them tests that the order is kept.
             return Replace(r, "<Attachments />",
                            "<Attachments>\n\t\t<File kind=\"video\">\n\t\t\t<Path>cam.mp4</Path>"
                            "\n\t\t\t<Source>2</Source>\n\t\t\t<Codec>h264</Codec>\n\t\t</File>"
                            "\n\t\t<Index>4</Index>"
                            "\n\t\t<File>\n\t\t\t<DeltaT>3</DeltaT>\n\t\t</File>\n\t</Attachments>");
         },
         [](COrvalenDoc& document) {
             // Only the file with a path becomes an entry, with its source 2 read despite the
             // newer fields around it. The one without a path is left out of the list but not out
             // of the record.
             ASSERT_EQ(document.GetAttachments()->m_entries.size(), 1u);
             EXPECT_EQ(document.GetAttachments()->m_entries[0].m_source, 2);
         }},
        {"enumeration types after a foreign element and a faulty entry", DocumentMap,
         [](const std::string& r) { return Replace(r, "<EnumTypeDefinitionStore />", kEnumStore); },
         [](COrvalenDoc& document) {
             // Of State, Gear and Mode only State is taken. Mode is complete but comes after the
             // faulty Gear, and it stays out of the list as well; the text of all three must still
             // go back.
             const auto& definitions = document.GetEnumTypeDefinitionStore()->GetEnumTypeDefinitions();
             ASSERT_EQ(definitions.size(), 1u);
             EXPECT_EQ(definitions[0].Name, L"State");
         }},
        {"a signal's settings for a type this program lacks, and a newer child", DoubleSignalMap,
         [](const std::string& s) {
             // The id is read from the record itself, so the edit doesn't depend on its value: the
             // attribute is rebuilt as it stands there, and "layer" is put right behind it.
             const std::string dirBlockId = "DirBlockId=\"" + Between(s, "DirBlockId=\"", "\"") + "\"";
             return InsertBefore(Replace(s, dirBlockId, dirBlockId + " layer=\"top\""), "\n</GuiSignal>",
                                 "\n\t<Plugin type=\"25\" id=\"1\">\n\t\t<MinMax>\n\t\t\t<Progress>0</Progress>"
                                 "\n\t\t</MinMax>\n\t\t<Curve>spline</Curve>\n\t</Plugin>\n\t<Lane>3</Lane>");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = PathOf("case.ovtrace");
        // Each case starts again from the untouched bytes, so that no edit reaches the next case
        // through the shared file name.
        doc_test::WriteBytes(path, baseBytes);
        const std::string edited = c.edit(StoredRecord(path, c.map));
        StoreRecord(path, edited, c.map);
        OpenAndClose(path, c.check);
        EXPECT_EQ(StoredRecord(path, c.map), edited);
        // And once more: what was written back reads and goes back alike.
        OpenAndClose(path);
        EXPECT_EQ(StoredRecord(path, c.map), edited);
    }
    // Nothing clears the boxes between the cases, so this covers every opening above: foreign
    // content that can be kept is no reason to bother the user.
    EXPECT_TRUE(boxes.empty());
}

// A record that does not read at all stays in the file as it was; the user
// hears of it once per opening.
TEST_F(RecordSurvival, ARecordThatDoesNotReadStaysInTheFile) {
    const std::wstring base = Saved("base.ovtrace");
    const std::string baseBytes = doc_test::ReadBytes(base);
    const std::string record = StoredRecord(base);
    // The 1001 elements inside "Document" put the innermost at level 1002, while every tag is
    // still properly closed.
    std::string deep = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Document>";
    for (int i = 0; i < 1001; ++i)
        deep += "<a>";
    for (int i = 0; i < 1001; ++i)
        deep += "</a>";
    // A complete flag follows the deep nest. Were the reader to skip the nest and go on, this flag
    // would turn up in the list, which the check expects to be empty.
    deep += "<FlagList><Flag><Name>X</Name><Time>1</Time></Flag></FlagList></Document>";
    struct Case {
        const char* what;
        std::string text;
    };
    // The three fail in different ways: the first is no complete XML, the second is only too deep,
    // and the third is well formed with all its content intact and only the root's name wrong.
    const Case cases[] = {
        {"cut short", record.substr(0, record.size() / 2)},
        {"nested deeper than the reader takes", deep},
        {"another root", Replace(Replace(record, "<Document>", "<Dokument>"), "</Document>", "</Dokument>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count below is that of a single opening.
        boxes.clear();
        const std::wstring path = PathOf("held.ovtrace");
        doc_test::WriteBytes(path, baseBytes);
        StoreRecord(path, c.text);
        OpenAndClose(path, [](COrvalenDoc& document) {
            EXPECT_TRUE(document.GetFlagList().empty());
            // An explicit save comes on top of whatever closing does; neither may put the
            // document's empty state over the text that did not read.
            document.SaveDocumentMetaData();
        });
        EXPECT_EQ(StoredRecord(path), c.text);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(IDS_OPEN_RECORD_UNREADABLE));
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }

    // Silently opened, the same record stays too, and nobody is asked.
    boxes.clear();
    const std::wstring path = PathOf("silent.ovtrace");
    doc_test::WriteBytes(path, baseBytes);
    StoreRecord(path, cases[0].text);
    // The setting belongs to the class and not to a document, so it outlasts this one and has to
    // be taken back. A failed assertion inside OpenAndClose returns only from there, so the line
    // that resets it is still reached.
    COrvalenDoc::SetSilentOpen(true);
    OpenAndClose(path);
    COrvalenDoc::SetSilentOpen(false);
    EXPECT_EQ(StoredRecord(path), cases[0].text);
    EXPECT_TRUE(boxes.empty());
}

// A view that writes something new into its pane settings at every save, as
// zooming and scrolling do.
class ChangingView : public doc_test::RecordingView {
public:
    // Counting up before writing gives 1, then 2, and so on, so no two saves of one view produce
    // the same text.
    void SavePaneSettings(DM::XmlString& writer) override { writer.WriteInt64Element("VisGraph", ++saves); }
    int saves = 0;
};

// The file is opened three times: first only the view changes and the cut text must stay, then a
// flag is added and the record must be replaced, and at last the new record must read without a
// warning.
TEST_F(RecordSurvival, AHeldRecordIsReplacedOnlyOnceTheUserChangesASettingOrAFlag) {
    const std::wstring path = Saved("held.ovtrace");
    // The first 200 characters end before the root element is closed, so the record cannot be
    // read.
    const std::string cut = StoredRecord(path).substr(0, 200);
    StoreRecord(path, cut);

    // The view's own state changes at every save; that is no setting.
    auto* view = new ChangingView;
    COrvalenDoc* document = Open(path, view);
    ASSERT_NE(document, nullptr);
    // Two saves, because the second finds other view settings than the first: a comparison with
    // the text of the save before would take that for a change.
    document->SaveDocumentMetaData();
    document->SaveDocumentMetaData();
    Close(document);
    delete view;
    EXPECT_EQ(StoredRecord(path), cut);

    // A flag is the user's: the record is written, with it and the view's
    // settings, and stays.
    view = new ChangingView;
    document = Open(path, view);
    ASSERT_NE(document, nullptr);
    document->AddFlag(L"Mine", document->GetStartTime() + 5, 0xFF, 255, true, L"", 1, -1, L"", L"", false, true);
    // No save is called in this opening, so flag and view settings reach the file by the close at
    // the latest. The view must live until then and is deleted after it.
    Close(document);
    delete view;
    const std::string written = StoredRecord(path);
    EXPECT_NE(written.find("<Name>Mine</Name>"), std::string::npos) << written;
    EXPECT_NE(written.find("<VisGraph>"), std::string::npos) << written;
    // The openings of the cut record have left their warnings here; only what the next one says
    // counts.
    boxes.clear();
    document = Open(path);
    ASSERT_NE(document, nullptr);
    // One flag and not three: the two that were in the file before the cut could not be read, so
    // the record written in its place holds only the new one.
    EXPECT_EQ(document->GetFlagList().size(), 1u);
    EXPECT_TRUE(boxes.empty());
    Close(document);
}

// A signal whose own type no plug-in of this program shows gets the bare
// plug-in, and its settings go back as they stood.
TEST_F(RecordSurvival, ASignalOfATypeThisProgramLacksKeepsItsSettings) {
    constexpr std::uint32_t kUnknownType = 25;
    const std::wstring path = PathOf("unknown.ovtrace");
    {
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
        writer.AddSource(0, L"Bus");
        const std::size_t signal = writer.AddSignal(0, 0, L"Future", kUnknownType, 4);
        // Two sample times go with eight bytes of data, four for each sample.
        ASSERT_EQ(writer.AppendBlock(signal, {1'000'000'000, 2'000'000'000}, {1, 0, 0, 0, 2, 0, 0, 0}),
                  DM::StorageResult::Ok);
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
    }
    // The return type has to be spelled out: left to deduction, the lambda would return a copy of
    // the map, and StoreRecord has to change the one in the trace.
    const MapOf map = [](DM::Trace& trace) -> DM::MetaDataMap& {
        return FirstSignalOfType(trace, kUnknownType)->GetMetaData();
    };
    // This first round makes the program write its own settings for the signal, including the
    // "Plugin" element that is replaced below.
    OpenAndClose(path);
    const std::string plugin = "<Plugin type=\"25\" id=\"1\">\n\t\t<MinMax>\n\t\t\t<Progress>2</Progress>"
                               "\n\t\t\t<Min>-4</Min>\n\t\t\t<Max>9</Max>\n\t\t</MinMax>"
                               "\n\t\t<Curve>spline</Curve>\n\t\t<Height>80</Height>\n\t</Plugin>";
    std::string settings = StoredRecord(path, map);
    const std::size_t from = settings.find("<Plugin type=\"25\"");
    ASSERT_NE(from, std::string::npos) << settings;
    // The length runs from the opening tag through the nine characters of "</Plugin>": with the
    // element at 100 and its closing tag at 160, 160 + 9 - 100 = 69 characters are replaced.
    settings.replace(from, settings.find("</Plugin>", from) + 9 - from, plugin);
    StoreRecord(path, settings, map);

    OpenAndClose(path, [](COrvalenDoc& document) {
        ASSERT_EQ(document.GetSignals().size(), 1u);
        CSignalTypePlugin* shown = document.GetSignals()[0]->GetGuiSignal()->GetCurrentPlugin();
        ASSERT_NE(shown, nullptr);
        // Comparing the types themselves demands exactly the base class; a cast would let a
        // derived plug-in pass too. The null check comes first because typeid on a null pointer's
        // target would throw.
        EXPECT_EQ(typeid(*shown), typeid(CSignalTypePlugin));
    });
    // The whole settings are compared, so what stands around the "Plugin" element must be
    // unchanged as well.
    EXPECT_EQ(StoredRecord(path, map), settings);
}

}  // namespace
}  // namespace record_survival_test

// The "Document" record: its exact layout, reading it back, the bounds of what
// it takes, and the children it keeps for the next save.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "document/AttachmentList.h"
#include "document/CScriptSettings.h"
#include "document/Document.h"
#include "document/DocumentRecord.h"
#include "document/FileSplitSettings.h"
#include "document/ISignalContainer.h"
#include "enumtypes/EnumTypeDefinitionStore.h"
#include "foundation/XmlString.h"
#include "services/toolboxes/SignalListCtrlSettings.h"

namespace document_record_test {

namespace {

// Times here are 64-bit nanosecond counts. The align time below comes to 1.7 * 10^18, under the
// storage's upper bound of 2^62 - 1, about 4.6 * 10^18.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kAlignTime = 1'700'000'000 * kSecond;

// Writes "VisGraph" and "VisTable" as the first view's panes would, and
// remembers what it read.
class FakePanes : public doc::IPaneSettings {
public:
    // Counts the call before it searches, so a test can tell that the panes were asked even if the
    // record holds no "VisGraph". A missing element leaves zoom as it was. "VisTable" is not
    // looked at, although the save below writes it.
    void LoadPaneSettings(DM::XmlString& reader) override {
        ++loads;
        if (!reader.FindElement("VisGraph", false, true))
            return;
        DM::XmlString graph = reader.GetElement(true);
        if (graph.FindElement("Zoom", false, true))
            graph.ReadInt64(zoom);
    }
    // The nesting has to be closed in pairs, since both elements become direct children of the
    // record. The ampersand in the column text is passed raw; the writer escapes it, and the
    // expected text shows it as "a&amp;b".
    void SavePaneSettings(DM::XmlString& writer) override {
        writer.OpenElement("VisGraph", true);
        writer.WriteInt64Element("Zoom", zoom);
        writer.CloseElement(true);
        writer.OpenElement("VisTable", true);
        writer.WriteTextElement("Column", "a&b");
        writer.CloseElement(true);
    }
    int loads = 0;
    std::int64_t zoom = 3;
};

// The flag list needs a signal container to load against. This one answers null for every key,
// which is enough because the flags in these tests refer to no signal.
class NoSignals : public doc::ISignalContainer {
public:
    doc::Signal* FindSignalByKey(const std::string&) override { return nullptr; }
};

// Everything the record is made of, with a fixed AlignTime and time range.
struct Record {
    // Start and end are equal on purpose: an empty range is left out of the written record, so the
    // expected empty text has neither "StartTime" nor "EndTime". The align time is pinned so that
    // the whole text can be compared byte for byte.
    Record() {
        fileSplit.m_alignTime = CTimeStamp::FromNanoseconds(kAlignTime);
        document.SetStartTime(5 * kSecond);
        document.SetEndTime(5 * kSecond);
    }
    // Hands out pointers to this object's own members, so the parts are valid only as long as the
    // Record lives. Null panes stand for a document without a view.
    doc::DocumentRecordParts Parts(doc::IPaneSettings* panes = nullptr) {
        return {&document, &scripts, &fileSplit, &enumTypes, &attachments, &signalList, panes};
    }
    std::string Write(doc::IPaneSettings* panes = nullptr) { return record.Write(Parts(panes)).GetText(); }
    // Reads text; the reader's error count, or -1 without "Document".
    int Read(const std::string& text, doc::IPaneSettings* panes = nullptr) {
        DM::XmlString reader = DM::XmlString::XmlStringFromText(text.c_str(), true);
        DM::XmlString element(false);
        if (!record.Read(reader, Parts(panes), element))
            return -1;
        // Flags are loaded here and not by the record's own read, because only the caller has the
        // signals they may refer to. This step must follow a successful read, which is what fills
        // the element.
        NoSignals signals;
        document.GetFlagList().Load(&signals, element);
        return static_cast<int>(reader.GetErrorCount());
    }

    doc::Document document;
    CScriptSettings scripts;
    FileSplitSettings fileSplit;
    EnumTypeDefinitionStore enumTypes;
    AttachmentList attachments;
    SignalListCtrlSettings signalList{true, true};
    doc::DocumentRecord record;
};

// Compared byte for byte, so the tabs, the line breaks, the short form of empty elements and the
// missing line break at the end all count. The align time is the one set by the Record
// constructor; the times and the relative zero are absent because the range is empty and no zero
// is set.
const std::string kEmptyRecord = R"(<?xml version="1.0" encoding="utf-8"?>
<Document>
	<FlagList />
	<ScriptSettings>
		<Script />
		<AnalyzeWholeDoc>1</AnalyzeWholeDoc>
		<ResultsToFile>0</ResultsToFile>
		<ResultFile />
		<ResultsToFlags>0</ResultsToFlags>
		<FlagColor>0</FlagColor>
		<ResultsToList>1</ResultsToList>
	</ScriptSettings>
	<FileSplitSettings>
		<SplitMode>0</SplitMode>
		<SplitFileSize>100</SplitFileSize>
		<SplitTimeValue>1</SplitTimeValue>
		<SplitTimeUnit>2</SplitTimeUnit>
		<Align>1</Align>
		<AlignTime>1700000000000000000</AlignTime>
		<RingBuffer>0</RingBuffer>
		<RingBufDays>7</RingBufDays>
	</FileSplitSettings>
	<EnumTypeDefinitionStore />
	<Attachments />
	<SignalListCtrlSettings>
		<IncludeSources>1</IncludeSources>
		<IncludeGroups>1</IncludeGroups>
		<AutoGroup>0</AutoGroup>
		<AutoGroupColumn>0</AutoGroupColumn>
		<AutoGroupSeparator>/</AutoGroupSeparator>
	</SignalListCtrlSettings>
</Document>)";

TEST(DocumentRecord, AnEmptyDocumentWritesEveryRecordWithItsDefaults) {
    Record record;
    EXPECT_EQ(record.Write(), kEmptyRecord);
}

// A record with every element the program writes.
void Fill(Record& r) {
    r.document.SetStartTime(1'700'000'000 * kSecond);
    r.document.SetEndTime(1'700'000'060 * kSecond);
    r.document.SetRelZeroTime(1'600'000'000 * kSecond);
    // The colour 0x0000FF is written as 16711680, which is 0xFF0000: the record stores a flag's
    // colour with its red and blue bytes exchanged. The script's flag colour below, 0x00FF00, is
    // 65280 in either byte order.
    r.document.GetFlagList().Add(new doc::Flag(L"F1", 1'700'000'001 * kSecond, 0x0000FF, doc::FlagKind::Flag,
                                               true, L"first"));
    r.scripts.m_script = L"check.py";
    r.scripts.m_resultFile = L"out <1>.txt";
    r.scripts.m_flagColor = 0x00FF00;
    r.scripts.m_analyzeWholeDoc = false;
    r.scripts.m_resultsToList = false;
    r.scripts.m_resultsToFlags = true;
    r.scripts.m_resultsToFile = true;
    CScriptParamValue number;
    number.SetKind(CScriptParamValue::kNumber);
    // 0.1 has no exact binary form, so the record carries 17 significant digits,
    // 0.10000000000000001, enough to get the same double back. The attachment's -2.5 is exact and
    // stays short.
    number.m_number = 0.1;
    CScriptParamValue text;
    text.SetKind(CScriptParamValue::kText);
    text.m_text = L"Grüße";
    // No kind is set here: a fresh value already counts as a signal, so it is written with
    // "SignalId" and reads back as kSignal.
    CScriptParamValue signal;
    signal.m_signalId = L"1:2:3";
    signal.m_showSymbol = true;
    // Listed in another order than the one written: the parameters are keyed by name, and the
    // record lists them sorted as Input, Label, Limit.
    r.scripts.m_parameters = {{L"Limit", number}, {L"Label", text}, {L"Input", signal}};
    r.fileSplit.m_splitMode = 2;
    r.fileSplit.m_splitFileSize = 500;
    r.fileSplit.m_splitTimeValue = 15;
    r.fileSplit.m_splitTimeUnit = 1;
    r.fileSplit.m_align = 0;
    r.fileSplit.m_ringBuffer = 1;
    r.fileSplit.m_ringBufDays = 3;
    AttachmentEntry report;
    report.m_path = L"C:\\reports\\run 1.xml";
    report.m_deltaT = -2.5;
    report.m_formatDetails = L"junit";
    AttachmentEntry hidden;
    hidden.m_path = L"temp.bin";
    // An entry marked this way is skipped by the save. It stands between two saved ones so that
    // the test also sees its neighbours keep their order; three entries go in and two come back.
    hidden.m_doNotSave = true;
    AttachmentEntry video;
    video.m_path = L"cam.mp4";
    r.attachments.m_entries = {report, hidden, video};
    r.signalList.m_includeSources = false;
    r.signalList.m_autoGroup = true;
    r.signalList.m_autoGroupSeparator = L".";
}

// Fixes the order of the children: times, pane settings, flags, then the settings records.
// Optional parts appear only when they have a value: the second file has no "DeltaT" or
// "FormatDetails", and the hidden attachment is missing altogether.
const std::string kFullRecord = R"(<?xml version="1.0" encoding="utf-8"?>
<Document>
	<StartTime>1700000000000000000</StartTime>
	<EndTime>1700000060000000000</EndTime>
	<RelZeroAbsTime>1600000000000000000</RelZeroAbsTime>
	<VisGraph>
		<Zoom>3</Zoom>
	</VisGraph>
	<VisTable>
		<Column>a&amp;b</Column>
	</VisTable>
	<FlagList>
		<Flag>
			<Name>F1</Name>
			<Description>first</Description>
			<Color>16711680</Color>
			<Time>1700000001000000000</Time>
			<Visible>1</Visible>
		</Flag>
	</FlagList>
	<ScriptSettings>
		<Script>check.py</Script>
		<AnalyzeWholeDoc>0</AnalyzeWholeDoc>
		<ResultsToFile>1</ResultsToFile>
		<ResultFile>out &lt;1&gt;.txt</ResultFile>
		<ResultsToFlags>1</ResultsToFlags>
		<FlagColor>65280</FlagColor>
		<ResultsToList>0</ResultsToList>
		<Parameter>
			<Name>Input</Name>
			<SignalId>1:2:3</SignalId>
			<ShowSymbol>1</ShowSymbol>
		</Parameter>
		<Parameter>
			<Name>Label</Name>
			<StringValue>Grüße</StringValue>
		</Parameter>
		<Parameter>
			<Name>Limit</Name>
			<DoubleValue>0.10000000000000001</DoubleValue>
		</Parameter>
	</ScriptSettings>
	<FileSplitSettings>
		<SplitMode>2</SplitMode>
		<SplitFileSize>500</SplitFileSize>
		<SplitTimeValue>15</SplitTimeValue>
		<SplitTimeUnit>1</SplitTimeUnit>
		<Align>0</Align>
		<AlignTime>1700000000000000000</AlignTime>
		<RingBuffer>1</RingBuffer>
		<RingBufDays>3</RingBufDays>
	</FileSplitSettings>
	<EnumTypeDefinitionStore />
	<Attachments>
		<File>
			<Path>C:\reports\run 1.xml</Path>
			<DeltaT>-2.5</DeltaT>
			<FormatDetails>junit</FormatDetails>
		</File>
		<File>
			<Path>cam.mp4</Path>
		</File>
	</Attachments>
	<SignalListCtrlSettings>
		<IncludeSources>0</IncludeSources>
		<IncludeGroups>1</IncludeGroups>
		<AutoGroup>1</AutoGroup>
		<AutoGroupColumn>0</AutoGroupColumn>
		<AutoGroupSeparator>.</AutoGroupSeparator>
	</SignalListCtrlSettings>
</Document>)";

TEST(DocumentRecord, AFullRecordIsWrittenInItsOrderAndReadsBackTheSame) {
    Record full;
    Fill(full);
    FakePanes panes;
    const std::string text = full.Write(&panes);
    EXPECT_EQ(text, kFullRecord);

    Record again;
    FakePanes againPanes;
    // Moved off its default of 3, so that the 3 expected after reading can only have come from the
    // text.
    againPanes.zoom = 0;
    EXPECT_EQ(again.Read(text, &againPanes), 0);
    EXPECT_EQ(againPanes.loads, 1);
    EXPECT_EQ(againPanes.zoom, 3);
    EXPECT_EQ(again.document.GetStartTime(), full.document.GetStartTime());
    EXPECT_EQ(again.document.GetEndTime(), full.document.GetEndTime());
    EXPECT_EQ(again.document.GetRelZeroTime(), full.document.GetRelZeroTime());
    EXPECT_EQ(again.document.GetFlagList().size(), 1u);
    EXPECT_EQ(again.scripts.m_resultFile, L"out <1>.txt");
    EXPECT_EQ(again.scripts.m_parameters.at(L"Label").m_text, L"Grüße");
    EXPECT_EQ(again.scripts.m_parameters.at(L"Input").GetKind(), CScriptParamValue::kSignal);
    EXPECT_EQ(again.fileSplit.m_ringBufDays, 3);
    ASSERT_EQ(again.attachments.m_entries.size(), 2u);
    EXPECT_EQ(again.attachments.m_entries[0].m_deltaT, -2.5);
    EXPECT_EQ(again.attachments.m_entries[1].m_path, L"cam.mp4");
    EXPECT_EQ(again.signalList.m_autoGroupSeparator, L".");
    // With panes given, "VisGraph" and "VisTable" belong to them, and every other child has its
    // reader, so nothing is left over to keep.
    EXPECT_TRUE(again.record.GetKeptElementNames().empty());
    EXPECT_EQ(again.Write(&panes), text) << "nothing lost or added";
}


// Puts the children in as they are, without escaping or line breaks, so callers pass finished
// markup. The result suits reading tests, not comparison with written text.
std::string RecordWith(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Document>" + children + "</Document>";
}

TEST(DocumentRecord, TimesAndTheRelativeZeroAreTakenWithinTheirBounds) {
    constexpr std::int64_t kKept = 77;  // the document's value before reading
    // The expected values after one read. A field that expects kKept says that the read must leave
    // the document's earlier value alone.
    struct Case {
        const char* what;
        std::string children;
        std::int64_t start;
        std::int64_t end;
        std::int64_t relZero;
        int errors;  // besides those of the other records
    };
    // The range is taken or refused as a pair: a bad or out-of-range number on either side keeps
    // both old values and counts one error, even if both are out of range. Only a start whose end
    // is missing is taken alone, with an error. The relative zero differs: an absent one keeps 77,
    // but one outside its bounds becomes -1 without an error. Its lower bound, 631148400 s, is one
    // hour before 1990 begins in UTC, so midnight at UTC+1.
    const Case cases[] = {
        {"both times", "<StartTime>10</StartTime><EndTime>20</EndTime>", 10, 20, kKept, 0},
        {"start without end", "<StartTime>10</StartTime>", 10, kKept, kKept, 1},
        {"end without start is not read", "<EndTime>20</EndTime>", kKept, kKept, kKept, 0},
        // The range lies within the storage's times, 0 .. 2^62 - 1, or is
        // left to the data.
        {"the storage's bounds", "<StartTime>0</StartTime><EndTime>4611686018427387903</EndTime>", 0,
         4611686018427387903, kKept, 0},
        {"blanks around the numbers", "<StartTime> 10 </StartTime><EndTime>\n20\n</EndTime>", 10, 20, kKept, 0},
        {"a start that is no number", "<StartTime>abc</StartTime><EndTime>20</EndTime>", kKept, kKept, kKept, 1},
        {"letters after the digits", "<StartTime>10s</StartTime><EndTime>20</EndTime>", kKept, kKept, kKept, 1},
        {"an end beyond 2^62 - 1", "<StartTime>10</StartTime><EndTime>4611686018427387904</EndTime>", kKept,
         kKept, kKept, 1},
        {"the whole 64 bits",
         "<StartTime>-9223372036854775808</StartTime><EndTime>9223372036854775807</EndTime>", kKept, kKept, kKept,
         1},
        {"zero just before 1990", "<RelZeroAbsTime>631148399999999999</RelZeroAbsTime>", kKept, kKept, -1, 0},
        {"zero at 1990", "<RelZeroAbsTime>631148400000000000</RelZeroAbsTime>", kKept, kKept,
         631148400000000000, 0},
        {"zero at 2^62 - 1", "<RelZeroAbsTime>4611686018427387903</RelZeroAbsTime>", kKept, kKept,
         4611686018427387903, 0},
        {"zero at 2^62", "<RelZeroAbsTime>4611686018427387904</RelZeroAbsTime>", kKept, kKept, -1, 0},
        {"zero -1", "<RelZeroAbsTime>-1</RelZeroAbsTime>", kKept, kKept, -1, 0},
    };
    // The records that every complete record holds.
    const std::string others =
        "<ScriptSettings><Script/><AnalyzeWholeDoc>1</AnalyzeWholeDoc><ResultsToFile>0</ResultsToFile>"
        "<ResultFile/><ResultsToFlags>0</ResultsToFlags><FlagColor>0</FlagColor>"
        "<ResultsToList>1</ResultsToList></ScriptSettings><EnumTypeDefinitionStore/><Attachments/>";
    // The fixed part has no "FlagList", "FileSplitSettings" or "SignalListCtrlSettings", and the
    // cases with 0 errors show that their absence is not an error. Each case gets a fresh Record,
    // so no value or error carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record record;
        record.document.SetStartTime(kKept);
        record.document.SetEndTime(kKept);
        // 77 is itself far below the 1990 bound. The setter stores it as given; the bounds apply
        // when a record is read.
        record.document.SetRelZeroTime(kKept);
        EXPECT_EQ(record.Read(RecordWith(c.children + others)), c.errors);
        EXPECT_EQ(record.document.GetStartTime(), c.start);
        EXPECT_EQ(record.document.GetEndTime(), c.end);
        EXPECT_EQ(record.document.GetRelZeroTime(), c.relZero);
    }
}

TEST(DocumentRecord, AnEmptyRangeAndNoZeroAreLeftOut) {
    Record record;
    // A reversed range counts as empty, just like the equal times a new Record starts with. The
    // relative zero is left unset here.
    record.document.SetStartTime(20);
    record.document.SetEndTime(10);
    const std::string text = record.Write();
    EXPECT_EQ(text.find("StartTime"), std::string::npos);
    EXPECT_EQ(text.find("EndTime"), std::string::npos);
    EXPECT_EQ(text.find("RelZeroAbsTime"), std::string::npos);
}

TEST(DocumentRecord, ATraceWithoutTheRecordChangesNothing) {
    Record record;
    record.scripts.m_script = L"kept";
    DM::XmlString reader = DM::XmlString::XmlStringFromText("<Other />", true);
    DM::XmlString element(false);
    // Calls the inner read directly, since Record::Read would turn the failure into -1 and hide
    // the reader's error count, which must be exactly 1.
    EXPECT_FALSE(record.record.Read(reader, record.Parts(), element));
    EXPECT_EQ(reader.GetErrorCount(), 1u);
    EXPECT_EQ(record.scripts.m_script, L"kept");
    EXPECT_EQ(record.document.GetStartTime(), 5 * kSecond);
}

TEST(DocumentRecord, AttachmentsLoadAfterAnEarlierErrorAndAroundForeignElements) {
    // No "ScriptSettings" (one error), then a list with a foreign element and
    // a "File" without "Path" (one error each) between good entries.
    const std::string text = RecordWith(
        "<EnumTypeDefinitionStore/><Attachments>"
        "<File><Path>a.xml</Path><DeltaT>1.5</DeltaT><Source>2</Source></File>"
        "<Note>from a newer program</Note>"
        "<File><DeltaT>3</DeltaT></File>"
        "<File><Path>b.mp4</Path><FormatDetails>h264</FormatDetails></File>"
        "</Attachments>");
    Record record;
    // One error each for the missing "ScriptSettings", the "Note" and the "File" without "Path".
    // None of them stops the reading, so the good entries on both sides are still loaded.
    EXPECT_EQ(record.Read(text), 3);
    // With no "ScriptSettings" to read, the script settings keep their defaults and are not
    // cleared to false.
    EXPECT_TRUE(record.scripts.m_analyzeWholeDoc);
    EXPECT_TRUE(record.scripts.m_resultsToList);
    const std::vector<AttachmentEntry>& entries = record.attachments.m_entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_path, L"a.xml");
    EXPECT_EQ(entries[0].m_deltaT, 1.5);
    EXPECT_EQ(entries[0].m_source, 2);
    EXPECT_EQ(entries[1].m_path, L"b.mp4");
    EXPECT_EQ(entries[1].m_deltaT, 0) << "nothing of the refused entry leaks into the next";
    EXPECT_EQ(entries[1].m_formatDetails, L"h264");

    const std::string again = record.Write();
    EXPECT_NE(again.find("<Path>a.xml</Path>"), std::string::npos);
    EXPECT_NE(again.find("<Path>b.mp4</Path>"), std::string::npos);
}

// File names are bytes: one that is not UTF-8 reads and is written again as
// it stood, in each field that holds a file name.
TEST(DocumentRecord, FileNamesOfAnyBytesSurviveLoadAndSave) {
    struct Case {
        const char* field;
        std::string empty;
        std::string named;
    };
    // The bytes FF and FE never occur in valid UTF-8. A hex escape runs on as long as hex digits
    // follow, so the name must go on with another character, here the dot. The tabs match the
    // depth at which the writer puts these elements, as the test compares the whole text.
    const Case cases[] = {
        {"attachment", "<Attachments />",
         "<Attachments>\n\t\t<File>\n\t\t\t<Path>run-\xff\xfe.xml</Path>\n\t\t</File>\n\t</Attachments>"},
        {"script result", "<ResultFile />", "<ResultFile>out-\xff\xfe.txt</ResultFile>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string text = kEmptyRecord;
        // Guards the replace below: if the expected empty text changes, the search gives npos, and
        // replacing at that position would throw instead of naming the cause.
        ASSERT_NE(text.find(c.empty), std::string::npos);
        text.replace(text.find(c.empty), c.empty.size(), c.named);
        Record record;
        EXPECT_EQ(record.Read(text), 0);
        EXPECT_EQ(record.Write(), text);
    }
}

// Markup of children that no reader of this program takes, as a newer
// program or a document with a view writes them.
const std::string kUnknownChild =
    "<Bookmarks version=\"2\">\n\t\t<Mark at=\"a &amp; b\">\n\t\t\t<Time>12</Time>\n\t\t</Mark>\n"
    "\t\t<Empty />\n\t</Bookmarks>";
// Holds a zoom of 9, unlike the panes' default of 3, and a "Rows" element that FakePanes does not
// read. The first shows that a view has read the text, the second whether the kept markup or the
// panes' own was written.
const std::string kGraphChild = "<VisGraph>\n\t\t<Zoom>9</Zoom>\n\t\t<Rows>\n\t\t\t<Row>1</Row>\n\t\t</Rows>\n\t</VisGraph>";

TEST(DocumentRecord, ChildrenNoReaderTakesAreWrittenBackUnchanged) {
    Record source;
    FakePanes panes;
    std::string text = source.Write(&panes);
    // A newer program's element in the middle of the record, and a graph
    // element with more than this program's panes write.
    text.replace(text.find("<VisGraph>"), text.find("</VisGraph>") + 11 - text.find("<VisGraph>"), kGraphChild);
    // Goes in front of "ScriptSettings" with its own line break and tab, so that element stays on
    // its line. The replace above adds 11 to the position found, the length of the closing tag, so
    // the whole old graph element is swapped out.
    text.insert(text.find("<ScriptSettings>"), kUnknownChild + "\n\t");

    // Without a view: both kept, byte for byte, and again at the next round.
    Record viewless;
    EXPECT_EQ(viewless.Read(text), 0);
    // The names come in document order. Without panes even the two pane elements have no reader
    // and are kept like foreign ones.
    EXPECT_EQ(viewless.record.GetKeptElementNames(), (std::vector<std::string>{"VisGraph", "VisTable", "Bookmarks"}));
    std::string written = viewless.Write();
    // The first round checks what the first Record wrote, the second what a fresh Record wrote
    // after reading that. Markup that changed a little at each save, in its indentation or
    // escaping for instance, would fail in the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NE(written.find("\n\t" + kUnknownChild + "\n"), std::string::npos) << written;
        EXPECT_NE(written.find("\n\t" + kGraphChild + "\n"), std::string::npos) << written;
        EXPECT_NE(written.find("\n\t<VisTable>\n\t\t<Column>a&amp;b</Column>\n\t</VisTable>\n"), std::string::npos);
        Record next;
        EXPECT_EQ(next.Read(written), 0);
        written = next.Write();
    }

    // With a view: the panes read theirs and write them once; the unknown
    // child stays.
    Record withView;
    FakePanes viewPanes;
    EXPECT_EQ(withView.Read(text, &viewPanes), 0);
    EXPECT_EQ(viewPanes.zoom, 9);
    // "VisTable" is missing from the list although FakePanes never reads it: once panes are given,
    // both pane elements count as theirs and are not kept.
    EXPECT_EQ(withView.record.GetKeptElementNames(), std::vector<std::string>{"Bookmarks"});
    written = withView.Write(&viewPanes);
    EXPECT_NE(written.find("\n\t" + kUnknownChild + "\n"), std::string::npos);
    // The panes write only what they know, so the extra "Rows" of the graph element is gone after
    // a save with a view.
    EXPECT_EQ(written.find("<Rows>"), std::string::npos);
    // The first and the last position agree, so the element does not stand there twice, once from
    // the panes and once from the kept children.
    EXPECT_EQ(written.find("<VisGraph>"), written.rfind("<VisGraph>"));

    // Pane settings kept while there was no view give way to the view's.
    written = viewless.Write(&viewPanes);
    // This Record read the text without a view and still holds the graph element with its "Rows".
    // The panes given at write time decide, so the kept copy is passed over while the unknown
    // child is still written.
    EXPECT_EQ(written.find("<VisGraph>"), written.rfind("<VisGraph>"));
    EXPECT_EQ(written.find("<Rows>"), std::string::npos);
    EXPECT_NE(written.find(kUnknownChild), std::string::npos);
}

TEST(DocumentRecord, KnownChildrenAreNeverKeptTwice) {
    Record source;
    std::string text = source.Write();
    // A second list and a stray end time: not read, and not kept either.
    text.insert(text.find("</Document>"), "\t<FlagList />\n\t<EndTime>3</EndTime>\n");
    Record record;
    // Neither extra counts as an error: the second list is passed over, and an end time without a
    // start is not read. Keeping them would write them again beside the real elements at each
    // save.
    EXPECT_EQ(record.Read(text), 0);
    EXPECT_TRUE(record.record.GetKeptElementNames().empty());
    EXPECT_EQ(record.Write(), source.Write());
}

TEST(DocumentRecord, APaneThatThrowsWhileReadingLosesNoKeptChild) {
    // Only the load is replaced, so the exception comes out of the middle of the record's read,
    // while the parts are being filled.
    class ThrowingPanes : public FakePanes {
    public:
        void LoadPaneSettings(DM::XmlString&) override { throw std::runtime_error("pane failed"); }
    };
    Record source;
    std::string text = source.Write();
    text.insert(text.find("<FlagList"), kUnknownChild + "\n\t");
    Record record;
    ThrowingPanes panes;
    // The exception must reach the caller, and it also skips the flag loading in Record::Read. The
    // unknown child has to be in the record's keeping by then, or the next save would drop it from
    // the document.
    EXPECT_THROW(record.Read(text, &panes), std::runtime_error);
    EXPECT_NE(record.Write().find("\n\t" + kUnknownChild + "\n"), std::string::npos);
}

// A stored record that did not read is held: saves leave it until the parts
// make another record than when the hold began; the panes' settings follow
// the view, so they do not count.
TEST(DocumentRecord, AHeldRecordIsWrittenOnlyOnceTheSettingsOrFlagsChange) {
    Record record;
    FakePanes panes;
    // With no hold in place the answer is yes. The call is more than a question: when it says yes
    // during a hold, it also ends that hold.
    EXPECT_TRUE(record.record.TakeWrite(record.Parts(&panes)));
    // Remembers what the parts would write at this moment; later calls of TakeWrite compare
    // against that state.
    record.record.Hold(record.Parts(&panes));
    EXPECT_TRUE(record.record.IsHeld());
    panes.zoom = 99;
    EXPECT_FALSE(record.record.TakeWrite(record.Parts(&panes)));
    // The added flag makes the record differ from the remembered one, so the next TakeWrite
    // answers true and later ones stay true without another change.
    record.document.GetFlagList().Add(new doc::Flag(L"F", 7, 0, doc::FlagKind::Flag, true, L""));
    EXPECT_TRUE(record.record.TakeWrite(record.Parts(&panes)));
    EXPECT_FALSE(record.record.IsHeld());
    EXPECT_TRUE(record.record.TakeWrite(record.Parts(&panes)));
    // Reading a record ends a hold too.
    record.record.Hold(record.Parts());
    // The argument is written first, while the hold still stands: a hold affects the answer of
    // TakeWrite, not Write itself. Reading that text without errors then lifts the hold, although
    // nothing in the parts has changed.
    EXPECT_EQ(record.Read(record.Write()), 0);
    EXPECT_FALSE(record.record.IsHeld());
}

}  // namespace

}  // namespace document_record_test

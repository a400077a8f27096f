// The records a document only keeps: script parameters, file-split settings,
// attachments, and the episode and signal mappings of other programs.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "document/AttachmentList.h"
#include "document/CScriptSettings.h"
#include "document/FileSplitSettings.h"
#include "document/MetaDataMappings.h"
#include "foundation/XmlString.h"

namespace document_side_records_test {

namespace {

// The loads in this file read from literal text, so each test decides exactly which elements are
// present. Error counts are read afterwards from the same object that was handed to Load, which is
// why the tests keep it in a variable.
DM::XmlString Reader(const std::string& text) { return DM::XmlString::XmlStringFromText(text.c_str(), true); }

// All seven plain fields of a ScriptSettings element. A text with these adds no error of its own,
// so an error counted in a test that uses them comes from its parameters. The empty ResultFile
// element counts as present.
const char* const kScriptFields =
    "<Script>s</Script><AnalyzeWholeDoc>1</AnalyzeWholeDoc><ResultsToFile>0</ResultsToFile>"
    "<ResultFile/><ResultsToFlags>0</ResultsToFlags><FlagColor>0</FlagColor><ResultsToList>1</ResultsToList>";

// SetKind returns whether the kind really changed. Only a change resets number and text; the
// signal id and the symbol flag outlive it.
TEST(ScriptParamValue, ANewKindEmptiesTheValueButKeepsTheSignal) {
    CScriptParamValue value;
    value.m_signalId = L"1:2:3";
    value.m_showSymbol = true;
    // False because a new value already has the kind kSignal.
    EXPECT_FALSE(value.SetKind(CScriptParamValue::kSignal));
    EXPECT_TRUE(value.SetKind(CScriptParamValue::kNumber));
    value.m_number = 4.5;
    // Filled while the kind is still kNumber, so the later switch to kText shows that even the
    // text of the kind being entered is cleared.
    value.m_text = L"left over";
    EXPECT_FALSE(value.SetKind(CScriptParamValue::kNumber));
    EXPECT_EQ(value.m_number, 4.5) << "the same kind changes nothing";
    EXPECT_TRUE(value.SetKind(CScriptParamValue::kText));
    EXPECT_EQ(value.m_number, 0);
    EXPECT_EQ(value.m_text, L"");
    EXPECT_EQ(value.m_signalId, L"1:2:3");
    EXPECT_TRUE(value.m_showSymbol);
}

// The kind is not stored in the text; Load derives it from the value element that a parameter
// holds, and DoubleValue wins over StringValue when both are there.
TEST(ScriptSettings, ParametersAreReadByTheValueTheyHold) {
    // Six Parameter elements give four entries: the one without a Name is dropped, and the two
    // called "twice" share one map key.
    const std::string text = std::string("<ScriptSettings>") + kScriptFields +
                             "<Parameter><Name>both</Name><StringValue>t</StringValue>"
                             "<DoubleValue>2.5</DoubleValue></Parameter>"
                             "<Parameter><DoubleValue>9</DoubleValue></Parameter>"
                             "<Parameter><Name>text</Name><StringValue>x &amp; y</StringValue></Parameter>"
                             "<Parameter><Name>signal</Name><SignalId>0:7:1</SignalId>"
                             "<ShowSymbol>5</ShowSymbol></Parameter>"
                             "<Parameter><Name>twice</Name><DoubleValue>1</DoubleValue></Parameter>"
                             "<Parameter><Name>twice</Name><DoubleValue>2</DoubleValue></Parameter>"
                             "</ScriptSettings>";
    CScriptSettings settings;
    // A leftover from an earlier load, which must not survive: Load replaces the parameters
    // instead of merging into them.
    settings.m_parameters[L"old"] = CScriptParamValue();
    DM::XmlString reader = Reader(text);
    EXPECT_TRUE(settings.Load(reader));
    ASSERT_EQ(settings.m_parameters.size(), 4u) << "the old one is gone, the nameless one skipped";
    const CScriptParamValue& both = settings.m_parameters.at(L"both");
    EXPECT_EQ(both.GetKind(), CScriptParamValue::kNumber);
    EXPECT_EQ(both.m_number, 2.5);
    EXPECT_EQ(both.m_text, L"");
    const CScriptParamValue& textValue = settings.m_parameters.at(L"text");
    EXPECT_EQ(textValue.GetKind(), CScriptParamValue::kText);
    EXPECT_EQ(textValue.m_text, L"x & y");
    const CScriptParamValue& signal = settings.m_parameters.at(L"signal");
    EXPECT_EQ(signal.GetKind(), CScriptParamValue::kSignal);
    EXPECT_EQ(signal.m_signalId, L"0:7:1");
    EXPECT_TRUE(signal.m_showSymbol) << "any value but 0 is true";
    // Of two parameters with the same name the later one wins, so 2 replaces 1.
    EXPECT_EQ(settings.m_parameters.at(L"twice").m_number, 2);
}

// Load goes on after a missing element, counts one error for it and leaves the member as it was.
// False therefore does not mean that nothing was read.
TEST(ScriptSettings, MissingFieldsKeepTheirValuesAndCountErrors) {
    struct Case {
        const char* what;
        std::string text;
        unsigned errors;
        const wchar_t* script;
        std::int32_t flagColor;
    };
    // A missing root counts once, not once per field. The second text lacks Script and FlagColor,
    // hence 2. In the third the fields are complete, so script and colour are replaced, and the
    // one error is the ShowSymbol that a SignalId requires.
    const Case cases[] = {
        {"no element", "<Other/>", 1, L"before", 5},
        {"no script and no colour",
         "<ScriptSettings><AnalyzeWholeDoc>0</AnalyzeWholeDoc><ResultsToFile>1</ResultsToFile><ResultFile/>"
         "<ResultsToFlags>1</ResultsToFlags><ResultsToList>0</ResultsToList></ScriptSettings>",
         2, L"before", 5},
        {"a signal parameter without ShowSymbol",
         std::string("<ScriptSettings>") + kScriptFields +
             "<Parameter><Name>p</Name><SignalId>1</SignalId></Parameter></ScriptSettings>",
         1, L"s", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptSettings settings;
        // Both values differ from those in kScriptFields, "s" and 0, so the checks can tell a kept
        // value from a read one.
        settings.m_script = L"before";
        settings.m_flagColor = 5;
        DM::XmlString reader = Reader(c.text);
        EXPECT_FALSE(settings.Load(reader));
        EXPECT_EQ(reader.GetErrorCount(), c.errors);
        EXPECT_EQ(settings.m_script, c.script);
        EXPECT_EQ(settings.m_flagColor, c.flagColor);
    }
}

// The align time comes in as a whole element, so that a caller can pass an empty string to leave
// it out. The other fields carry different numbers, which would expose a mix-up between them.
std::string FileSplitWith(const std::string& alignTime) {
    return "<FileSplitSettings><SplitMode>1</SplitMode><SplitFileSize>2</SplitFileSize>"
           "<SplitTimeValue>3</SplitTimeValue><SplitTimeUnit>4</SplitTimeUnit><Align>5</Align>" +
           alignTime + "<RingBuffer>6</RingBuffer><RingBufDays>8</RingBufDays></FileSplitSettings>";
}

// The cut goes towards minus infinity, not towards zero, which matters only for negative times.
TEST(FileSplitSettings, AlignTimeIsCutToTheWholeSecondBelow) {
    struct Case {
        std::int64_t stored;  // ns
        std::int64_t seconds;
    };
    // -1'500'000'000 ns is -1.5 s and becomes -2, where plain integer division would give -1.
    // INT64_MIN is about -9'223'372'036.85 s and becomes -9'223'372'037.
    const Case cases[] = {
        {1'700'000'000'999'999'999, 1'700'000'000},
        {1'700'000'000'000'000'000, 1'700'000'000},
        {-1'500'000'000, -2},
        {INT64_MIN, -9'223'372'037},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FileSplitSettings settings;
        DM::XmlString reader = Reader(FileSplitWith("<AlignTime>" + std::to_string(c.stored) + "</AlignTime>"));
        EXPECT_TRUE(settings.Load(reader));
        // Seconds and nanoseconds are compared separately, because the last case, rounded down, no
        // longer fits into a signed 64-bit count of nanoseconds.
        EXPECT_EQ(settings.m_alignTime.GetSeconds(), c.seconds);
        EXPECT_EQ(settings.m_alignTime.GetNanoseconds(), 0);
        EXPECT_EQ(settings.m_splitMode, 1);
        EXPECT_EQ(settings.m_ringBufDays, 8);
    }
}

// Without a FileSplitSettings element Load succeeds and the defaults stay. Once the element is
// there, a field missing from it is an error.
TEST(FileSplitSettings, TheElementIsOptionalButItsFieldsAreNot) {
    FileSplitSettings defaults;
    // The default align time is a whole second and not 0. It is kept here to be compared with that
    // of another object after a partial load.
    const std::int64_t today = defaults.m_alignTime.ToNanoseconds();
    EXPECT_EQ(defaults.m_alignTime.GetNanoseconds(), 0);
    EXPECT_GT(today, 1'600'000'000'000'000'000);

    FileSplitSettings absent;
    DM::XmlString none = Reader("<Other/>");
    EXPECT_TRUE(absent.Load(none));
    EXPECT_EQ(absent.m_splitFileSize, 100);

    FileSplitSettings partial;
    // Only AlignTime is left out. RingBuffer comes after it in the text and is still read as 6, so
    // the gap does not stop the load.
    DM::XmlString reader = Reader(FileSplitWith(""));
    EXPECT_FALSE(partial.Load(reader));
    EXPECT_EQ(reader.GetErrorCount(), 1u);
    EXPECT_EQ(partial.m_alignTime.ToNanoseconds(), today) << "the missing field keeps its value";
    EXPECT_EQ(partial.m_ringBuffer, 6);
}

// Each of the four entries stands for one rule of saving, and three of them come back.
TEST(AttachmentList, EntriesRoundTripWithoutTheirZeroShiftAndUnsavedOnes) {
    AttachmentList list;
    list.m_entries.resize(4);
    list.m_entries[0].m_path = L"a";
    list.m_entries[0].m_deltaT = 7.25;
    list.m_entries[1].m_path = L"b";  // DeltaT 0 after a non-zero one
    list.m_entries[2].m_path = L"temporary";
    list.m_entries[2].m_doNotSave = true;
    list.m_entries[3].m_path = L"c";
    list.m_entries[3].m_source = 4;      // read, never written
    list.m_entries[3].m_flag = true;     // not stored
    list.m_entries[3].m_extraValue = 9;  // not stored

    DM::XmlString writer(false);
    // Save writes into the element that is open at the time, so the test supplies the enclosing
    // Document and closes it before taking the text.
    writer.OpenElement("Document", false);
    EXPECT_TRUE(list.Save(writer));
    writer.CloseElement(true);
    const std::string text = writer.GetText();
    EXPECT_EQ(text.find("temporary"), std::string::npos);
    EXPECT_EQ(text.find("Source"), std::string::npos);
    // The first and last position agree if there is one element, but also if there is none; the
    // 7.25 read back below rules out the latter.
    EXPECT_EQ(text.find("<DeltaT>"), text.rfind("<DeltaT>")) << "one DeltaT element: " << text;

    AttachmentList again;
    DM::XmlString reader = Reader(text);
    // Load looks for the list inside the reader it gets, so the content of Document is taken out
    // first and passed on as a reader of its own.
    ASSERT_TRUE(reader.FindElement("Document", false, true));
    DM::XmlString document = reader.GetElement(true);
    EXPECT_TRUE(again.Load(document));
    ASSERT_EQ(again.m_entries.size(), 3u);
    EXPECT_EQ(again.m_entries[0].m_deltaT, 7.25);
    EXPECT_EQ(again.m_entries[1].m_path, L"b");
    // This entry has no DeltaT element. It must read as 0 and not take over the 7.25 of the entry
    // before it.
    EXPECT_EQ(again.m_entries[1].m_deltaT, 0);
    EXPECT_EQ(again.m_entries[2].m_path, L"c");
    EXPECT_EQ(again.m_entries[2].m_source, 0);
    EXPECT_FALSE(again.m_entries[2].m_flag);
}

// Unlike the file-split settings, a list that is not there is an error, and the entries held
// before are dropped all the same.
TEST(AttachmentList, AMissingListEmptiesItAndCountsAnError) {
    AttachmentList list;
    list.m_entries.resize(2);
    DM::XmlString reader = Reader("<Other/>");
    EXPECT_FALSE(list.Load(reader, "Attachments"));
    EXPECT_TRUE(list.m_entries.empty());
    EXPECT_EQ(reader.GetErrorCount(), 1u);
}

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// A bad child ends the reading but does not discard what came before it. Repeated keys differ
// between the two mappings: an episode keeps the last value, a signal keeps them all.
TEST(MetaDataMappings, EpisodesAndSignalsAreReadUpToTheFirstBadChild) {
    DM::XmlString episodeReader = Reader("<EpisodeToSourceMapping>"
                                                "<Episode><UUID>u-1</UUID><SourceIndex>1</SourceIndex></Episode>"
                                                "<Episode><UUID>u-2</UUID><SourceIndex>2</SourceIndex></Episode>"
                                                "<Episode><UUID>u-1</UUID><SourceIndex>3</SourceIndex></Episode>"
                                                "<Episode><UUID>u-4</UUID></Episode>"
                                                "<Episode><UUID>u-5</UUID><SourceIndex>5</SourceIndex></Episode>"
                                                "</EpisodeToSourceMapping>");
    const doc::EpisodeToSourceMapping episodes = doc::ReadEpisodeToSourceMapping(episodeReader);
    // The second u-1 replaces 1 by 3. The episode u-4 has no SourceIndex and ends the reading, so
    // the complete u-5 after it is missing as well.
    EXPECT_EQ(episodes, (doc::EpisodeToSourceMapping{{"u-1", 3}, {"u-2", 2}}));

    struct Case {
        const char* what;
        std::string text;
        Entries entries;  // in file order
    };
    // Entries are ordered by key, so j comes before k although it is second in the text; file
    // order holds only among equal keys, 7 before 5 for k. In the second case the Episode child
    // ends the reading and m is never reached. A missing or empty root gives an empty mapping.
    const Case cases[] = {
        {"equal keys all kept in file order",
         "<SignalMapping><Signal><Key>k</Key><DirBlockId>7</DirBlockId></Signal>"
         "<Signal><Key>j</Key><DirBlockId>8</DirBlockId></Signal>"
         "<Signal><Key>k</Key><DirBlockId>5</DirBlockId></Signal></SignalMapping>",
         {{"j", 8}, {"k", 7}, {"k", 5}}},
        {"a second child of another name ends it",
         "<SignalMapping><Signal><Key>k</Key><DirBlockId>7</DirBlockId></Signal>"
         "<Episode><Key>x</Key><DirBlockId>1</DirBlockId></Episode>"
         "<Signal><Key>m</Key><DirBlockId>9</DirBlockId></Signal></SignalMapping>",
         {{"k", 7}}},
        {"no root", "<Other/>", {}},
        {"an empty root", "<SignalMapping/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DM::XmlString reader = Reader(c.text);
        const doc::SignalMapping mapping = doc::ReadSignalMapping(reader);
        // Copied into a vector of pairs, so that the order of equal keys is part of the
        // comparison.
        EXPECT_EQ(Entries(mapping.begin(), mapping.end()), c.entries);
    }
}

}  // namespace

}  // namespace document_side_records_test

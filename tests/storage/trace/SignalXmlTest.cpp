// A signal's attributes as the "Signal" elements of its source's document carry them.
#include <gtest/gtest.h>

#include <string>

#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/SourceXmlSupport.h"

namespace signal_xml_test {

namespace {

using test::SignalElement;
using test::SignalFields;
using test::SourceXml;

// Every field, written the way the source writes a signal.
const std::string kFullSource = test::kDeclaration +
                                "\n<Source>"
                                "\n\t<Name>CAN 1</Name>"
                                "\n\t<TypeName>Bus</TypeName>"
                                "\n\t<TypeIndex>3</TypeIndex>"
                                "\n\t<Signal index=\"700\">"
                                "\n\t\t<Name>Drehzahl \xC2\xB5 &amp; &lt;x&gt;</Name>"
                                "\n\t\t<Type>13</Type>"
                                "\n\t\t<SampleSize>8</SampleSize>"
                                "\n\t\t<IsVaryingSize>0</IsVaryingSize>"
                                "\n\t\t<MinTime>1700000000000000000</MinTime>"
                                "\n\t\t<MaxTime>1700000000500000001</MaxTime>"
                                "\n\t\t<Samples>5000</Samples>"
                                "\n\t\t<DirBlockId>4294967295</DirBlockId>"
                                "\n\t\t<DataBlockId>4000000000</DataBlockId>"
                                "\n\t\t<TimeBlockId>31</TimeBlockId>"
                                "\n\t\t<Symbol>n</Symbol>"
                                "\n\t\t<Comment>engine speed</Comment>"
                                "\n\t\t<Unit>1/min</Unit>"
                                "\n\t\t<Group>Engine</Group>"
                                "\n\t\t<LinkFile>/data/other.ovtrace</LinkFile>"
                                "\n\t\t<LinkId>0000001a 00 0003</LinkId>"
                                "\n\t\t<MetaDataBlockId key=\"0\">40</MetaDataBlockId>"
                                "\n\t\t<MetaDataBlockId key=\"7\">41</MetaDataBlockId>"
                                "\n\t\t<LastValueSample>-1</LastValueSample>"
                                "\n\t\t<TimeMergeProgress>2</TimeMergeProgress>"
                                "\n\t</Signal>"
                                "\n</Source>";

// Loads a document with every field set as source 5, checks the values through the getters, and
// then compares the rewritten text with the input. The last comparison also covers fields without
// a check of their own here, such as the time merge progress and the data and time block ids.
TEST(SignalXml, EveryFieldReadsAndWritesBackUnchanged) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, kFullSource, 5);
    ASSERT_NE(source, nullptr);
    DM::Signal* signal = source->GetSignal(700);
    ASSERT_NE(signal, nullptr);
    // The two UTF-8 bytes C2 B5 become the single character U+00B5, and the entities become plain
    // characters.
    EXPECT_EQ(signal->GetName(), L"Drehzahl \u00B5 & <x>");
    EXPECT_EQ(signal->GetType(), 13u);
    EXPECT_EQ(signal->GetSampleCount(), 5000);
    EXPECT_EQ(signal->GetMinTime(), 1700000000000000000);
    // The final 1 matters: doubles of this size are 256 apart, so a time parsed through floating
    // point would lose it.
    EXPECT_EQ(signal->GetMaxTime(), 1700000000500000001);
    EXPECT_EQ(signal->GetLastValueSample(), -1);
    EXPECT_EQ(signal->GetSymbol(), L"n");
    EXPECT_EQ(signal->GetComment(), L"engine speed");
    EXPECT_EQ(signal->GetUnit(), L"1/min");
    EXPECT_EQ(signal->GetGroup(), L"Engine");
    EXPECT_EQ(signal->GetLinkFile(), L"/data/other.ovtrace");
    EXPECT_EQ(signal->GetLinkId(), "0000001a 00 0003");
    EXPECT_EQ(signal->GetSource(), source.get());
    EXPECT_TRUE(signal->GetMetaData().Has(7));
    // The key: the source's slot, the signal's slot and its directory block.
    EXPECT_EQ(signal->GetKey()->ToString(), "ffffffff 05 02bc");
    // 700 is 0x02bc, the last part of the key text above.
    EXPECT_EQ(signal->GetIndex(), 700);
    EXPECT_EQ(source->WriteXml().GetText(), kFullSource);
}

// The empty form keeps what describes the signal, here name, type, sample size, unit and also the
// directory block id. Everything that depends on samples is reset: count, data and time block ids
// and merge progress become 0, and the last value sample drops from 7 to 0. MinTime becomes 2^62 -
// 1 and MaxTime 0, so the range is reversed until real times are known.
TEST(SignalXml, TheEmptyFormDescribesTheSignalWithoutSamples) {
    DM::Trace trace;
    auto source = test::LoadSource(
        trace, SourceXml(SignalElement("1", SignalFields().With("LastValueSample", "7").With("Unit", "V"))));
    ASSERT_NE(source, nullptr);
    DM::XmlString writer(false);
    // Save writes only the fields, so the caller has to open the element before it and close it
    // after.
    writer.OpenElement("Signal", false);
    source->GetSignal(1)->Save(writer, true);
    writer.CloseElement(true);
    EXPECT_EQ(writer.GetText(),
              "<Signal>"
              "\n\t<Name>Speed</Name>"
              "\n\t<Type>5</Type>"
              "\n\t<SampleSize>4</SampleSize>"
              "\n\t<IsVaryingSize>0</IsVaryingSize>"
              "\n\t<MinTime>4611686018427387903</MinTime>"
              "\n\t<MaxTime>0</MaxTime>"
              "\n\t<Samples>0</Samples>"
              "\n\t<DirBlockId>26</DirBlockId>"
              "\n\t<DataBlockId>0</DataBlockId>"
              "\n\t<TimeBlockId>0</TimeBlockId>"
              "\n\t<Unit>V</Unit>"
              "\n\t<LastValueSample>0</LastValueSample>"
              "\n\t<TimeMergeProgress>0</TimeMergeProgress>"
              "\n</Signal>");
}

// The fields are the helper's defaults with single changes. The other members are what the getters
// must return after loading.
struct LoadCase {
    const char* what;
    SignalFields fields;
    std::uint32_t type;
    std::uint32_t sampleSize;
    bool varying;
    std::int64_t lastValueSample;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it a failing case
// would be shown as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class SignalLoading : public testing::TestWithParam<LoadCase> {};

TEST_P(SignalLoading, OptionalFieldsFallBackToTheirDefaults) {
    const LoadCase& c = GetParam();
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("0", c.fields)));
    ASSERT_NE(source, nullptr) << c.what;
    DM::Signal* signal = source->GetSignal(0);
    EXPECT_EQ(signal->GetType(), c.type) << c.what;
    EXPECT_EQ(signal->GetSampleSize(), c.sampleSize) << c.what;
    EXPECT_EQ(signal->IsVaryingSize(), c.varying) << c.what;
    EXPECT_EQ(signal->GetLastValueSample(), c.lastValueSample) << c.what;
}

// Without a LastValueSample the index of the last sample is used, so 0 samples give -1. Type 65537
// is 0x10001, whose low 16 bits are 1. With the varying flag set, the written size 8 is ignored
// and 0 is reported, while 4294967295 without the flag stays an ordinary fixed size. The cases are
// named by number because their descriptions hold blanks and commas, which test names may not
// contain.
INSTANTIATE_TEST_SUITE_P(
    Fields, SignalLoading,
    testing::Values(
        LoadCase{"as written", SignalFields().With("LastValueSample", "42"), 5, 4, false, 42},
        LoadCase{"no sample size, no varying flag", SignalFields().Without("SampleSize").Without("IsVaryingSize"),
                 5, 0, false, 99},
        LoadCase{"varying size", SignalFields().With("IsVaryingSize", "1").With("SampleSize", "8"), 5, 0, true, 99},
        LoadCase{"no last value sample with 0 samples", SignalFields().With("Samples", "0"), 5, 4, false, -1},
        LoadCase{"a type is read as 16 bits", SignalFields().With("Type", "65537"), 1, 4, false, 99},
        LoadCase{"the largest unsigned sample size", SignalFields().With("SampleSize", "4294967295"), 5,
                 0xFFFFFFFF, false, 99}),
    [](const testing::TestParamInfo<LoadCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SignalXml, AMissingRequiredElementFailsTheSignalAndSoTheSource) {
    for (const char* required :
         {"Name", "Type", "DirBlockId", "MinTime", "MaxTime", "Samples", "DataBlockId", "TimeBlockId"}) {
        DM::Trace trace;
        // Signal 0 is complete and only signal 1 lacks the element, so the null result shows that
        // one bad signal discards the good one as well.
        std::string xml = SourceXml(SignalElement("0") + SignalElement("1", SignalFields().Without(required)));
        EXPECT_EQ(test::LoadSource(trace, xml), nullptr) << required;
    }
}

// Covers both ways to an empty text: the comment is loaded empty, and the symbol is loaded with a
// value and then cleared by its setter. Neither may leave an element behind.
TEST(SignalXml, EmptyTextsAreNotWrittenAndSetTextsAre) {
    DM::Trace trace;
    auto source = test::LoadSource(
        trace, SourceXml(SignalElement("0", SignalFields().With("Comment", "").With("Symbol", "old"))));
    ASSERT_NE(source, nullptr);
    DM::Signal* signal = source->GetSignal(0);
    signal->SetSymbol(L"");
    signal->SetUnit(L"m/s\u00B2");
    signal->SetGroup(L"Dynamics");
    std::string xml = source->WriteXml().GetText();
    EXPECT_EQ(xml.find("<Comment"), std::string::npos);
    EXPECT_EQ(xml.find("<Symbol"), std::string::npos);
    // The search text includes the line breaks and tabs, so it also requires Group to follow Unit
    // directly. U+00B2 is written as the UTF-8 bytes C2 B2.
    EXPECT_NE(xml.find("\n\t\t<Unit>m/s\xC2\xB2</Unit>\n\t\t<Group>Dynamics</Group>\n"), std::string::npos);
    EXPECT_EQ(signal->GetUnit(), L"m/s\u00B2");
}

// Times are nanoseconds since 1970. The limit of 631148400 seconds is 3600 before 1990 begins in
// UTC (631152000), which is midnight at UTC+1. The limit itself already counts as absolute, one
// nanosecond less is relative, and so are zero and negative times.
TEST(SignalXml, RelativeTimeMeansAFirstSampleBefore1990) {
    struct {
        const char* minTime;
        bool relative;
    } cases[] = {
        {"4611686018427387903", false},  // no samples
        {"0", true},
        {"-5", true},
        {"631148399999999999", true},
        {"631148400000000000", false},
    };
    for (const auto& c : cases) {
        DM::Trace trace;
        auto source = test::LoadSource(trace, SourceXml(SignalElement("0", SignalFields().With("MinTime", c.minTime))));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetSignal(0)->HasRelativeTime(), c.relative) << c.minTime;
    }
}

// Samples that come from the document are not reported as newly added ones.
TEST(SignalXml, TheSampleCountDeltaStartsAtZeroAfterLoading) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("0")));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSignal(0)->TakeSampleCountDelta(), 0);
}

TEST(SignalXml, UserDataIsKeptForTheDocument) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("0")));
    ASSERT_NE(source, nullptr);
    // A local variable serves as the user data, so the signal must hand back the same pointer and
    // never free it.
    int record = 0;
    EXPECT_EQ(source->GetSignal(0)->GetUserData(), nullptr);
    source->GetSignal(0)->SetUserData(&record);
    EXPECT_EQ(source->GetSignal(0)->GetUserData(), &record);
}

}  // namespace

}  // namespace signal_xml_test

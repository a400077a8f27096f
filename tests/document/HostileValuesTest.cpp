// Values a hostile or broken record holds stay defined (the test build stops
// at any undefined behaviour): indices, ranges and times out of their bounds
// are errors of the record and read as their defaults, infinite value ranges
// never reach the plug-ins, and a plug-in library that fails makes its type
// unknown rather than the open fail. With the program's own plug-ins.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "controls/CBooleanProperty.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CSignalTypePlugin.h"
#include "document/Flag.h"
#include "foundation/TraceTime.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/document/StoredRecords.h"
#include "tests/support/TestPlugins.h"
#include "tools/TraceFileWriter.h"

namespace hostile_values_test {
namespace {

using doc_test::DocumentMap;
using doc_test::FirstSignalOfType;
using doc_test::InsertBefore;
using doc_test::MapOf;
using doc_test::Replace;
using doc_test::StoredRecord;
using doc_test::StoreRecord;

constexpr std::uint32_t kDoubleType = 13;
// Bottom is exclusive, so the row's pixels run from 0 to 99; the exact pixels expected further
// down depend on this size.
const common::renderer::RectI kRow{0, 0, 100, 100};

// Passed to both StoredRecord and StoreRecord so that a record is read from and written back to
// the same signal. The trace must hold a double signal, because the lookup's result is
// dereferenced at once.
DM::MetaDataMap& DoubleSignalMap(DM::Trace& trace) { return FirstSignalOfType(trace, kDoubleType)->GetMetaData(); }

using HostileValues = doc_test::RealPluginsTest;

// Each value is out of bounds in its own way: 2147483647 is the largest 32-bit int and leaves no
// room for adding one, -5 lies below the -1 that means no index, and 1073741824 is 2^30. The
// checks accept -1 or anything up to kMaxCscIndex.
TEST_F(HostileValues, AnAutoFormatIndexBeyondItsBoundsReadsAsNone) {
    for (const char* stored : {"2147483647", "-5", "1073741824"}) {
        SCOPED_TRACE(stored);
        const std::wstring path = Saved("index.ovtrace");
        std::string settings = StoredRecord(path, DoubleSignalMap);
        // The opening tag is part of the searched text, so the replacement is tied to this element
        // and not to the same digits elsewhere. The closing tag is in neither string and stays in
        // place.
        const std::string old = "<CscIndex>" + doc_test::Between(settings, "<CscIndex>", "</CscIndex>");
        settings = Replace(settings, old, std::string("<CscIndex>") + stored);
        StoreRecord(path, settings, DoubleSignalMap);
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        CGuiSignal* signal = SignalOfType(*document, kDoubleType);
        ASSERT_NE(signal, nullptr);
        EXPECT_GE(signal->GetCscIndex(), -1);
        EXPECT_LE(signal->GetCscIndex(), CGuiSignal::kMaxCscIndex);
        // A bad stored index must not spoil later allocation either, so the next index handed out
        // still has to be non-negative.
        EXPECT_GE(document->AllocateCscIndex(), 0);
        Close(document);
    }
}

// The stored limits -inf and inf are in ascending order, so a check of min against max alone would
// let them through; they have to be rejected for not being finite.
TEST_F(HostileValues, AnInfiniteStoredValueRangeGivesWayToTheData) {
    const std::wstring path = Saved("range.ovtrace");
    std::string settings = StoredRecord(path, DoubleSignalMap);
    const std::string range = doc_test::Between(settings, "<MinMax>", "</MinMax>");
    ASSERT_FALSE(range.empty());
    const std::string progress = doc_test::Between(range, "<Progress>", "</Progress>");
    // The original progress is kept, so the entry still claims its scanned samples and the limits
    // are the only thing wrong with it.
    settings = Replace(settings, range,
                       "\n\t\t\t<Progress>" + progress + "</Progress>\n\t\t\t<Min>-inf</Min>\n\t\t\t<Max>inf</Max>\n\t\t");
    StoreRecord(path, settings, DoubleSignalMap);

    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CGuiSignal* signal = SignalOfType(*document, kDoubleType);
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(std::isfinite(signal->GetMin()));
    EXPECT_TRUE(std::isfinite(signal->GetMax()));
    // A range that has seen no value is finite too, with its minimum at the largest double and its
    // maximum at the negative of that. Only this order shows that real samples were taken in.
    EXPECT_LT(signal->GetMin(), signal->GetMax());
    // The data's range fills the row inside its margins.
    int top = 0, bottom = 0;
    ASSERT_TRUE(signal->ValueToPixel(kRow, signal->GetMax(), &top));
    ASSERT_TRUE(signal->ValueToPixel(kRow, signal->GetMin(), &bottom));
    EXPECT_GE(top, kRow.top);
    EXPECT_LT(bottom, kRow.bottom);
    // Pixels count downwards, so the larger value has the smaller coordinate.
    EXPECT_LT(top, bottom);
    Close(document);
    // The record held both infinities before the open, so finding neither shows that it has been
    // rewritten by the time Close returns.
    const std::string saved = doc_test::Between(StoredRecord(path, DoubleSignalMap), "<MinMax>", "</MinMax>");
    EXPECT_EQ(saved.find("inf"), std::string::npos) << saved;
}

// The distance from -kHuge to kHuge is twice the largest double and overflows to infinity, so a
// mapping that simply divides by max - min would collapse. Both directions, value to pixel and
// pixel to value, have to avoid that.
TEST_F(HostileValues, ADoubleSignalAtTheEndsOfTheDoublesStillMapsItsValues) {
    constexpr double kHuge = std::numeric_limits<double>::max();  // 1.8e308
    const std::wstring path = PathOf("huge.ovtrace");
    {
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), DM::StorageResult::Ok);
        writer.AddSource(0, L"Bus");
        const std::size_t signal = writer.AddSignal(0, 0, L"Huge", kDoubleType, 8);
        // The encoder takes 64-bit integers, so the doubles are passed as their bit patterns; the
        // integer 0 has the same bits as 0.0.
        ASSERT_EQ(writer.AppendBlock(signal, {1'000'000'000, 2'000'000'000, 3'000'000'000},
                                     tools::EncodeFixedSamples(std::vector<std::int64_t>{
                                         std::bit_cast<std::int64_t>(-kHuge), 0, std::bit_cast<std::int64_t>(kHuge)})),
                  DM::StorageResult::Ok);
        ASSERT_EQ(writer.Close(), DM::StorageResult::Ok);
    }
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CGuiSignal* signal = SignalOfType(*document, kDoubleType);
    ASSERT_NE(signal, nullptr);
    // UpdateMinMax is not called in this test, so the range must already cover the samples at this
    // point.
    EXPECT_EQ(signal->GetMin(), -kHuge);
    EXPECT_EQ(signal->GetMax(), kHuge);
    // Margin 4: the largest value on the row's top, the smallest on its last.
    int top = 0, middle = 0, bottom = 0;
    ASSERT_TRUE(signal->ValueToPixel(kRow, kHuge, &top));
    ASSERT_TRUE(signal->ValueToPixel(kRow, 0.0, &middle));
    ASSERT_TRUE(signal->ValueToPixel(kRow, -kHuge, &bottom));
    EXPECT_EQ(top, 4);
    // The last pixel of the row is 99, and the margin of 4 puts the smallest value at 95.
    EXPECT_EQ(bottom, 95);
    // Zero lies halfway between 4 and 95, at 49.5, so only a strict in-between is required and the
    // rounding is left open.
    EXPECT_GT(middle, top);
    EXPECT_LT(middle, bottom);
    double value = 0;
    // The way back must give exactly kHuge; an intermediate step over the full span would end in
    // infinity.
    ASSERT_TRUE(signal->PixelToValue(kRow, 4, &value));
    EXPECT_EQ(value, kHuge);
    Close(document);
}

TEST_F(HostileValues, ADocumentRangeOutsideTheStoragesTimesTakesTheData) {
    const std::wstring path = Saved("times.ovtrace");
    const std::string record = StoredRecord(path);
    const std::string start = "<StartTime>" + doc_test::Between(record, "<StartTime>", "</StartTime>");
    const std::string end = "<EndTime>" + doc_test::Between(record, "<EndTime>", "</EndTime>");
    // The untouched file is opened first to learn the times the data gives, which every case below
    // must fall back to.
    COrvalenDoc* plain = Open(path);
    ASSERT_NE(plain, nullptr);
    const std::int64_t dataStart = plain->GetStartTime();
    const std::int64_t dataEnd = plain->GetEndTime();
    Close(plain);
    struct Case {
        const char* what;
        const char* start;
        const char* end;
    };
    // In the second case end - start does not fit in 64 bits. In the third only the end is out,
    // 4611686018427387904 being 2^62 and so one past the limit, yet both ends are expected to come
    // from the data.
    const Case cases[] = {
        {"no number", "abc", "abc"},
        {"the whole 64 bits", "-9223372036854775808", "9223372036854775807"},
        {"beyond 2^62 - 1", "0", "4611686018427387904"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the record as first read, so no replacement carries over into the
        // next case.
        StoreRecord(path, Replace(Replace(record, start, std::string("<StartTime>") + c.start), end,
                                  std::string("<EndTime>") + c.end));
        COrvalenDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetStartTime(), dataStart);
        EXPECT_EQ(document->GetEndTime(), dataEnd);
        Close(document);
    }
}

TEST_F(HostileValues, FlagTimesAtTheEndsOfThe64BitsAreHeldToTheFlagsRange) {
    const std::wstring path = Saved("flags.ovtrace");
    const std::string flags =
        "<FlagList>\n\t\t<Flag>\n\t\t\t<Name>Late</Name>\n\t\t\t<Description />\n\t\t\t<Color>0</Color>"
        "\n\t\t\t<Time>9223372036854775807</Time>\n\t\t\t<Visible>1</Visible>\n\t\t</Flag>"
        "\n\t\t<Shading>\n\t\t\t<Name>Early</Name>\n\t\t\t<Description />\n\t\t\t<Color>0</Color>"
        "\n\t\t\t<Time>-9223372036854775808</Time>\n\t\t\t<Visible>1</Visible>"
        "\n\t\t\t<Diff>9223372036854775807</Diff>\n\t\t</Shading>\n\t</FlagList>";
    // This relies on the saved record having an empty flag list; the count of two below confirms
    // that the replacement took hold.
    StoreRecord(path, Replace(StoredRecord(path), "<FlagList />", flags));
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetFlagList().size(), 2u);
    // The list is ordered by time and not by position in the record: Late is stored first but is
    // expected last.
    const doc::Flag* early = *document->GetFlagList().begin();
    const doc::Flag* late = *document->GetFlagList().rbegin();
    EXPECT_EQ(early->GetTime(), -DM::kMaxTime);
    EXPECT_EQ(early->GetDiff(), DM::kMaxTime);
    EXPECT_EQ(late->GetTime(), DM::kMaxTime);
    // An import filter's flag is held the same way.
    document->AddFlag(L"Far", std::numeric_limits<std::int64_t>::min(), 0, 255, true, L"", 4,
                      std::numeric_limits<std::int64_t>::max(), L"", L"", false, true);
    // This flag came in through AddFlag and not through the record, so limiting the times only
    // while loading would not be enough.
    const doc::Flag* far = document->GetFlagList().FindByName(L"Far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->GetTime(), -DM::kMaxTime);
    EXPECT_EQ(far->GetDiff(), DM::kMaxTime);
    Close(document);
}

TEST_F(HostileValues, AutomaticFormatWithoutAnActiveDocumentKeepsNoIndex) {
    const std::wstring path = Saved("format.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    for (doc::Signal* shown : document->GetSignals()) {
        CGuiSignal* signal = shown->GetGuiSignal();
        CBooleanProperty* autoFormat = signal->GetAutoFormatProperty();
        if (autoFormat == nullptr)
            continue;
        SCOPED_TRACE(signal->GetStorageSignal()->GetType());
        // With the index cleared first, any index found after the commit must have been assigned
        // by it.
        signal->SetCscIndex(-1);
        // Going through false makes the following true a real change, whatever value the property
        // had before.
        autoFormat->SetValue(false);
        autoFormat->SetValue(true);  // pending until the properties are committed
        signal->CommitProperties();  // no document window is active
        EXPECT_EQ(signal->GetCscIndex(), -1);
    }
    Close(document);
}

// A plug-in library whose factory makes nothing or throws: its types are
// shown as unknown, and the document opens.
TEST_F(HostileValues, APlugInThatMakesNothingOrThrowsLeavesItsTypeUnknown) {
    // Static, because the infos keep a pointer to it in m_container and it must outlive their use.
    // The callback runs with index 0 for type 9, whose factory returns null, and index 1 for type
    // 10, whose factory throws.
    static CPluginDllInfo faulty(nullptr, nullptr, 2, [](int index, CPluginDllInfo* container) {
        auto* info = new CPluginInfo;
        info->m_container = container;
        info->m_pluginId = 1;
        info->m_dataTypeId = index == 0 ? 9 : 10;  // DINT, REAL
        // Both lambdas spell out their return type, since they would otherwise deduce nullptr_t
        // and void instead of a plug-in pointer.
        if (index == 0)
            info->m_factory = [](void*) -> CSignalTypePlugin* { return nullptr; };
        else
            info->m_factory = [](void*) -> CSignalTypePlugin* { throw std::runtime_error("broken"); };
        return info;
    });
    // Both types count as registered although neither factory can deliver; this has to come before
    // Open, which needs the plug-ins in place.
    ASSERT_EQ(test::UsePlugins(faulty), 2);
    const std::wstring path = Generate("faulty.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    for (std::uint32_t type : {9u, 10u}) {
        CGuiSignal* signal = SignalOfType(*document, type);
        ASSERT_NE(signal, nullptr) << type;
        const CSignalTypePlugin& shown = *signal->GetCurrentPlugin();
        // For a polymorphic object typeid gives the dynamic type, so equality means the signal has
        // the plain base class, which stands for an unknown type, and not a class derived from it.
        EXPECT_EQ(typeid(shown), typeid(CSignalTypePlugin)) << type;
    }
    // Doubles are not among the faulty library's types, so they must still get a derived plug-in:
    // one failing library does not affect the others.
    CGuiSignal* other = SignalOfType(*document, kDoubleType);
    ASSERT_NE(other, nullptr);
    const CSignalTypePlugin& real = *other->GetCurrentPlugin();
    EXPECT_NE(typeid(real), typeid(CSignalTypePlugin));
    Close(document);
}

}  // namespace
}  // namespace hostile_values_test

// Sources: their "Source" documents, signal slots, detaching and random choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "storage/trace/DeviceSource.h"
#include "storage/trace/Signal.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "tests/storage/SourceXmlSupport.h"

namespace source_test {

namespace {

using test::SignalElement;
using test::SignalFields;
using test::SourceXml;

// Exercises a source as a vector of signal slots addressed by index: creating it, loading and
// writing its document, detaching its signals and picking one at random. Loading gives either a
// complete source or null, so the tests check the pointer before using it. The trace is declared
// first in each test because sources refer to it and detached signals pass into its ownership.
// DeviceSource wraps a source with slots of its own and passes names, indexes and listeners
// through to it.
struct CountingListener : DM::ISignalListChangeListener {
    int calls = 0;
    void OnSignalListChanged() override { ++calls; }
};

TEST(Source, ANewSourceHasFiveHundredTwelveEmptySlots) {
    DM::Trace trace;
    DM::Source source(L"CAN 1", L"Bus", 3, &trace, 4);
    // The count is that of slots, not of signals: it is 512 while every slot is empty.
    EXPECT_EQ(source.GetSignalCount(), 512u);
    EXPECT_EQ(source.GetSignal(0), nullptr);
    EXPECT_EQ(source.GetSignal(511), nullptr);
    // An index beyond the slots gives null, just like an empty slot.
    EXPECT_EQ(source.GetSignal(600), nullptr);
    EXPECT_EQ(source.PickOtherSignal(nullptr), nullptr);
    EXPECT_EQ(source.GetIndex(), 4u);
    EXPECT_EQ(source.GetTypeIndex(), 3);
    EXPECT_EQ(source.GetConfigBlockId(), 0u);
    EXPECT_EQ(source.GetName(), L"CAN 1");
}

// An empty name still gets its element, unlike the empty texts of a signal, because loading
// requires Name. The 512 empty slots write nothing, and U+00E9 becomes the UTF-8 bytes C3 A9.
TEST(Source, WritesItsDocumentInTheFixedLayout) {
    DM::Trace trace;
    DM::Source source(L"", L"Bus \u00E9", -2, &trace, 0);
    EXPECT_EQ(source.WriteXml().GetText(), test::kDeclaration +
                                               "\n<Source>"
                                               "\n\t<Name />"
                                               "\n\t<TypeName>Bus \xC3\xA9</TypeName>"
                                               "\n\t<TypeIndex>-2</TypeIndex>"
                                               "\n</Source>");
}

TEST(Source, SignalsFarApartLoadIntoGrownSlotsAndSaveBackInIndexOrder) {
    DM::Trace trace;
    // Signal 700 comes first on purpose. It grows the slots to 701, signal 3 then fills a lower
    // one, and saving has to turn the order round.
    std::string xml = SourceXml("<Description>front</Description>" + SignalElement("700") +
                                SignalElement("3", SignalFields().With("Name", "Three")));
    auto source = test::LoadSource(trace, xml, 2, 9);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSignalCount(), 701u);
    EXPECT_EQ(source->GetConfigBlockId(), 9u);
    ASSERT_NE(source->GetSignal(3), nullptr);
    ASSERT_NE(source->GetSignal(700), nullptr);
    EXPECT_EQ(source->GetSignal(3)->GetName(), L"Three");
    EXPECT_EQ(source->GetSignal(700)->GetKey()->SourceIndex, 2);
    std::string saved = source->WriteXml().GetText();
    std::size_t three = saved.find("<Signal index=\"3\">");
    std::size_t seven = saved.find("<Signal index=\"700\">");
    // Both positions are checked before they are compared, since npos is the largest value and a
    // missing signal 700 would pass the comparison.
    EXPECT_NE(three, std::string::npos);
    EXPECT_NE(seven, std::string::npos);
    EXPECT_LT(three, seven);
    EXPECT_NE(saved.find("\n\t<Description>front</Description>\n"), std::string::npos);
    // What was written loads into the same document again.
    auto again = test::LoadSource(trace, saved, 2, 9);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->WriteXml().GetText(), saved);
}

TEST(Source, ASourceWithoutSignalElementsHasNoSignals) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml());
    ASSERT_NE(source, nullptr);
    // With no signal to make room for, a loaded source keeps the 512 slots of a new one.
    EXPECT_EQ(source->GetSignalCount(), 512u);
    EXPECT_EQ(source->PickOtherSignal(nullptr), nullptr);
    EXPECT_EQ(source->WriteXml().GetText().find("<Description"), std::string::npos);
}

struct FaultyCase {
    const char* what;
    std::string xml;
};

void PrintTo(const FaultyCase& c, std::ostream* out) { *out << c.what; }

class FaultySourceDocument : public testing::TestWithParam<FaultyCase> {};

TEST_P(FaultySourceDocument, LoadsNothingRatherThanPartOfTheSource) {
    DM::Trace trace;
    EXPECT_EQ(test::LoadSource(trace, GetParam().xml), nullptr) << GetParam().what;
}

// Several cases pair a sound signal with a faulty one, so keeping the sound one would show up as a
// source that is not null. Index 65536 is one past the highest allowed and would become 0 in 16
// bits. 2147483648 is 2^31, which turns negative in a signed 32-bit integer. The cut at 90
// characters ends the text before its closing tags.
INSTANTIATE_TEST_SUITE_P(
    Documents, FaultySourceDocument,
    testing::Values(
        FaultyCase{"no Source element", test::kDeclaration + "<Trace />"},
        FaultyCase{"cut off", SourceXml(SignalElement("1")).substr(0, 90)},
        FaultyCase{"no Name", test::kDeclaration + "<Source><TypeName>a</TypeName><TypeIndex>1</TypeIndex></Source>"},
        FaultyCase{"no TypeName", test::kDeclaration + "<Source><Name>a</Name><TypeIndex>1</TypeIndex></Source>"},
        FaultyCase{"no TypeIndex", test::kDeclaration + "<Source><Name>a</Name><TypeName>a</TypeName></Source>"},
        FaultyCase{"two signals with one index", SourceXml(SignalElement("4") + SignalElement("4"))},
        FaultyCase{"a signal without content", SourceXml(SignalElement("1") + "<Signal index=\"2\" />")},
        FaultyCase{"a signal without index", SourceXml("<Signal>" + SignalFields().Xml() + "</Signal>")},
        FaultyCase{"a signal that does not load", SourceXml(SignalElement("1", SignalFields().Without("Name")))},
        // Signal indexes are 16 bits in every key: beyond them the file is
        // corrupt, never a slot vector of that size or an index cut short.
        FaultyCase{"index 65536", SourceXml(SignalElement("65536"))},
        FaultyCase{"index 4294967296 (0 in 32 bits)", SourceXml(SignalElement("0") + SignalElement("4294967296"))},
        FaultyCase{"index 2147483648", SourceXml(SignalElement("2147483648"))},
        FaultyCase{"a negative index", SourceXml(SignalElement("-1"))}),
    [](const testing::TestParamInfo<FaultyCase>& info) { return "Case" + std::to_string(info.index); });

// The upper limit from the accepted side: index 65535 needs 65536 slots, a count that no longer
// fits in 16 bits itself.
TEST(Source, TheHighestSignalIndexLoads) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("65535")));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSignalCount(), 65536u);
    // EXPECT_EQ takes its arguments by reference, which cannot bind to a packed field. The unary
    // plus makes an int of it.
    EXPECT_EQ(+source->GetSignal(65535)->GetKey()->SignalIndex, 65535);  // a copy: the key is packed
}

TEST(Source, DetachingTellsEveryListenerOncePerSignal) {
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("0") + SignalElement("5") + SignalElement("9")));
    ASSERT_NE(source, nullptr);
    CountingListener first;
    CountingListener second;
    source->AddSignalListChangeListener(&first);
    DM::DeviceSource device(source.get());
    // This listener is added through the device, yet it must hear of changes in the source behind
    // it.
    device.AddSignalListChangeListener(&second);
    // Fetched before detaching, because afterwards the slot is null and the source no longer leads
    // to the signal.
    DM::Signal* five = source->GetSignal(5);

    source->DetachSignals();
    // Three signals make three calls for each listener, not one call for the whole detaching.
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(second.calls, 3);
    for (std::uint32_t index : {0u, 5u, 9u})
        EXPECT_EQ(source->GetSignal(index), nullptr);
    EXPECT_EQ(source->PickOtherSignal(nullptr), nullptr);  // the signal count is 0
    // The detached signals belong to the trace and stay valid.
    EXPECT_TRUE(five->IsDetached());
    EXPECT_EQ(five->GetName(), L"Speed");
    std::uint32_t remaining = 0;
    // Called for its count, which shows that the trace now holds all three signals.
    trace.PurgeDetachedSignals(remaining);
    EXPECT_EQ(remaining, 3u);
    EXPECT_EQ(source->WriteXml().GetText().find("<Signal"), std::string::npos);
}

TEST(Source, ThePickNeverGivesTheExcludedSignalAndReachesEveryOther) {
    DM::Trace trace;
    auto single = test::LoadSource(trace, SourceXml(SignalElement("7")));
    ASSERT_NE(single, nullptr);
    // When the only signal is the excluded one, there is nothing to pick and the result is null.
    EXPECT_EQ(single->PickOtherSignal(single->GetSignal(7)), nullptr);
    EXPECT_EQ(single->PickOtherSignal(nullptr), single->GetSignal(7));

    auto three = test::LoadSource(trace, SourceXml(SignalElement("1") + SignalElement("40") + SignalElement("600")));
    ASSERT_NE(three, nullptr);
    // A fixed seed makes the sequence of std::rand the same on every run.
    std::srand(1);
    std::set<DM::Signal*> picked;
    // If both candidates are equally likely, the chance that 200 draws miss one of them is about
    // 2^-199. The set therefore has to hold exactly these two.
    for (int draw = 0; draw < 200; ++draw)
        picked.insert(three->PickOtherSignal(three->GetSignal(40)));
    EXPECT_EQ(picked, (std::set<DM::Signal*>{three->GetSignal(1), three->GetSignal(600)}));
}

TEST(DeviceSource, HasOneEmptySlotPerSignalSlotAndForwardsToItsSource) {
    // Counts its living instances through a reference, so the test can see when the device
    // destroys a slot. The counter is declared outside the device's scope because the destructors
    // still write to it.
    struct Tracked : DM::DeviceSignalSlot {
        explicit Tracked(int& alive) : alive(alive) { ++alive; }
        ~Tracked() override { --alive; }
        int& alive;
    };
    DM::Trace trace;
    auto source = test::LoadSource(trace, SourceXml(SignalElement("700")), 6);
    ASSERT_NE(source, nullptr);
    int alive = 0;
    {
        DM::DeviceSource device(source.get());
        EXPECT_EQ(device.GetSource(), source.get());
        EXPECT_EQ(device.GetSlotCount(), 701u);
        // The slot starts empty although the source has a signal at 700: the device's slots are
        // separate from the signals.
        EXPECT_EQ(device.GetSlot(700), nullptr);
        EXPECT_TRUE(device.SetSlot(700, std::make_unique<Tracked>(alive)));
        // 701 is one past the last slot. The call returns false and the object handed over is
        // destroyed, which is why only 1 is alive below.
        EXPECT_FALSE(device.SetSlot(701, std::make_unique<Tracked>(alive)));
        EXPECT_NE(device.GetSlot(700), nullptr);
        EXPECT_EQ(device.GetName(), L"CAN 1");
        EXPECT_EQ(device.GetIndex(), 6u);
        EXPECT_EQ(device.GetTypeIndex(), 3);
        EXPECT_EQ(alive, 1);
    }
    // The device owns its slots, so leaving its scope destroys the remaining one.
    EXPECT_EQ(alive, 0);
}

}  // namespace

}  // namespace source_test

// A document's signal apart from its samples: the data types it offers, its
// "Common" properties, the time offset, the display order, the row height and
// the facade's display state.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <set>
#include <typeinfo>
#include <vector>

#include "datatypes/SignalDataType.h"
#include "document/Signal.h"
#include "tests/document/SignalTestSupport.h"
#include "views/graph/RowSignal.h"

namespace gui_signal_test {

namespace {

using test::Int32Samples;
using test::Stamps;

// The graph's rows walk the document's signals as they are.
static_assert(vis::graph::RowStateSignal<doc::Signal>);

// In nanoseconds, so 500,000,000 s on the time line. It is large enough that an offset below
// -kFirstStamp and one above the upper limit both fit in 64 bits, and the seconds expected from
// the lower clamp, -0.5e9, are exact in a double.
constexpr std::int64_t kFirstStamp = 500'000'000'000'000'000;

// Adds nothing to the base fixture: each test here writes its own trace file, because the sources
// and signals needed differ from test to test.
class GuiSignal : public test::SignalTraceTest {};

TEST_F(GuiSignal, TheDataTypeChoiceOffersTheTypesOfTheSameSampleSize) {
    struct Case {
        const char* what;
        std::uint32_t type;
        std::int64_t sampleSize;
        std::vector<std::int32_t> offered;  // in the order shown
    };
    // A row's position is also the index of its signal in the file, so rows can be added without
    // further bookkeeping. The offered ids are listed in order of the types' names, not of their
    // numbers.
    const Case cases[] = {
        // Character, Signed BCD, Signed integer, Unsigned BCD, Unsigned integer.
        {"WORD: the other 2-byte types but BOOL and ALARM", 3, 2, {19, 6, 7, 2, 3}},
        {"BOOL: BOOL and ALARM only", 0, 1, {0, 12}},
        {"ALARM: BOOL and ALARM only", 12, 1, {0, 12}},
        {"BLOB: itself only", 20, DM::Signal::kVaryingSize, {20}},
        {"a type outside the table: nothing", 30, 4, {}},
    };
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        for (std::size_t i = 0; i < std::size(cases); ++i)
            writer.AddSignal(0, static_cast<std::uint16_t>(i), L"Signal", cases[i].type, cases[i].sampleSize);
    });
    // No samples are appended to these signals, so only the choice of types and the state of a
    // signal without data are checked here.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        CGuiSignal& signal = Make(0, static_cast<std::uint32_t>(i));
        EXPECT_EQ(signal.GetTypeIds(), c.offered);
        CTextChoiceProperty& choice = *signal.GetDataTypeProperty();
        ASSERT_EQ(choice.GetCount(), static_cast<int>(c.offered.size()));
        // Choice entries and GetTypeIds run in parallel: entry k names type id k. The tests that
        // switch the type rely on this when they pass a position in the id list to SetSelection.
        for (int k = 0; k < choice.GetCount(); ++k)
            EXPECT_EQ(choice.GetEntryText(k), GetDataTypeName(c.offered[static_cast<std::size_t>(k)]));
        // For WORD, type 3 is the last of {19, 6, 7, 2, 3}, so the default index is 4. Type 30 is
        // not in its empty list, which gives -1 and an empty text, while GetTypeId still returns
        // 30.
        const auto own = std::find(c.offered.begin(), c.offered.end(), static_cast<std::int32_t>(c.type));
        const int ownIndex = own == c.offered.end() ? -1 : static_cast<int>(own - c.offered.begin());
        EXPECT_EQ(choice.GetDefaultIndex(), ownIndex);
        if (ownIndex >= 0)
            EXPECT_EQ(choice.GetSelection(), ownIndex);
        else
            EXPECT_EQ(choice.GetText(), L"");
        // The built type is shown, also when it offers no entry; a type no
        // plug-in knows gets the bare plug-in.
        EXPECT_EQ(signal.GetTypeId(), static_cast<std::int32_t>(c.type));
        // Taken as a reference because typeid yields the dynamic type only for an object, not for
        // a pointer. The comparison is exact: an instance of a derived plug-in class would fail
        // it.
        const CSignalTypePlugin& plugin = *signal.GetCurrentPlugin();
        EXPECT_EQ(typeid(plugin), typeid(CSignalTypePlugin));
        // A minimum above the maximum marks a value range that has seen no sample.
        EXPECT_GT(signal.GetMin(), signal.GetMax());
        EXPECT_FALSE(signal.UpdateMinMax());
    }
}

// A plug-in instance outlives the switch to another type. The same address and the height of 90
// after switching back show that the first instance was kept, not built again with default
// settings.
TEST_F(GuiSignal, SwitchingTheDataTypeBackFindsTheEarlierPlugin) {
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        writer.AddSignal(0, 0, L"Signal", test::kInt32Type, 4);
    });
    CGuiSignal& signal = Make(0, 0);
    CTextChoiceProperty& choice = *signal.GetDataTypeProperty();
    const int own = choice.GetSelection();
    auto& first = PluginOf<test::Int32Plugin>(signal);
    first.height.SetValue(90);
    const auto& ids = signal.GetTypeIds();
    // If type 5 were not offered, this would be one past the last entry; the check of GetTypeId
    // after the selection would then fail.
    const int other = static_cast<int>(std::find(ids.begin(), ids.end(), 5) - ids.begin());  // DWORD
    choice.SetSelection(other);
    EXPECT_EQ(signal.GetTypeId(), 5);
    EXPECT_NE(signal.GetCurrentPlugin(), &first);
    choice.SetSelection(own);
    EXPECT_EQ(signal.GetCurrentPlugin(), &first);
    EXPECT_EQ(signal.GetHeight(), 90);
}

TEST_F(GuiSignal, TheCommonGroupHoldsTheSevenPropertiesWithTheStoredTexts) {
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger", L"MDF4 file");
        writer.AddSignal(0, 0, L"Engine.Speed", test::kInt32Type, 4);
        writer.AddSource(1, L"Other");
        writer.AddSignal(1, 0, L"Gone", test::kInt32Type, 4);
    });
    CGuiSignal& signal = Make(0, 0);
    CPropertyGroup& common = *signal.GetCommonGroup();
    EXPECT_EQ(common.GetName(), L"Common");
    struct Row {
        const wchar_t* name;
        const wchar_t* text;
        bool readOnly;
    };
    // In the order in which the group hands the properties out, since the loop walks both
    // together. A null text means that the property's text is not compared.
    const Row rows[] = {
        {L"Data Source", L"Logger", true}, {L"Data Source Type", L"MDF4 file", true},
        {L"Symbolic Name", L"", true},     {L"Technical Name", L"Engine.Speed", true},
        {L"Comment", L"", true},           {L"Data Type", nullptr, false},
        {L"Time Offset", nullptr, false},
    };
    // Must stop the test on a mismatch: the loop below takes one property per row from pos and
    // would run past the end of a shorter group.
    ASSERT_EQ(common.GetPropertyCount(), static_cast<INT_PTR>(std::size(rows)));
    POSITION pos = common.GetHeadPosition();
    for (const Row& row : rows) {
        SCOPED_TRACE(CStringA(row.name).GetString());
        CProperty* property = common.GetNextProperty(pos);
        EXPECT_EQ(property->GetName(), row.name);
        EXPECT_FALSE(property->GetDescription().IsEmpty());
        EXPECT_EQ(property->IsReadOnly(), row.readOnly);
        EXPECT_FALSE(property->IsAutoDelete());
        if (row.text != nullptr)
            EXPECT_EQ(property->GetText(), row.text);
    }
    EXPECT_EQ(signal.GetSourceName(), L"Logger");
    EXPECT_EQ(signal.GetName(), L"Engine.Speed");

    // A signal whose source went away shows no source texts.
    CGuiSignal& gone = Make(1, 0);
    // Detaching takes away only what comes from the source: "Data Source" turns empty, while
    // "Technical Name" belongs to the signal itself and stays "Gone".
    m_trace.GetSource(1)->DetachSignals();
    gone.RefreshTexts();
    EXPECT_TRUE(gone.IsDetached());
    EXPECT_EQ(gone.GetSourceName(), L"");
    EXPECT_EQ(static_cast<CStringProperty*>(gone.GetCommonGroup()->FindProperty(L"Data Source"))->GetValue(),
              L"");
    EXPECT_EQ(
        static_cast<CStringProperty*>(gone.GetCommonGroup()->FindProperty(L"Technical Name"))->GetValue(),
        L"Gone");
}

TEST_F(GuiSignal, OnlySourcesOfTypeMdf4MoveTheirSignalsInTime) {
    struct Case {
        const wchar_t* typeName;
        bool movable;
    };
    // The type name has to begin with "MDF4", in capitals: "MDF4 CAN" counts, while "mdf4" and
    // "Bus MDF4" do not.
    const Case cases[] = {{L"MDF4", true},  {L"MDF4 CAN", true}, {L"MDF", false},
                          {L"mdf4", false}, {L"", false},        {L"Bus MDF4", false}};
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        // Source i carries type name i and a single signal with index 0, so Make(i, 0) below picks
        // the signal for row i.
        for (std::uint32_t i = 0; i < std::size(cases); ++i) {
            writer.AddSource(i, L"Source", cases[i].typeName);
            std::size_t s = writer.AddSignal(i, 0, L"Signal", test::kInt32Type, 4);
            EXPECT_EQ(writer.AppendBlock(s, Stamps(kFirstStamp, 10, 3), Int32Samples({1, 2, 3})),
                      DM::StorageResult::Ok);
        }
    });
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(CStringA(cases[i].typeName).GetString());
        CGuiSignal& signal = Make(i, 0);
        EXPECT_EQ(signal.IsTimeOffsetReadOnly(), !cases[i].movable);
        // One second. For a source that may not move, the call is ignored without an error: the
        // offset stays 0 and the start time stays at the first stamp.
        signal.SetTimeOffset(1'000'000'000);
        EXPECT_EQ(signal.GetTimeOffset(), cases[i].movable ? 1'000'000'000 : 0);
        EXPECT_EQ(signal.GetStartTime(), kFirstStamp + signal.GetTimeOffset());
    }
}

TEST_F(GuiSignal, TheTimeOffsetIsClampedToTheTimeLine) {
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Source", L"MDF4");
        std::size_t s = writer.AddSignal(0, 0, L"Signal", test::kInt32Type, 4);
        EXPECT_EQ(writer.AppendBlock(s, Stamps(kFirstStamp, 10, 3), Int32Samples({1, 2, 3})),
                  DM::StorageResult::Ok);
    });
    CGuiSignal& signal = Make(0, 0);
    struct Case {
        const char* what;
        std::int64_t offset;
        double seconds;
    };
    // The lower limit is the offset that puts the first sample at time 0: -5e17 ns, or -0.5e9 s.
    // The upper limit is fixed at 2365200000 s, so 3e18 ns, which is 3e9 s, is cut to it. The last
    // row lies between the limits and comes back unchanged as -1.5 s.
    const Case cases[] = {
        {"before the time line's start", -1'000'000'000'000'000'000, -0.5e9},
        {"beyond the largest offset", 3'000'000'000'000'000'000, 2365200000.0},
        {"inside", -1'500'000'000, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signal.SetTimeOffset(c.offset);
        EXPECT_EQ(signal.GetTimeOffsetProperty()->GetValue(), c.seconds);
    }
    // Asking also clears the mark: the three changes above are reported together by the first
    // call, and the second finds nothing new.
    EXPECT_TRUE(signal.CheckTimeOffsetChanged());
    EXPECT_FALSE(signal.CheckTimeOffsetChanged());
    // Typed into the property, the value is clamped the same way.
    signal.GetTimeOffsetProperty()->SetValue(-1e10);
    // The typed -1e10 s would be -1e19 ns, which does not fit in a signed 64-bit integer, so the
    // limit has to hold for values that cannot simply be converted first.
    EXPECT_EQ(signal.GetTimeOffsetProperty()->GetValue(), -0.5e9);
    EXPECT_EQ(signal.GetTimeOffset(), -kFirstStamp);
    EXPECT_EQ(signal.GetStartTime(), 0);
}

// Three sources of three signals; the third source's signals are detached.
class ViewOrder : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            for (std::uint32_t source = 0; source < 3; ++source) {
                writer.AddSource(source, L"Source");
                for (std::uint16_t index = 0; index < 3; ++index)
                    writer.AddSignal(source, index, L"Signal", test::kInt32Type, 4);
            }
        });
        // Fills m_all by source and then by index, before the third source is detached, so its
        // three signals are made while they still have a source.
        for (std::uint32_t source = 0; source < 3; ++source)
            for (std::uint32_t index = 0; index < 3; ++index)
                m_all.push_back(&Make(source, index));
        m_trace.GetSource(2)->DetachSignals();
    }
    // Does not own the signals. Entry source * 3 + index is that signal: 4 is source 1, signal 1,
    // and 6 to 8 are the detached ones.
    std::vector<CGuiSignal*> m_all;
};

// std::sort has undefined behaviour when its comparison is not a strict weak order, so the rules
// are checked over all triples. INT_MIN and INT_MAX are among the positions because a comparison
// by subtraction would overflow on them.
TEST_F(ViewOrder, CompareViewPosIsAStrictWeakOrderForAnyPositions) {
    const std::int32_t positions[] = {-1, 0, 1, 2, INT_MIN, INT_MAX};
    // The fixed seed makes a failing round repeatable. Nine signals share six possible positions,
    // so every round has at least one tie.
    std::mt19937 random(47);
    const auto less = [](CGuiSignal* a, CGuiSignal* b) { return a->CompareViewPos(*b) < 0; };
    for (int round = 0; round < 40; ++round) {
        for (CGuiSignal* signal : m_all)
            signal->SetViewPos(positions[random() % std::size(positions)]);
        for (CGuiSignal* a : m_all) {
            EXPECT_FALSE(less(a, a));
            for (CGuiSignal* b : m_all) {
                EXPECT_EQ(a->CompareViewPos(*b), -b->CompareViewPos(*a));
                for (CGuiSignal* c : m_all) {
                    if (less(a, b) && less(b, c))
                        EXPECT_TRUE(less(a, c));
                    // Equivalence must be transitive too: if a ties with b and b with c, then a
                    // must tie with c. An order can pass the check of "less" above and still break
                    // this one.
                    const bool abEqual = !less(a, b) && !less(b, a);
                    const bool bcEqual = !less(b, c) && !less(c, b);
                    if (abEqual && bcEqual)
                        EXPECT_TRUE(!less(a, c) && !less(c, a));
                }
            }
        }
        std::vector<CGuiSignal*> sorted = m_all;
        std::sort(sorted.begin(), sorted.end(), CGuiSignal::IsBeforeInView);
        // Sorted with IsBeforeInView but checked with CompareViewPos, so the two must agree on the
        // order.
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less));
    }
}

TEST_F(ViewOrder, EqualPositionsSortBySourceThenIndexAndUnplacedSignalsLast) {
    for (CGuiSignal* signal : m_all)
        signal->SetViewPos(3);
    m_all[1]->SetViewPos(-1);       // source 0, signal 1
    m_all[4]->SetViewPos(INT_MIN);  // source 1, signal 1
    std::vector<CGuiSignal*> sorted = m_all;
    // Starts from the opposite order, so that the expected result cannot simply be left over from
    // the input.
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(), CGuiSignal::IsBeforeInView);
    // INT_MIN comes first although it is negative: only -1 means unplaced and goes to the end.
    // Between them, the signals at position 3 follow by source and index, with the detached ones,
    // 6 to 8, after those of the attached sources.
    const std::vector<CGuiSignal*> expected = {m_all[4], m_all[0], m_all[2], m_all[3], m_all[5],
                                               m_all[6], m_all[7], m_all[8], m_all[1]};
    EXPECT_EQ(sorted, expected);
}

TEST_F(GuiSignal, TheRowHeightFollowsTheDataTypesLimits) {
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        writer.AddSignal(0, 0, L"Integers", test::kInt32Type, 4);
        writer.AddSignal(0, 1, L"Doubles", test::kDoubleType, 8);
    });
    CGuiSignal& integers = Make(0, 0);
    const doc::Signal& facade = integers;
    EXPECT_EQ(facade.GetHeight(), 40);
    // Pairs of the height set and the height then read. The 32-bit plug-in allows 20 to 200, so 5
    // becomes 20, 500 becomes 200 and 100 is kept.
    const std::pair<int, int> sets[] = {{5, 20}, {500, 200}, {100, 100}};
    for (const auto& [set, height] : sets) {
        facade.SetHeight(set);
        EXPECT_EQ(facade.GetHeight(), height) << "set " << set;
    }
    CGuiSignal& doubles = Make(0, 1);
    struct Case {
        int min, max, height;
    };
    // Without a "Height" property the row starts from 50 and is only fitted into the type's
    // limits: 50 lies within 15..80, is raised to 60 by 60..80 and lowered to 30 by 15..30. The
    // limits change after the signal was made, so they must not be cached in it.
    for (const Case& c : {Case{15, 80, 50}, Case{60, 80, 60}, Case{15, 30, 30}}) {
        test::g_doubleMinHeight = c.min;
        test::g_doubleMaxHeight = c.max;
        doubles.SetHeight(70);  // no "Height" property: nothing to set
        EXPECT_EQ(doubles.GetHeight(), c.height) << c.min << ".." << c.max;
    }
    // These limits are globals shared with other tests and must be put back. The loop uses EXPECT
    // and not ASSERT, so a failed check does not skip this.
    test::g_doubleMinHeight = 15;
    test::g_doubleMaxHeight = 80;
}

TEST_F(GuiSignal, TheFacadeSwapsColoursAndChangesOnlyItsOwnBits) {
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        writer.AddSignal(0, 0, L"Integers", test::kInt32Type, 4);
    });
    CGuiSignal& signal = Make(0, 0);
    const doc::Signal& facade = signal;
    std::uint32_t colour = 0;
    facade.GetCurveColor(colour);
    EXPECT_EQ(colour, 0xFF0000u);

    EXPECT_TRUE(facade.IsVisible());
    // Clears a bit that is not the facade's own. Visibility is bit 0x2, so hiding leaves
    // 0xFFFFFFED, and showing again gives 0xFFFFFFEF: 0x2 returns while 0x10 stays cleared.
    signal.SetCheckStateBits(false, 0x10);
    facade.SetVisible(false);
    EXPECT_FALSE(facade.IsVisible());
    EXPECT_EQ(signal.GetCheckState(), 0xFFFFFFFFu & ~0x12u);
    facade.SetVisible(true);
    EXPECT_EQ(signal.GetCheckState(), 0xFFFFFFFFu & ~0x10u);

    EXPECT_FALSE(facade.IsSelected());
    // The result tells whether the state changed, so selecting a signal that is already selected
    // returns false.
    EXPECT_TRUE(facade.SetSelected(true));
    EXPECT_FALSE(facade.SetSelected(true));
    EXPECT_TRUE(facade.IsSelected());
    EXPECT_FALSE(facade.IsBackground());
    facade.SetBackground(true);
    EXPECT_TRUE(facade.IsBackground());
    EXPECT_EQ(facade.GetStackIndex(), -1);
    facade.SetStackIndex(2);
    EXPECT_EQ(facade.GetStackIndex(), 2);
    EXPECT_EQ(facade.GetGuiSignal(), &signal);
    EXPECT_FALSE(facade.IsLinked());
    EXPECT_EQ(*facade.GetFileState(), 0);
}

// Each change of what a list of signals shows draws a new change stamp for
// the changed signal only, and no stamp is ever drawn twice.
TEST_F(GuiSignal, EveryShownChangeDrawsANewChangeStamp) {
    // The first signal is changed, the second must stay untouched throughout, and the third is
    // made only at the very end.
    WriteAndOpen([&](test::TraceFileWriter& writer) {
        writer.AddSource(0, L"Logger");
        for (std::uint16_t i = 0; i < 3; ++i)
            writer.AddSignal(0, i, L"Integers", test::kInt32Type, 4);
    });
    CGuiSignal& signal = Make(0, 0);
    const CGuiSignal& other = Make(0, 1);
    const doc::Signal& facade = signal;
    std::set<std::uint64_t> drawn{signal.GetChangeStamp(), other.GetChangeStamp()};
    EXPECT_EQ(drawn.size(), 2u);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool seen;
    };
    // The rows run in this order on one signal and build on each other: "hidden again" leaves the
    // stamp alone only because the row before it has already hidden the signal.
    const Case cases[] = {
        {"the group", [&] { signal.SetGroup(L"G"); }, true},
        {"the texts read again", [&] { signal.RefreshTexts(); }, true},
        {"the unit and the plug-in's properties committed",
         [&] {
             signal.GetAxis().SetUnit(L"V");
             signal.CommitProperties();
         },
         true},
        {"the automatic format (colour)", [&] { signal.ApplyAutoFormat(nullptr); }, true},
        {"the data type",
         [&] {
             const std::vector<std::int32_t>& types = signal.GetTypeIds();
             const auto another = std::find_if(types.begin(), types.end(),
                                               [](std::int32_t type) { return type != test::kInt32Type; });
             // Leaves only the lambda on failure, not the test; the stamp check after the call
             // still runs.
             ASSERT_NE(another, types.end());
             signal.GetDataTypeProperty()->SetSelection(static_cast<int>(another - types.begin()));
         },
         true},
        {"the settings loaded",
         [&] {
             // Loads the signal's own settings back unchanged. Loading draws a new stamp even when
             // the values are the same as before.
             DM::XmlString writer(false);
             signal.SaveSettings(writer);
             DM::XmlString reader = DM::XmlString::XmlStringFromText(writer.GetText().c_str(), true);
             EXPECT_TRUE(signal.LoadSettings(reader));
         },
         true},
        {"hidden", [&] { facade.SetVisible(false); }, true},
        {"hidden again", [&] { facade.SetVisible(false); }, false},
        {"texts read, selected, stacked",
         [&] {
             facade.GetName();
             facade.GetGroup();
             facade.SetSelected(true);
             facade.SetStackIndex(1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = signal.GetChangeStamp();
        const std::uint64_t otherBefore = other.GetChangeStamp();
        c.change();
        EXPECT_EQ(signal.GetChangeStamp() != before, c.seen);
        EXPECT_EQ(other.GetChangeStamp(), otherBefore);
        // The insertion fails if the stamp was seen at any earlier step or on the other signal,
        // which is stricter than differing from the one just before.
        if (c.seen)
            EXPECT_TRUE(drawn.insert(signal.GetChangeStamp()).second);
    }
    // The unit committed in the third row is still stored after the later change of data type and
    // the loading of settings.
    EXPECT_EQ(signal.GetStorageSignal()->GetUnit(), L"V");
    // A signal made this late must also get a stamp of its own, so stamps are unique across
    // signals and not merely counted up within each one.
    EXPECT_EQ(drawn.count(Make(0, 2).GetChangeStamp()), 0u);
}

}  // namespace

}  // namespace gui_signal_test

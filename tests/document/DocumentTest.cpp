// The document's data part: the current and anchor index, visible signals and
// their time range, selection by kind, and the stacks of signals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/Document.h"
#include "document/MetaDataMappings.h"
#include "tests/document/SignalTestSupport.h"

namespace document_test {

namespace {

using test::Int32Samples;
using test::Stamps;

// In nanoseconds. Signal i has its first stamp i seconds later, for example signal 3 at
// 500'000'003'000'000'000.
constexpr std::int64_t kFirstStamp = 500'000'000'000'000'000;

// Five signals: 0..2 DINT on source 0 (type index 3), 3..4 DOUBLE on the
// movable source 1 (type index 7), each starting 1 s after the one before.
class DocumentCore : public test::SignalTraceTest {
protected:
    // The base class has to be set up before the trace file can be written and opened, and the
    // signals are made only from the opened trace. The document gets their addresses, so they must
    // stay alive as long as it uses them.
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Bus", L"Bus", 3);
            writer.AddSource(1, L"Logger", L"MDF4", 7);
            for (std::uint16_t i = 0; i < 5; ++i) {
                const bool onBus = i < 3;
                const std::size_t s = onBus ? writer.AddSignal(0, i, L"Int", test::kInt32Type, 4)
                                            : writer.AddSignal(1, i, L"Real", test::kDoubleType, 8);
                // The ll suffix makes the product 64 bits wide; from i = 3 on it would overflow a
                // 32-bit int.
                const std::int64_t first = kFirstStamp + i * 1'000'000'000ll;
                // Three samples 10 ns apart, so the last stamp lies 20 ns after the first. The
                // time range test builds on this.
                ASSERT_EQ(writer.AppendBlock(s, Stamps(first, 10, 3),
                                             onBus ? Int32Samples({1, 2, 3}) : test::DoubleSamples({1, 2, 3})),
                          DM::StorageResult::Ok);
            }
        });
        // Pushed in channel order, so the position in the document equals i, and the tests can
        // name signals by number.
        for (std::uint16_t i = 0; i < 5; ++i)
            m_document.GetSignals().push_back(&Make(i < 3 ? 0 : 1, i));
    }

    // There is no range check; i must be 0 to 4.
    doc::Signal& At(int i) { return *m_document.GetSignals()[static_cast<std::size_t>(i)]; }
    // One character per signal: on for the letter, off for '.'.
    void SetEach(const std::string& pattern, char on, void (doc::Signal::*set)(bool) const) {
        // The position in the pattern is the signal index. A pattern must not be longer than the
        // list, and signals beyond a shorter one keep their state.
        for (std::size_t i = 0; i < pattern.size(); ++i)
            (At(static_cast<int>(i)).*set)(pattern[i] == on);
    }
    // The reverse of SetEach: it builds the pattern from the signals, so a failed comparison shows
    // the state of all five at once.
    std::string Each(char on, bool (doc::Signal::*get)() const) {
        std::string pattern;
        for (doc::Signal* signal : m_document.GetSignals())
            pattern += (signal->*get)() ? on : '.';
        return pattern;
    }
    void SetVisibility(const std::string& pattern) { SetEach(pattern, 'v', &doc::Signal::SetVisible); }
    void SetBackground(const std::string& pattern) { SetEach(pattern, 'b', &doc::Signal::SetBackground); }
    void SetSelection(const std::string& pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            At(static_cast<int>(i)).SetSelected(pattern[i] == 's');
    }
    std::string Selection() { return Each('s', &doc::Signal::IsSelected); }
    std::string Background() { return Each('b', &doc::Signal::IsBackground); }
    std::vector<int> StackIndices() {
        std::vector<int> indices;
        for (doc::Signal* signal : m_document.GetSignals())
            indices.push_back(signal->GetStackIndex());
        return indices;
    }

    doc::Document m_document;
};

// Select returns whether a selection flag changed. Negative kinds are commands: -1 all, -2 invert,
// -3 none, -4 none and no current signal. Kinds 0 to 3 compare type, source, source type index and
// time offset with the value, where -1 matches anything. Hidden signals always end up unselected.
TEST_F(DocumentCore, SelectByKindSetsTheFlagsOfVisibleSignalsOnly) {
    struct Case {
        const char* what;
        std::string visible;
        std::string before;
        int kind;
        std::int64_t value;
        std::string after;
        bool changed;
        int current;  // after the call, starting from 4
        int anchor;   // starting from 4
    };
    const std::int64_t kHalfSecond = 500'000'000;
    // In the invert case 0, 2 and 3 are visible and 0, 1 and 4 selected: 0 goes off, 2 and 3 go
    // on, and the hidden 1 and 4 are cleared. The value 7 plays no part there. Matching any value
    // with kind 0 or 1 also moves the current index to the first visible signal, or to -1 if there
    // is none, while the anchor stays. Only -4 resets both.
    const Case cases[] = {
        {"all", "vv.vv", "..s..", -1, -1, "ss.ss", true, 4, 4},
        {"all again changes nothing", "vvvvv", "sssss", -1, -1, "sssss", false, 4, 4},
        {"invert, hidden ones cleared", "v.vv.", "ss..s", -2, 7, "..ss.", true, 4, 4},
        {"none keeps the current signal", "vvvvv", "s.s..", -3, -1, ".....", true, 4, 4},
        {"none, also invisible", "v....", "sssss", -3, -1, ".....", true, 4, 4},
        {"none and no current", "vvvvv", "s....", -4, -1, ".....", true, -1, -1},
        {"type DINT", "vvvvv", ".....", 0, test::kInt32Type, "sss..", true, 4, 4},
        {"type, any value: the first visible becomes current", ".vvvv", ".....", 0, -1, ".ssss", true, 1, 4},
        {"source 1", "vvvvv", "sssss", 1, 1, "...ss", true, 4, 4},
        {"source type index 3", "vv.vv", ".....", 2, 3, "ss...", true, 4, 4},
        {"time offset half a second", "vvvvv", ".....", 3, kHalfSecond, "....s", true, 4, 4},
        {"another kind selects every visible one", "v.vvv", ".....", 7, 1, "s.sss", true, 4, 4},
        {"any value, no visible signal: no current", ".....", ".....", 1, -1, ".....", false, -1, 4},
    };
    // Only signal 4 is shifted, so the time offset case must find it alone. The shift stays for
    // the whole table.
    m_document.GetSignals()[4]->GetGuiSignal()->SetTimeOffset(kHalfSecond);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selection is set while everything is visible and the visibility of the case follows, so
        // hidden signals can start out selected.
        SetVisibility("vvvvv");
        SetSelection(c.before);
        SetVisibility(c.visible);
        m_document.SetCurrentIndex(4);
        m_document.SetAnchorIndex(4);
        EXPECT_EQ(m_document.Select(c.kind, c.value), c.changed);
        EXPECT_EQ(Selection(), c.after);
        // The getters turn the index of a hidden signal into -1. With signal 4 still hidden, as in
        // the invert case, they would report -1 instead of the 4 that Select left in place.
        SetVisibility("vvvvv");  // the stored indices, unrepaired
        EXPECT_EQ(m_document.GetCurrentIndex(), c.current);
        EXPECT_EQ(m_document.GetAnchorIndex(), c.anchor);
    }
}

// Reading an index also checks it: if it points to a hidden signal or past the list, -1 is stored
// in its place. Setting an index does no such check that a caller could rely on.
TEST_F(DocumentCore, IndexesOfHiddenOrMissingSignalsAreRepairedForGood) {
    struct Case {
        const char* what;
        int stored;
        std::string visible;
        int read;
    };
    // With five signals, 5 is the first index beyond the list. Negative values are not examined,
    // so -7 comes back as it is.
    const Case cases[] = {
        {"visible", 2, "vvvvv", 2},       {"hidden", 2, "vv.vv", -1}, {"beyond the list", 5, "vvvvv", -1},
        {"far beyond", 1000, "vvvvv", -1}, {"none", -1, "vvvvv", -1}, {"other negatives pass", -7, "vvvvv", -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVisibility(c.visible);
        m_document.SetCurrentIndex(c.stored);
        m_document.SetAnchorIndex(c.stored);
        EXPECT_EQ(m_document.GetCurrentIndex(), c.read);
        EXPECT_EQ(m_document.GetAnchorIndex(), c.read);
        // Makes signal 2 of the hidden case visible again. The index must still read -1, which
        // shows that the getter wrote the repair back.
        SetVisibility("vvvvv");
        EXPECT_EQ(m_document.GetCurrentIndex(), c.read) << "stays repaired";
        EXPECT_EQ(m_document.GetAnchorIndex(), c.read);
    }
    SetVisibility("vvvvv");
    m_document.SetCurrentIndex(3);
    EXPECT_EQ(m_document.GetCurrentSignal(), &At(3));
    // Hidden after it was successfully read as current, so the check has to happen on every read
    // and not just once.
    At(3).SetVisible(false);
    EXPECT_EQ(m_document.GetCurrentSignal(), nullptr);
    EXPECT_EQ(m_document.GetCurrentIndex(), -1);
}

// The search begins one step away from the start index, which is never returned itself. It gives
// -1 when it runs off either end.
TEST_F(DocumentCore, FindVisibleIndexStepsOverHiddenSignals) {
    struct Case {
        std::string visible;
        int from;
        int step;
        int found;
    };
    // In "vv.vv" from 1 upwards, 2 is hidden and 3 is found. The starts -1 and 5 lie just outside
    // the list and search all of it. From 10 downwards the first candidate is 9, still outside, so
    // the result is -1 although signal 4 is visible.
    const Case cases[] = {
        {"vv.vv", 1, 1, 3},   {"vv.vv", 3, -1, 1}, {"vvvvv", 4, 1, -1}, {"vvvvv", 0, -1, -1},
        {"v...v", -1, 1, 0},  {"v...v", 5, -1, 4}, {".....", 2, 1, -1}, {"vvvvv", 2, 1, 3},
        {"....v", 10, -1, -1},  // beyond the end: nothing is searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << " from " << c.from << " step " << c.step);
        SetVisibility(c.visible);
        EXPECT_EQ(m_document.FindVisibleIndex(c.from, c.step), c.found);
    }
}

// The range runs from the earliest start to the latest end, each taken after the signal's own
// offset is added.
TEST_F(DocumentCore, VisibleTimeRangeSpansTheVisibleSignalsWithTheirOffsets) {
    struct Case {
        std::string visible;
        std::int64_t start;
        std::int64_t end;
    };
    const std::int64_t s = 1'000'000'000;
    // A signal ends 1 ns after its last stamp.
    const std::int64_t offset = 10 * s;
    // Signal 4 starts at 4 s plus the 10 s offset; its last stamp is 20 ns later and its end 21 ns
    // later. In the second case it is hidden, so its offset has no effect and signal 3 sets the
    // end. With nothing visible the pair is kMaxTime and 0, which is no real range and has to be
    // recognised by the caller.
    const Case cases[] = {
        {"vvvvv", kFirstStamp, kFirstStamp + 4 * s + offset + 21},
        {".v.v.", kFirstStamp + s, kFirstStamp + 3 * s + 21},
        {"....v", kFirstStamp + 4 * s + offset, kFirstStamp + 4 * s + offset + 21},
        {".....", DM::kMaxTime, 0},
    };
    At(4).GetGuiSignal()->SetTimeOffset(offset);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        SetVisibility(c.visible);
        EXPECT_EQ(m_document.GetVisibleTimeRange(), std::make_pair(c.start, c.end));
    }
}

// GetSelectedSignals ignores visibility, unlike Select. GetCommonAttribute gives the value that
// all signals of a set share.
TEST_F(DocumentCore, CommonAttributesAndSelectedSignals) {
    SetSelection("s.s.s");
    SetVisibility("v.v..");  // selected hidden signals count as well
    const std::set<doc::Signal*> selected = m_document.GetSelectedSignals();
    EXPECT_EQ(selected, (std::set<doc::Signal*>{&At(0), &At(2), &At(4)}));

    struct Case {
        const char* what;
        std::set<doc::Signal*> signals;
        int attribute;
        std::int64_t common;
    };
    // The attributes 0 to 3 are numbered like the kinds of Select. The result -1 stands for
    // differing values, an empty set and an unknown attribute alike, so a caller cannot tell these
    // apart. Signals 1 and 2 share the 3 that was given to their source as type index.
    const Case cases[] = {
        {"one type", {&At(0), &At(1)}, 0, test::kInt32Type},
        {"two types", {&At(0), &At(3)}, 0, -1},
        {"one source", {&At(3), &At(4)}, 1, 1},
        {"one source type", {&At(1), &At(2)}, 2, 3},
        {"two source types", {&At(2), &At(3)}, 2, -1},
        {"no offsets", {&At(0), &At(4)}, 3, 0},
        {"an empty set", {}, 0, -1},
        {"an unknown attribute", {&At(0)}, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doc::Document::GetCommonAttribute(c.signals, c.attribute), c.common);
    }
}

// A background flag joins a signal to the next one. The first signal without it still belongs to
// the stack and closes it; a signal outside any stack gets -1.
TEST_F(DocumentCore, StacksAreRunsEndingAtTheFirstSignalWithoutBackground) {
    struct Case {
        const char* what;
        std::string background;
        std::vector<int> indices;
        int count;
    };
    // In "b.b.." signal 0 opens stack 0 and 1 closes it, 2 opens stack 1 and 3 closes it, and 4
    // stands alone. The count goes up when a stack closes, so in "...bb" the last two get index 0
    // while the count stays 0.
    const Case cases[] = {
        {"three in one stack", "bb...", {0, 0, 0, -1, -1}, 1},
        {"two stacks", "b.b..", {0, 0, 1, 1, -1}, 2},
        {"no stack", ".....", {-1, -1, -1, -1, -1}, 0},
        {"flagged last signal: its stack never closes", "...bb", {-1, -1, -1, 0, 0}, 0},
        {"all but the last", "bbbb.", {0, 0, 0, 0, 0}, 1},
    };
    SetSelection(".s..s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBackground(c.background);
        // The call also hands back the selected signals in list order, whatever stack they are in.
        const auto [selected, count] = m_document.RenumberStacks();
        EXPECT_EQ(StackIndices(), c.indices);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(selected, (std::vector<doc::Signal*>{&At(1), &At(4)}));
    }
}

// The opposite direction of RenumberStacks: here the stack indices are given and the flags follow.
// A visible signal is flagged if the next visible one has the same stack index and that index is
// not -1.
TEST_F(DocumentCore, BackgroundFlagsFollowTheStacksOfVisibleNeighbours) {
    struct Case {
        const char* what;
        std::vector<int> stacks;
        std::string visible;
        std::string background;
    };
    // In the second case signal 0 is compared with 2, because 1 is hidden, and keeps its flag; 2
    // is followed by the unstacked 3 and loses it. In the fourth, 4 is hidden, so 3 has no visible
    // successor and gets none, although both are in stack 2.
    const Case cases[] = {
        {"one stack of three", {0, 0, 0, -1, -1}, "vvvvv", "bb..."},
        {"a hidden member is stepped over", {0, 0, 0, -1, -1}, "v.vvv", "b...."},
        {"two neighbouring stacks", {0, 0, 1, 1, -1}, "vvvvv", "b.b.."},
        {"the last visible never", {-1, -1, -1, 2, 2}, "vvvv.", "....."},
        {"the last visible never, also in a stack", {-1, -1, -1, 2, 2}, "vvvvv", "...b."},
        {"unstacked neighbours", {-1, -1, -1, -1, -1}, "vvvvv", "....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All flags start on, so a cleared flag shows that the call visited the signal.
        SetBackground("bbbbb");
        SetVisibility(c.visible);
        for (int i = 0; i < 5; ++i)
            At(i).SetStackIndex(c.stacks[static_cast<std::size_t>(i)]);
        // Starts away from 3, so the checks below prove that the call moved the index. Signal 3 is
        // visible in every case; otherwise the getters would answer -1.
        m_document.SetCurrentIndex(0);
        m_document.UpdateBackgroundFlags(&At(3));
        // Hidden signals keep what they had.
        std::string expected = c.background;
        // The table lists hidden signals as '.', so their untouched flag from the start is put in
        // here.
        for (std::size_t i = 0; i < 5; ++i) {
            if (c.visible[i] != 'v')
                expected[i] = 'b';
        }
        EXPECT_EQ(Background(), expected);
        EXPECT_EQ(m_document.GetCurrentIndex(), 3);
        EXPECT_EQ(m_document.GetAnchorIndex(), 3);
    }
    // Without a signal to make current, both indices are reset.
    m_document.UpdateBackgroundFlags(nullptr);
    EXPECT_EQ(m_document.GetCurrentIndex(), -1);
    EXPECT_EQ(m_document.GetAnchorIndex(), -1);
}

// An empty document has a start and an end at the same positive time. A relative zero time of -1
// means that there is none.
TEST(DocumentWithoutSignals, HasNothingVisibleAndAnEmptyRangeAtTheClock) {
    doc::Document document;
    EXPECT_TRUE(document.IsTimeRangeEmpty());
    EXPECT_GT(document.GetStartTime(), 0);
    EXPECT_EQ(document.GetStartTime(), document.GetEndTime());
    EXPECT_EQ(document.GetRelZeroTime(), -1);
    EXPECT_FALSE(document.HasRelativeTimes());
    EXPECT_EQ(document.GetVisibleTimeRange(), std::make_pair(DM::kMaxTime, std::int64_t{0}));
    EXPECT_EQ(document.FindVisibleIndex(-1, 1), -1);
    // Index 3 is stored although the list is empty; after the Select that follows it reads as -1.
    document.SetCurrentIndex(3);
    EXPECT_FALSE(document.Select(0, -1));
    EXPECT_EQ(document.GetCurrentIndex(), -1);
    EXPECT_EQ(document.GetCurrentSignal(), nullptr);
    // One nanosecond is enough for a range that is not empty.
    document.SetEndTime(document.GetStartTime() + 1);
    EXPECT_FALSE(document.IsTimeRangeEmpty());
}

// Needs only the trace file, as the mappings are read from its metadata without a document.
class TraceMappings : public test::SignalTraceTest {};

TEST_F(TraceMappings, AreReadFromTheirKeysAndEmptyWithout) {
    WriteAndOpen([&](test::TraceFileWriter& writer) { writer.AddSource(0, L"Bus"); });
    // Nothing has been stored under either key yet; a missing text gives an empty mapping.
    EXPECT_TRUE(doc::ReadEpisodeToSourceMapping(m_trace.GetMetaData()).empty());
    EXPECT_TRUE(doc::ReadSignalMapping(m_trace.GetMetaData()).empty());

    ASSERT_EQ(m_trace.Close(), DM::StorageResult::Ok);
    ASSERT_EQ(m_trace.Open(Path().c_str(), false, false), DM::StorageResult::Ok);
    // Parses the text and stores it under the key, the way the readers below expect to find it.
    const auto store = [&](std::uint32_t key, const char* text) {
        DM::XmlString document = DM::XmlString::XmlStringFromText(text, true);
        ASSERT_EQ(m_trace.GetMetaData().WriteDocument(key, document), DM::StorageResult::Ok);
    };
    store(doc::kEpisodeToSourceMappingKey,
          "<EpisodeToSourceMapping><Episode><UUID>e</UUID><SourceIndex>4</SourceIndex></Episode>"
          "</EpisodeToSourceMapping>");
    store(doc::kSignalMappingKey,
          "<SignalMapping><Signal><Key>1:2</Key><DirBlockId>6</DirBlockId></Signal>"
          "<Signal><Key>1:2</Key><DirBlockId>8</DirBlockId></Signal></SignalMapping>");
    EXPECT_EQ(doc::ReadEpisodeToSourceMapping(m_trace.GetMetaData()), (doc::EpisodeToSourceMapping{{"e", 4}}));
    // Both entries for "1:2" survive the way through the file, 6 before 8 as in the text.
    EXPECT_EQ(doc::ReadSignalMapping(m_trace.GetMetaData()), (doc::SignalMapping{{"1:2", 6}, {"1:2", 8}}));
}

}  // namespace

}  // namespace document_test

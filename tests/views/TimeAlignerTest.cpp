// Snapping a placed or dragged time to flags, shadings, signal edges and
// samples, and the state-change search of binary measurements.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/Flag.h"
#include "services/app/ViewValues.h"
#include "tests/document/SignalTestSupport.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "views/graph/GraphContext.h"
#include "views/graph/HorzScrollBarPanel.h"
#include "views/graph/TimeAligner.h"

namespace time_aligner_test {

namespace {

using vis::graph::TimeAligner;

constexpr std::int64_t kPixel = 16384;  // ns per pixel at the test's scale (2^-14 pixels per ns)
constexpr std::int64_t kUnlimited = TimeAligner::kUnlimitedDistance;
// The two direction bits together, so that a search looks both ways and the distances decide.
constexpr int kBoth = TimeAligner::kBackward | TimeAligner::kForward;

// Restores the program-wide "Align at" switches.
struct AlignSwitches {
    // Copies the whole ViewValues object, not just the three switches that Set changes. The
    // destructor writes the copy back, also after a failed assertion has left the test early.
    AlignSwitches() : saved(ViewValues::Instance()) {}
    ~AlignSwitches() { ViewValues::Instance() = saved; }
    // Writes straight to the shared instance and saves nothing itself, so an AlignSwitches object
    // has to be alive around each call to undo it.
    static void Set(bool features, bool flags, bool samples) {
        ViewValues& values = ViewValues::Instance();
        values.alignAtFeatures = features;
        values.alignAtFlags = flags;
        values.alignAtSamples = samples;
    }
    ViewValues saved;
};

// Times in pixels of the test's scale (p). One selected Boolean signal with
// samples every 10 p: 1 from 50 p to 70 p, else 0, up to 90 p; then a gap at
// 100 p and 1 at 110 p and 120 p. A graph context over a document of just
// that signal; the snap tolerance is 7 p.
class TimeAlignerTest : public test::SignalTraceTest {
protected:
    // The trace is written and opened before Make builds the signal from it, and the panels are
    // built before the scroll bar gets its scale.
    void SetUp() override {
        SignalTraceTest::SetUp();
        WriteAndOpen([](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger", L"MDF4");
            const std::size_t edges = writer.AddSignal(0, 0, L"Edges", 0, 1);
            // Ten stamps from 0 in steps of 10 p. Values 5 and 6 are 1, so the state changes at 50
            // p and at 70 p, the two edges the cases aim at.
            EXPECT_EQ(writer.AppendBlock(edges, test::Stamps(0, 10 * kPixel, 10), {0, 0, 0, 0, 0, 1, 1, 0, 0, 0}),
                      DM::StorageResult::Ok);
            // Three more stamps, at 100 p, 110 p and 120 p. The list {0} marks the first of them
            // as the gap, so its value 0 is no sample.
            EXPECT_EQ(writer.AppendBlock(edges, test::Stamps(100 * kPixel, 10 * kPixel, 3, {0}), {0, 1, 1}),
                      DM::StorageResult::Ok);
        });
        signal = &Make(0, 0);
        signal->SetSelectedFlag(true);
        document.GetSignals().push_back(signal);
        document.SetStartTime(0);
        document.SetEndTime(120 * kPixel);
        context = std::make_unique<vis::graph::GraphContext>(nullptr, nullptr, renderer, &document);
        context->BuildPanels(true, false);
        context->SetOwner(&owner);
        context->SetRect({0, 0, 600, 300});
        context->horzScrollBar->SetScale(1.0 / kPixel);
        // All times in the cases are multiples of kPixel, so they mean pixels only if the bar took
        // this scale unchanged. A fatal failure here keeps the test body from running.
        ASSERT_DOUBLE_EQ(context->horzScrollBar->GetScale(), 1.0 / kPixel);
    }
    // The context goes first because it was built on the document. The signal then leaves the
    // document's list before the base class tears down, since the document is a member and lives
    // on until the fixture is destroyed.
    void TearDown() override {
        context.reset();
        document.GetSignals().clear();
        SignalTraceTest::TearDown();
    }

    // Puts a new flag into the document's list and returns it, so that a test can pass it as the
    // excluded one. For a shading or measurement, diff is the length; point flags keep -1. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    doc::Flag* AddFlag(std::int64_t time, doc::FlagKind kind = doc::FlagKind::Flag, std::int64_t diff = -1,
                       bool visible = true) {
        auto* flag = new doc::Flag(L"F", time, 0, kind, visible, L"");
        flag->SetDiff(diff);
        EXPECT_TRUE(document.GetFlagList().Add(flag));
        return flag;
    }

    // As a member it saves the switches before each test and restores them when the fixture is
    // destroyed, so tests may call Set freely.
    AlignSwitches switches;
    test::RecordingRenderer renderer;
    views_test::FakePanelOwner owner;
    doc::Document document;
    std::unique_ptr<vis::graph::GraphContext> context;
    CGuiSignal* signal = nullptr;
};

// Each case sets up its own flags, switches and modifier keys, then snaps one time with no flag
// excluded. The trace stays the same throughout, with edges at 50 p and 70 p.
TEST_F(TimeAlignerTest, SnapsToTheNearestFeatureFlagShadingOrSample) {
    struct Case {
        const char* what;
        std::int64_t time;
        bool features, flags, samples;
        int modifiers;
        std::vector<std::int64_t> flagTimes;  // visible point flags
        std::optional<std::pair<std::int64_t, std::int64_t>> shading;  // start, length
        // Equal to time where nothing may attract it.
        std::int64_t expected;
    };
    // The 7 p tolerance binds flags, shadings and edges: from 44 p the edge at 50 p is 6 p away
    // and taken, from 42 p it is 8 p away and ignored. Samples have no such limit. In the last
    // case the flag at 53 p is 9 p away, so the sample at 40 p, 4 p away, wins over the one at 50
    // p.
    const Case cases[] = {
        {"Alt keeps the time", 45 * kPixel, true, true, true, vis::layout::kAltKey, {48 * kPixel}, {}, 45 * kPixel},
        {"all switches off", 45 * kPixel, false, false, false, 0, {48 * kPixel}, {}, 45 * kPixel},
        {"a flag 3 pixels away beats an edge 5 pixels away", 45 * kPixel, true, true, true, 0, {48 * kPixel}, {},
         48 * kPixel},
        {"an edge 3 pixels away beats a flag 5 pixels away", 47 * kPixel, true, true, true, 0, {42 * kPixel}, {},
         50 * kPixel},
        {"a flag 8 pixels away is out of reach", 45 * kPixel, false, true, false, 0, {53 * kPixel}, {},
         45 * kPixel},
        {"the edge within reach", 44 * kPixel, true, false, false, 0, {}, {}, 50 * kPixel},
        {"the edge out of reach", 42 * kPixel, true, false, false, 0, {}, {}, 42 * kPixel},
        {"a shading's end when it is nearer", 38 * kPixel, false, true, false, 0, {}, {{20 * kPixel, 20 * kPixel}},
         40 * kPixel},
        {"a shading's start when it is nearer", 21 * kPixel, false, true, false, 0, {}, {{20 * kPixel, 20 * kPixel}},
         20 * kPixel},
        {"the nearer sample, at any distance", 63 * kPixel, false, false, true, 0, {}, {}, 60 * kPixel},
        {"between two samples the later one", 65 * kPixel, false, false, true, 0, {}, {}, 70 * kPixel},
        {"flags out of reach fall back to samples", 44 * kPixel, false, true, true, 0, {53 * kPixel}, {},
         40 * kPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Walks a copy of the pointers, because DeleteFlag changes the list that is being emptied.
        for (const doc::Flag* flag : std::vector<const doc::Flag*>(document.GetFlagList().begin(),
                                                                   document.GetFlagList().end()))
            document.GetFlagList().DeleteFlag(const_cast<doc::Flag*>(flag));
        for (std::int64_t t : c.flagTimes)
            AddFlag(t);
        if (c.shading)
            AddFlag(c.shading->first, doc::FlagKind::Shading, c.shading->second);
        AlignSwitches::Set(c.features, c.flags, c.samples);
        // The modifier keys reach the aligner through the panel owner, not as an argument of
        // SnapTime.
        owner.modifiers = c.modifiers;
        EXPECT_EQ(context->aligner.SnapTime(c.time, nullptr), c.expected);
    }
}

// The flag being placed or dragged, hidden flags and binary measurements
// are no targets.
TEST_F(TimeAlignerTest, SnappingSkipsTheExcludedHiddenAndBinaryFlags) {
    // Only flags may attract; otherwise the edge and sample at 50 p, 5 p from the tested time,
    // could hide the result.
    AlignSwitches::Set(false, true, false);
    // This flag and the next two each lie 1 p from 45 p, so any of them that counted as a target
    // would move the time.
    doc::Flag* dragged = AddFlag(46 * kPixel);
    AddFlag(44 * kPixel, doc::FlagKind::Flag, -1, false);
    AddFlag(44 * kPixel, doc::FlagKind::BinaryMeasurement, 5 * kPixel);
    EXPECT_EQ(context->aligner.SnapTime(45 * kPixel, dragged), 45 * kPixel);
    // At 2 p it is farther away than the three skipped flags, so a result of 43 p shows that time
    // measurements count and that the nearer flags are still passed over.
    AddFlag(43 * kPixel, doc::FlagKind::TimeMeasurement);
    EXPECT_EQ(context->aligner.SnapTime(45 * kPixel, dragged), 43 * kPixel);
}

// Calls the search directly, without the align switches or the pixel tolerance; each case gives
// its own distance in nanoseconds.
TEST_F(TimeAlignerTest, StateChangeSearch) {
    struct Case {
        const char* what;
        std::int64_t time;
        std::int64_t distance;
        int directions;
        bool found;
        std::int64_t hit;
    };
    // From 60 p both edges are 10 p away, and 70 p wins. From 85 p the state is still 0 at 90 p,
    // and the gap at 100 p stops the search before the 1 at 110 p. From 53 p the edge at 50 p is
    // exactly 3 p away: the limit is inclusive, so one nanosecond less finds nothing.
    const Case cases[] = {
        {"a tie goes forward", 60 * kPixel, kUnlimited, kBoth, true, 70 * kPixel},
        {"backward: where the state began", 65 * kPixel, kUnlimited, TimeAligner::kBackward, true, 50 * kPixel},
        {"a gap ends the forward search", 85 * kPixel, kUnlimited, TimeAligner::kForward, false, 0},
        {"within the distance", 53 * kPixel, 3 * kPixel, kBoth, true, 50 * kPixel},
        {"beyond the distance", 53 * kPixel, 3 * kPixel - 1, kBoth, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The search takes the time by reference and leaves the hit in it, so it works on a copy
        // of the constant case.
        std::int64_t time = c.time;
        EXPECT_EQ(context->aligner.FindStateChange(signal, time, c.distance, c.directions, TimeAligner::Deadline()),
                  c.found);
        // Without a hit the time has no expected value, and only the return value counts.
        if (c.found)
            EXPECT_EQ(time, c.hit);
    }
}

}  // namespace

}  // namespace time_aligner_test

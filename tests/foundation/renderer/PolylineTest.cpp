/*
 * Feeds points and arcs to a Polyline and compares the segments that remain after clipping, along
 * with the length of line that lies before each of them. The Polyline creates its segments through
 * the factory it is given, here PointSegment::Create, so the tests can read the points back
 * unrounded. Finish closes the open segment, takes all finished ones and copies them into
 * SegmentRun values, which ExpectRuns compares with a small tolerance. A Polyline gathers length
 * and segments as it goes, so each case starts with a new one.
 */
#include "foundation/renderer/Polyline.h"
#include "foundation/renderer/RendererTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

namespace common::renderer {
namespace {

// Keeps every point it is given, unrounded.
class PointSegment : public Segment {
public:
    using Segment::Segment;
    // Handed to the Polyline as its factory, which passes in the length of line that lies before
    // the new segment.
    static Segment* Create(double startLength) { return new PointSegment(startLength); }
    void AddPoint(float x, float y) override { points.push_back({x, y}); }
    std::vector<PointF> points;
};

struct SegmentRun {
    double startLength;
    std::vector<PointF> points;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// SegmentRun. Without it, failures would show raw bytes instead of points.
void PrintTo(const SegmentRun& run, std::ostream* os) {
    *os << "[" << run.startLength << ":";
    for (const PointF& point : run.points)
        *os << " (" << point.x << ", " << point.y << ")";
    *os << "]";
}

// Closes the open segment and hands back every segment made so far.
std::vector<SegmentRun> Finish(Polyline& polyline) {
    polyline.CloseOpenSegment();
    std::vector<SegmentRun> runs;
    // The cast holds because MakePolyline installs PointSegment::Create as the factory; a Polyline
    // built with another one must not be passed here.
    for (const auto& segment : polyline.TakeFinishedSegments())
        runs.push_back({segment->GetStartLength(), static_cast<PointSegment&>(*segment).points});
    return runs;
}

void ExpectRuns(const std::vector<SegmentRun>& actual, const std::vector<SegmentRun>& expected, const char* what) {
    SCOPED_TRACE(what);
    // The sizes are asserted because the loops below index both vectors. A failed ASSERT leaves
    // just this function, so the caller goes on with its next case, and the trace names the one
    // that failed.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].startLength, expected[i].startLength, 1e-3) << "segment " << i;
        ASSERT_EQ(actual[i].points.size(), expected[i].points.size()) << ::testing::PrintToString(actual[i]);
        for (std::size_t j = 0; j < expected[i].points.size(); ++j) {
            EXPECT_NEAR(actual[i].points[j].x, expected[i].points[j].x, 1e-3) << "segment " << i << " point " << j;
            EXPECT_NEAR(actual[i].points[j].y, expected[i].points[j].y, 1e-3) << "segment " << i << " point " << j;
        }
    }
}

// The clip rectangle of every case: 0..100 x 0..50, edges included.
Polyline MakePolyline() { return Polyline(&PointSegment::Create, 0, 0, 100, 50); }

constexpr float kInf = std::numeric_limits<float>::infinity();
// The length of a step of 10 in both x and y. The line from (-10, 30) covers it before reaching
// the clip edge at (0, 40).
const double kDiagonal10 = std::sqrt(200.0);

TEST(PolylineTest, ClipsPointStreamsIntoSegmentsWithTheirStartLengths) {
    struct Case {
        const char* what;
        std::vector<PointF> input;
        std::vector<SegmentRun> expected;
    };
    // Start lengths count the hidden parts too. The line that re-enters has run 30 down to y = 70,
    // 10 across and 20 back up to y = 50, so its second segment starts at 60. At the corner, one
    // pixel decides: from (-10, 40) the line meets (0, 50) and gives a segment of two equal
    // points, while from (-10, 41) it passes x = 0 at y = 51 and gives none. For the infinite y,
    // the line reaches the edge y = 50 after 40 of 99990, so x has moved by 0.004.
    const Case cases[] = {
        {"inside: one segment through every point", {{10, 10}, {20, 10}, {20, 30}},
         {{0, {{10, 10}, {20, 10}, {20, 30}}}}},
        {"the edges count as inside", {{0, 0}, {100, 0}, {100, 50}}, {{0, {{0, 0}, {100, 0}, {100, 50}}}}},
        {"outside throughout: nothing", {{-10, -10}, {-10, 60}, {110, 60}}, {}},
        {"a single point: nothing", {{10, 10}}, {}},
        {"entering: the start length includes the clipped part", {{-30, 10}, {20, 10}}, {{30, {{0, 10}, {20, 10}}}}},
        {"leaving: the segment ends on the edge", {{90, 10}, {130, 10}}, {{0, {{90, 10}, {100, 10}}}}},
        {"crossing: both ends moved", {{-10, 20}, {110, 20}}, {{10, {{0, 20}, {100, 20}}}}},
        {"leaving and re-entering: two segments apart by the hidden length",
         {{50, 40}, {50, 70}, {60, 70}, {60, 40}},
         {{0, {{50, 40}, {50, 50}}}, {30 + 10 + 20, {{60, 50}, {60, 40}}}}},
        {"cutting the corner: clipped on two edges", {{-10, 30}, {30, 70}},
         {{kDiagonal10, {{0, 40}, {10, 50}}}}},
        {"touching the corner: a segment at the corner point", {{-10, 40}, {20, 70}},
         {{kDiagonal10, {{0, 50}, {0, 50}}}}},
        {"passing just outside the corner: nothing", {{-10, 41}, {20, 71}}, {}},
        {"an infinite y is drawn at 100000 and clipped", {{10, 10}, {20, kInf}},
         {{0, {{10, 10}, {10 + 40 * 10 / 99990.0f, 50}}}}},
        {"a negative infinite y is drawn at -100000", {{10, -kInf}, {10, 10}}, {{100000, {{10, 0}, {10, 10}}}}},
    };
    for (const Case& c : cases) {
        Polyline polyline = MakePolyline();
        for (const PointF& point : c.input)
            polyline.AddPoint(point.x, point.y);
        ExpectRuns(Finish(polyline), c.expected, c.what);
    }
}

TEST(PolylineTest, AddPointReturnsTheRunningLengthOfEveryStepVisibleOrNot) {
    Polyline polyline = MakePolyline();
    // The first point has no step before it, so the length is 0.
    EXPECT_EQ(polyline.AddPoint(50, 40), 0.0);
    EXPECT_DOUBLE_EQ(polyline.AddPoint(50, 70), 30.0);
    EXPECT_DOUBLE_EQ(polyline.AddPoint(60, 70), 40.0);  // invisible
    // A step of 3 by 4 is 5 long, and counts although both of its ends lie below the clip.
    EXPECT_DOUBLE_EQ(polyline.AddPoint(63, 74), 45.0);
    EXPECT_DOUBLE_EQ(polyline.GetLength(), 45.0);
}

TEST(PolylineTest, OpenSegmentStaysOpenUntilTheLineLeavesOrIsClosed) {
    Polyline polyline = MakePolyline();
    polyline.AddPoint(10, 10);
    polyline.AddPoint(20, 10);
    ASSERT_NE(polyline.GetOpenSegment(), nullptr);
    EXPECT_TRUE(polyline.GetFinishedSegments().empty());
    // Leaving the clip finishes the segment by itself, without CloseOpenSegment.
    polyline.AddPoint(20, 80);  // leaves through the bottom edge
    EXPECT_EQ(polyline.GetOpenSegment(), nullptr);
    EXPECT_EQ(polyline.GetFinishedSegments().size(), 1u);
    // Taking the segments empties the list, so the size is checked first and a second take would
    // find nothing.
    EXPECT_EQ(polyline.TakeFinishedSegments().size(), 1u);
    EXPECT_TRUE(polyline.GetFinishedSegments().empty());
}

TEST(PolylineTest, ArcAddsStepsPlusOnePointsCounterClockwise) {
    constexpr float pi = std::numbers::pi_v<float>;
    // The offset in x and y of a point at 45 degrees on a radius of 10, about 7.07. Since y grows
    // downwards, the point is at (57.07, 17.93), and a positive angle leads up the picture.
    const float diagonal = 10 * std::numbers::sqrt2_v<float> / 2;
    struct Case {
        const char* what;
        float startAngle, endAngle;
        int steps;
        std::vector<SegmentRun> expected;  // after a first point at the centre (50, 25)
    };
    const Case cases[] = {
        {"steps -1: no point", 0, pi / 2, -1, {}},
        {"steps 0: the start point only", 0, pi / 2, 0, {{0, {{50, 25}, {60, 25}}}}},
        {"quarter upwards in two steps", 0, pi / 2, 2,
         {{0, {{50, 25}, {60, 25}, {50 + diagonal, 25 - diagonal}, {50, 15}}}}},
        {"quarter downwards", 0, -pi / 2, 1, {{0, {{50, 25}, {60, 25}, {50, 35}}}}},
    };
    for (const Case& c : cases) {
        Polyline polyline = MakePolyline();
        // The arc's first point is joined to this one by a line. That makes the case with 0 steps
        // visible, since its single arc point would give no segment alone; with -1 steps this
        // point stays alone and nothing comes out.
        polyline.AddPoint(50, 25);
        polyline.AddArc(50, 25, 10, c.startAngle, c.endAngle, c.steps);
        ExpectRuns(Finish(polyline), c.expected, c.what);
    }
}

}  // namespace
}  // namespace common::renderer

// Runs of signal configurations, as a test report's plot rows hand them to the
// document: one run leaves every signal as applying the configurations one
// by one leaves it, and thousands of them move no position around the
// 32-bit range.
#include <absl/numeric/int128.h>

#include <limits>
#include <regex>

#include "datatypes/SignalConfigurationRun.h"
#include "document/DisplayPositions.h"
#include "foundation/XmlString.h"
#include "storage/trace/Signal.h"
#include "tests/document/OrvalenDocSupport.h"

namespace signal_configuration_run_test {

namespace {

using doc_test::DocumentTest;
using Overrides = IOrvalenDocument::SettingOverrides;
using Configuration = SignalConfigurationRun::Configuration;

constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// What a signal shows of a configuration, in the document's order.
struct SignalState {
    std::uint32_t id;
    std::string settings;  // its "GuiSignal" element
    bool visible;
    bool background;
    std::int32_t position;

    bool operator==(const SignalState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SignalState& state) {
    return out << state.id << (state.visible ? " shown" : " hidden") << (state.background ? " behind" : "")
               << " at " << state.position << ": " << state.settings;
}

// Two documents of the same trace, with the numeric data type's settings
// (its plug-in takes the "1/..." keys).
class ConfigurationRuns : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ASSERT_GT(test::UseNumericPlugins(), 0);
        // Two sources of three numeric signals or more each.
        tools::TraceGeneratorOptions options = doc_test::SmallTrace();
        options.numericSignals = 6;
        m_oneByOne = Open(Generate("one-by-one.ovtrace", options));
        m_folded = Open(Generate("folded.ovtrace", options));
        ASSERT_NE(m_oneByOne, nullptr);
        ASSERT_NE(m_folded, nullptr);
        for (doc::Signal* signal : m_folded->GetSignals())
            m_ids.push_back(signal->GetDirBlockId());
        ASSERT_GE(m_ids.size(), 4u);
    }
    void TearDown() override {
        for (COrvalenDoc* document : {m_oneByOne, m_folded})
            if (document != nullptr)
                Close(document);
        DocumentTest::TearDown();
    }

    // The settings without the range of the data: how far the document's
    // scan of the samples has come ("MinMax", and a range drawn
    // automatically), which no configuration sets.
    static std::string WithoutDataRange(std::string settings) {
        settings = std::regex_replace(settings, std::regex("<MinMax>[^]*?</MinMax>"), "");
        if (settings.find("<AutoRange>1</AutoRange>") != std::string::npos)
            settings = std::regex_replace(settings, std::regex("<(Min|Max)>[^<]*</(Min|Max)>"), "");
        return settings;
    }

    static std::vector<SignalState> States(COrvalenDoc& document) {
        std::vector<SignalState> states;
        for (doc::Signal* signal : document.GetSignals()) {
            CGuiSignal* gui = signal->GetGuiSignal();
            DM::XmlString settings(false);
            gui->SaveSettings(settings);
            states.push_back({signal->GetDirBlockId(), WithoutDataRange(settings.GetText()), signal->IsVisible(),
                              gui->IsBackgroundFlag(), gui->GetViewPos()});
        }
        return states;
    }

    // The signal of that source, the first of it in the document's order.
    doc::Signal* OfSource(COrvalenDoc& document, std::uint32_t source) {
        for (doc::Signal* signal : document.GetSignals())
            if (signal->GetGuiSignal()->GetSourceIndex() == source)
                return signal;
        return nullptr;
    }

    COrvalenDoc* m_oneByOne = nullptr;
    COrvalenDoc* m_folded = nullptr;
    std::vector<std::uint32_t> m_ids;  // of the signals, in the first order
};

TEST_F(ConfigurationRuns, ARunLeavesEverySignalAsItsConfigurationsAppliedOneByOneLeaveIt) {
    // Lists that overlap in some keys and not in others; one without a
    // position, one signal listed without a list, and an empty configuration.
    const Overrides first = {{L"ViewPos", L"2"},        {L"Background", L"1"},   {L"1/LineColor", L"255"},
                             {L"1/Width", L"2.500000"}, {L"1/MarkerStyle", L"2"}, {L"1/AutoRange", L"0"},
                             {L"1/Min", L"-5.000000"},  {L"1/Max", L"7.000000"}};
    const Overrides second = {{L"ViewPos", L"0"}, {L"1/MarkerStyle", L"3"}, {L"1/MarkerColor", L"0"}};
    const Overrides third = {{L"ViewPos", L"1"}, {L"Background", L"1"}, {L"1/LineColor", L"16711680"}};
    const Overrides widthOnly = {{L"1/Width", L"3.000000"}};
    const Configuration a = {{m_ids[0], &first}, {m_ids[1], &second}};
    const Configuration b = {{m_ids[1], &third}, {m_ids[2], nullptr}};
    const Configuration c = {{m_ids[3], &widthOnly}, {m_ids[0], &second}};
    const Configuration empty;
    const struct {
        const char* name;
        std::vector<const Configuration*> configurations;
        std::set<std::int32_t> sources;
        bool reset;
    } cases[] = {
        {"alternating, visibility reset", {&a, &b, &a, &b, &a}, {}, true},
        {"alternating, visibility kept", {&a, &b, &a, &b}, {}, false},
        {"an empty configuration last", {&a, &c, &b, &empty}, {}, true},
        {"an empty configuration between", {&b, &empty, &c, &a, &c}, {}, true},
        {"a list without a position last", {&a, &b, &c}, {}, false},
        {"one source", {&a, &b, &c, &a}, {1}, true},
        {"a repeated configuration", {&c, &c, &c}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignalConfigurationRun run;
        for (const Configuration* configuration : c.configurations) {
            m_oneByOne->ApplySignalConfiguration(c.sources, *configuration, true, c.reset);
            run.Add(*configuration);
        }
        m_folded->ApplySignalConfigurationRun(c.sources, run, true, c.reset);
        EXPECT_EQ(States(*m_folded), States(*m_oneByOne));
    }
}

// Each configuration moves the signals it does not list one source block
// back; after some 21,000 of them the positions of source 1's signals would
// pass the 32-bit range and turn negative, before every other signal.
TEST_F(ConfigurationRuns, ThirtyThousandConfigurationsKeepEveryPositionInRangeAndInOrder) {
    doc::Signal* first = OfSource(*m_folded, 0);
    ASSERT_NE(first, nullptr);
    std::vector<std::uint32_t> sourceOne;  // in their order
    for (doc::Signal* signal : m_folded->GetSignals())
        if (signal->GetGuiSignal()->GetSourceIndex() == 1)
            sourceOne.push_back(signal->GetDirBlockId());
    ASSERT_GE(sourceOne.size(), 2u);
    const Overrides red = {{L"ViewPos", L"0"}, {L"1/LineColor", L"255"}};
    const Overrides blue = {{L"ViewPos", L"0"}, {L"1/LineColor", L"16711680"}};
    const Configuration redFirst = {{first->GetDirBlockId(), &red}};
    const Configuration blueFirst = {{first->GetDirBlockId(), &blue}};
    SignalConfigurationRun run;
    for (int i = 0; i < 30000; ++i)
        run.Add(i % 2 == 0 ? redFirst : blueFirst);
    m_folded->ApplySignalConfigurationRun({}, run, true, false);

    std::vector<std::uint32_t> order;
    std::vector<std::int32_t> positions;
    for (doc::Signal* signal : m_folded->GetSignals()) {
        order.push_back(signal->GetDirBlockId());
        positions.push_back(signal->GetGuiSignal()->GetViewPos());
    }
    // Source 1's signals, 30,000 blocks back, come last, in their order,
    // each at a position of its own at the top of the range.
    ASSERT_GE(order.size(), sourceOne.size());
    EXPECT_EQ(std::vector<std::uint32_t>(order.end() - static_cast<std::ptrdiff_t>(sourceOne.size()), order.end()),
              sourceOne);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end()) << "no two became equal";
    EXPECT_EQ(positions.back(), kHighest);
    EXPECT_EQ(first->GetGuiSignal()->GetViewPos(), 0) << "the listed signal keeps its place";
    EXPECT_EQ(m_folded->GetSignals().front(), first);
}

TEST(DisplayPositions, PositionsBeyondTheRangeComeBackInOrderAndTheOthersStay) {
    const absl::int128 high = kHighest;
    const struct {
        const char* name;
        std::vector<absl::int128> positions;
        std::vector<std::int32_t> placed;
    } cases[] = {
        {"all within the range", {5, -1, 200000, 5, high}, {5, -1, 200000, 5, kHighest}},
        {"one beyond", {3, high + 300000}, {3, kHighest}},
        {"equal ones beyond stay equal", {high + 7, 1, high + 7}, {kHighest, 1, kHighest}},
        {"several beyond, in order",
         {high * 3, high + 1, 100, high * 2},
         {kHighest, kHighest - 2, 100, kHighest - 1}},
        {"crowding the top moves the highest within it down",
         {high - 1, high, high + 100000, 0},
         {kHighest - 2, kHighest - 1, kHighest, 0}},
        {"far beyond 64 bits", {absl::MakeInt128(1, 0), -1}, {kHighest, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc::PositionsInRange(c.positions), c.placed);
    }
}

}  // namespace

}  // namespace signal_configuration_run_test

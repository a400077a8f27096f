// What the Measure box's sections compute between the cursors: the
// frequency, the sample count with its rate and duration, the value change
// and slope, digit groups, and the cursor values read from a document whose
// current signal has samples every millisecond.
#include "toolboxes/measure/MeasureTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "tests/document/SignalTestSupport.h"

namespace measure_texts_test {
namespace {

using measure::CountCursor;

// Times in this file are whole nanoseconds, so a millisecond is a million of them and a period of
// 1 is the shortest that yields a frequency.
constexpr std::int64_t kMs = 1'000'000;

// The frequency is one second divided by the period, with three decimals: 2,000,000 ns gives
// 500.000 Hz. The unit changes at 1000 Hz, so 1,001,000 ns stays at 999.001 Hz while 1,000,000 ns
// already reads 1.000 kHz. The kHz figure carries no digit groups, and a zero period gives n/a
// instead of a division by zero.
TEST(MeasureTexts, FrequencyOfTheTimeDifference) {
    const struct {
        std::int64_t period;
        const wchar_t* text;
    } cases[] = {
        {2 * kMs, L"500.000 Hz"},     // R at 10 ms, B at 12 ms
        {1 * kMs, L"1.000 kHz"},      // 1000 Hz is already kHz
        {kMs + kMs / 1000, L"999.001 Hz"},
        {1, L"1000000.000 kHz"},      // 1 ns still counts
        {0, L"n/a"},                  // below 1 ns
    };
    for (const auto& c : cases)
        EXPECT_EQ(measure::FrequencyText(c.period), c.text) << c.period;
}

// Digits are grouped in threes from the right, so a number of up to three digits stays as it is.
// Zero is a real count, while -1 is the index of a cursor that has no sample.
TEST(MeasureTexts, NumbersCarryDigitGroups) {
    EXPECT_EQ(measure::GroupedNumberText(1234567), L"1 234 567");
    EXPECT_EQ(measure::GroupedNumberText(123), L"123");
    EXPECT_EQ(measure::GroupedNumberText(0), L"0");
    EXPECT_EQ(measure::GroupedNumberText(-1), L"n/a");  // no sample
}

// The count is the later index minus the earlier one, plus one when the later cursor lies past its
// sample: 10 to 20 gives 10, but 11 with the later cursor at 120.25 ms. The rate uses the plain
// index difference instead, so that case reads 10 / 10.25 ms = 975.6 samples/s. Equal times give a
// count of 0 and no rate.
TEST(MeasureTexts, SampleCountRateAndDuration) {
    // A signal from 100 ms with 50 samples, one every ms.
    constexpr std::int64_t start = 100 * kMs;
    const struct {
        const char* name;
        // Each cursor is its time, its sample index (-1 outside the signal) and whether it lies
        // exactly on that sample.
        CountCursor r, b;
        const wchar_t* count;
        const wchar_t* rate;
        const wchar_t* duration;
    } cases[] = {
        {"both exact on samples 10 and 20", {110 * kMs, 10, true}, {120 * kMs, 20, true}, L"10",
         L"1000.0 samples/s", L"1.0 ms/sample"},
        {"B earlier", {120 * kMs, 20, true}, {110 * kMs, 10, true}, L"10", L"1000.0 samples/s", L"1.0 ms/sample"},
        {"the later between samples 20 and 21", {110 * kMs, 10, true}, {120 * kMs + kMs / 4, 20, false}, L"11",
         L"975.6 samples/s", L"1.0 ms/sample"},
        {"only the earlier between samples", {110 * kMs + kMs / 4, 10, false}, {120 * kMs, 20, true}, L"10",
         L"1025.6 samples/s", L"1.0 ms/sample"},
        {"both before the signal", {10 * kMs, -1, false}, {20 * kMs, -1, false}, L"n/a", L"", L""},
        {"both after the signal", {200 * kMs, -1, false}, {300 * kMs, -1, false}, L"n/a", L"", L""},
        {"R before, B on sample 5", {10 * kMs, -1, false}, {105 * kMs, 5, true}, L"5", L"52.6 samples/s",
         L"19.0 ms/sample"},
        {"R on sample 45, B after the last (49)", {145 * kMs, 45, true}, {153 * kMs, -1, false}, L"5",
         L"500.0 samples/s", L"2.0 ms/sample"},
        {"equal times", {110 * kMs, 10, false}, {110 * kMs, 10, false}, L"0", L"n/a", L"n/a"},
        {"one sample apart in 1 ns", {110 * kMs, 10, true}, {110 * kMs + 1, 11, true}, L"1",
         L"1000000000.0 samples/s", L"0.0 ms/sample"},
    };
    for (const auto& c : cases) {
        // Index -1 is the same before and after the signal, so the start time and the sample count
        // of 50 settle which end applies. A cursor before the start counts from sample 0: 5
        // samples in 95 ms give 52.6 samples/s. One after the end is held at sample 49: from 45 at
        // 145 ms to 153 ms, 4 steps in 8 ms give 500.0 samples/s, though the count shows 5.
        const measure::SampleSpanTexts texts = measure::MeasureSampleSpan(c.r, c.b, start, 50);
        EXPECT_EQ(texts.count, c.count) << c.name;
        EXPECT_EQ(texts.rate, c.rate) << c.name;
        EXPECT_EQ(texts.duration, c.duration) << c.name;
    }
}

// The change is the value at the higher index minus the value at the lower, whichever cursor is R,
// and the slope divides it by the time in seconds: -1.5 over 2 ms is -750 /s. A value that is not
// a number, or a zero time difference, turns both texts into n/a.
TEST(MeasureTexts, ValueDifferenceAndSlope) {
    const struct {
        const char* name;
        std::int64_t indexR;
        double valueR;
        std::int64_t indexB;
        double valueB;
        // This is the absolute time between the cursors; their order comes from the indexes alone.
        std::int64_t difference;
        const wchar_t* text;
        const wchar_t* slope;
    } cases[] = {
        {"R 2.5, B later 4, 1 s apart", 10, 2.5, 20, 4.0, 1000 * kMs, L"1.5", L"1.5 /s"},
        {"B earlier on 2.5, R later on 4", 20, 4.0, 10, 2.5, 1000 * kMs, L"1.5", L"1.5 /s"},
        {"falling over 2 ms", 10, 4.0, 12, 2.5, 2 * kMs, L"-1.5", L"-750 /s"},
        {"same sample", 10, 2.5, 10, 2.5, 1 * kMs, L"0", L"0 /s"},
        {"R not a number", 10, NAN, 20, 4.0, 1000 * kMs, L"n/a", L"n/a"},
        {"B not a number", 10, 2.5, 20, NAN, 1000 * kMs, L"n/a", L"n/a"},
        {"below 1 ns", 10, 2.5, 20, 4.0, 0, L"n/a", L"n/a"},
    };
    for (const auto& c : cases) {
        const measure::ValueChangeTexts texts =
            measure::MeasureValueChange(c.indexR, c.valueR, c.indexB, c.valueB, c.difference);
        EXPECT_EQ(texts.difference, c.text) << c.name;
        EXPECT_EQ(texts.slope, c.slope) << c.name;
    }
}

// A document whose one signal, "Volts", has 30 samples from 100 ms, one
// every ms, with the values 0, 0.5, 1, ...
class MeasureCursorValues : public test::SignalTraceTest {
protected:
    void SetUp() override {
        SignalTraceTest::SetUp();
        std::vector<double> values;
        for (int i = 0; i < 30; ++i)
            values.push_back(i * 0.5);
        WriteAndOpen([&](test::TraceFileWriter& writer) {
            writer.AddSource(0, L"Logger");
            const std::size_t volts = writer.AddSignal(0, 0, L"Volts", test::kDoubleType, 8);
            EXPECT_EQ(writer.AppendBlock(volts, test::Stamps(100 * kMs, kMs, 30), test::DoubleSamples(values)),
                      DM::StorageResult::Ok);
        });
        signal = &Make(0, 0);
        // The signal must be visible, because GetCursorValues reports no current signal when it is
        // hidden.
        signal->SetVisible(true);
        m_document.GetSignals().push_back(signal);
        m_document.SetCurrentIndex(0);
    }
    void TearDown() override {
        m_document.GetSignals().clear();  // the fixture owns the signal
        SignalTraceTest::TearDown();
    }
    // A name starting with R gets red, any other name blue. A failed assertion leaves only this
    // helper, not the calling test.
    void Place(const wchar_t* name, std::int64_t time) {
        ASSERT_TRUE(m_document.GetFlagList().Add(
            new doc::Flag(name, time, name[0] == L'R' ? RGB(255, 0, 0) : RGB(0, 0, 255), doc::FlagKind::Flag, true,
                          L"")));
    }

    COrvalenDoc m_document;
    doc::Signal* signal = nullptr;
};

TEST_F(MeasureCursorValues, ReadsBothCursorsAgainstTheCurrentSignal) {
    EXPECT_EQ(measure::GetCursorValues(nullptr).document, nullptr);
    // With no cursors placed yet the signal is still found, and the cursor pointers stay null.
    measure::CursorValues none = measure::GetCursorValues(&m_document);
    EXPECT_EQ(none.signal, signal);
    EXPECT_EQ(none.cursorR, nullptr);
    EXPECT_FALSE(none.hasTimeDifference);
    EXPECT_FALSE(measure::IsRFirst(none));

    Place(L"R", 110 * kMs);
    // 112.5 ms is 12.5 ms into the signal, so the cursor takes the earlier sample, 12, with the
    // value 12 * 0.5 = 6.
    Place(L"B", 112 * kMs + kMs / 2);
    measure::CursorValues values = measure::GetCursorValues(&m_document);
    ASSERT_NE(values.cursorR, nullptr);
    ASSERT_NE(values.cursorB, nullptr);
    EXPECT_TRUE(values.hasTimeDifference);
    EXPECT_EQ(values.timeDifference, 2 * kMs + kMs / 2);
    EXPECT_TRUE(measure::IsRFirst(values));
    EXPECT_EQ(values.atR.index, 10);
    EXPECT_TRUE(values.atR.exact);
    EXPECT_EQ(values.atR.valueText, L"5");
    EXPECT_EQ(values.atB.index, 12);  // between samples 12 and 13
    EXPECT_FALSE(values.atB.exact);
    EXPECT_EQ(values.atB.valueText, L"6");

    // B earlier: still the absolute difference, B first.
    ASSERT_TRUE(m_document.GetFlagList().Move(values.cursorB, 105 * kMs));
    // The values are a snapshot, so they are read again after the move.
    values = measure::GetCursorValues(&m_document);
    EXPECT_EQ(values.timeDifference, 5 * kMs);
    EXPECT_FALSE(measure::IsRFirst(values));
    // Equal times put R second.
    ASSERT_TRUE(m_document.GetFlagList().Move(values.cursorB, 110 * kMs));
    EXPECT_FALSE(measure::IsRFirst(measure::GetCursorValues(&m_document)));
}

// Both cursors lie before the signal's start at 100 ms, so they have no sample and no value, and
// feeding them to the sample count gives n/a as well.
TEST_F(MeasureCursorValues, CursorsBeforeTheSignalAndAHiddenSignal) {
    Place(L"R", 10 * kMs);
    Place(L"B", 20 * kMs);
    const measure::CursorValues values = measure::GetCursorValues(&m_document);
    EXPECT_EQ(values.atR.index, -1);
    EXPECT_EQ(values.atR.valueText, L"n/a");
    EXPECT_EQ(values.atB.index, -1);
    EXPECT_EQ(measure::MeasureSampleSpan({10 * kMs, values.atR.index, values.atR.exact},
                                         {20 * kMs, values.atB.index, values.atB.exact}, signal->GetStartTime(),
                                         signal->GetSampleCount())
                  .count,
              L"n/a");

    signal->SetVisible(false);
    const measure::CursorValues hidden = measure::GetCursorValues(&m_document);
    EXPECT_EQ(hidden.signal, nullptr);
    EXPECT_TRUE(hidden.hasTimeDifference);  // the times stay
}

}  // namespace
}  // namespace measure_texts_test

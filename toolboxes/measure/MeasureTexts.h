// What the Measure box shows between the cursors "R" and "B": the values
// read from the active document once per paint, and the numbers and texts
// the sections make of them, computed here without a window.
#pragma once

#include <cstdint>
#include <string>

class COrvalenDoc;

namespace doc {
class Flag;
class Signal;
}  // namespace doc

namespace measure {

// One cursor against the current signal.
struct CursorSample {
    std::int64_t index = -1;     // the sample at the cursor's time, -1 for none
    std::wstring valueText;      // its text; "n/a" when it has none
    bool exact = false;          // the sample lies exactly at the cursor's time
};

// Built afresh for every paint from the active document; points into it.
struct CursorValues {
    COrvalenDoc* document = nullptr;
    doc::Flag* cursorR = nullptr;
    doc::Flag* cursorB = nullptr;
    doc::Signal* signal = nullptr;  // the current signal, null when hidden
    bool hasTimeDifference = false;
    std::int64_t timeDifference = 0;  // ns, |B - R|, with both cursors
    CursorSample atR;
    CursorSample atB;
};

// From a document (null: nothing at all).
CursorValues GetCursorValues(COrvalenDoc* document);

// Whether R stands on the first cursor line: a single R, or R strictly
// earlier than B (equal times put R second).
bool IsRFirst(const CursorValues& values);

// The string table's "n/a".
std::wstring NotAvailableText();

// The frequency of a period in ns: "%.3f Hz", or "%.3f kHz" from 1000 Hz
// on; "n/a" below 1 ns.
std::wstring FrequencyText(std::int64_t period);

// A sample index or count with its digit groups ("1 234 567"); -1 is "n/a".
std::wstring GroupedNumberText(std::int64_t number);

// One cursor for the sample count: its time, its sample (index -1: outside
// the signal) and whether that sample lies exactly at the time.
struct CountCursor {
    std::int64_t time = 0;
    std::int64_t index = -1;
    bool exact = false;
};

// The Samples section's count, rate and duration; empty texts are not drawn.
struct SampleSpanTexts {
    std::wstring count;
    std::wstring rate;
    std::wstring duration;
};

// A cursor outside the signal counts as its first sample before the start
// time, else as its last; both before or both after give no count.
SampleSpanTexts MeasureSampleSpan(const CountCursor& r, const CountCursor& b, std::int64_t signalStart,
                                  std::int64_t sampleCount);

// The Values section's difference (value at the higher index less the one at
// the lower index) and slope per second over the time difference in ns.
struct ValueChangeTexts {
    std::wstring difference;
    std::wstring slope;
};
ValueChangeTexts MeasureValueChange(std::int64_t indexR, double valueR, std::int64_t indexB, double valueB,
                                    std::int64_t timeDifference);

// A string of the string table, formatted with one double ("%.1f samples/s").
std::wstring FormatResource(unsigned id, double value);

}  // namespace measure

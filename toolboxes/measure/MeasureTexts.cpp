/*
 * Turns the two cursors and the current signal into plain values and then into display texts,
 * without drawing anything. GetCursorValues comes first and collects what one paint needs; the
 * other functions work on those results and keep no state between calls. A result that cannot be
 * given becomes the not available text, while a rate or duration left empty means that nothing is
 * to be drawn.
 */
#include "toolboxes/measure/MeasureTexts.h"

#include <cmath>
#include <cstdlib>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagList.h"
#include "document/Signal.h"
#include "foundation/StringTable.h"
#include "foundation/TextHelpers.h"
#include "foundation/TimeUnits.h"
#include "foundation/TraceTime.h"
#include "platform/afxwin/afxwin.h"
#include "resources/resource.h"

namespace measure {

namespace {

// Needs a signal that is not null. On failure the index is set back to -1, the mark the other
// functions test for, whatever the lookup may have written to it.
CursorSample ReadCursor(doc::Signal* signal, std::int64_t time) {
    CursorSample sample;
    std::int64_t sampleTime = 0;
    std::wstring text;
    if (signal->GetSampleAtTime(time, &sample.index, &sampleTime, &text, nullptr, nullptr))
        sample.exact = DM::StampTime(sampleTime) == time;
    else
        sample.index = -1;
    sample.valueText = text.empty() ? NotAvailableText() : text;
    return sample;
}

}  // namespace

CursorValues GetCursorValues(COrvalenDoc* document) {
    CursorValues values;
    values.document = document;
    if (document == nullptr)
        return values;
    values.cursorR = document->GetFlagList().GetCursor(doc::Cursor::Red);
    values.cursorB = document->GetFlagList().GetCursor(doc::Cursor::Blue);
    values.signal = document->GetCurrentSignal();
    // A hidden signal counts as none, so both samples keep their index of -1.
    if (values.signal != nullptr && !values.signal->IsVisible())
        values.signal = nullptr;
    if (values.signal != nullptr) {
        if (values.cursorR != nullptr)
            values.atR = ReadCursor(values.signal, values.cursorR->GetTime());
        if (values.cursorB != nullptr)
            values.atB = ReadCursor(values.signal, values.cursorB->GetTime());
    }
    // Needs no signal, so the Time section can show a difference even when there is nothing to
    // sample.
    if (values.cursorR != nullptr && values.cursorB != nullptr) {
        values.hasTimeDifference = true;
        values.timeDifference = std::llabs(values.cursorB->GetTime() - values.cursorR->GetTime());
    }
    return values;
}

bool IsRFirst(const CursorValues& values) {
    if (values.cursorR == nullptr)
        return false;
    return values.cursorB == nullptr || values.cursorR->GetTime() < values.cursorB->GetTime();
}

std::wstring NotAvailableText() { return LoadWString(IDS_MEASURE_NOT_AVAILABLE); }

std::wstring FrequencyText(std::int64_t period) {
    // Keeps a zero period, two cursors at the same time, out of the division. A period of
    // 2,000,000 ns gives "500.000 Hz", one of 250,000 ns "4.000 kHz".
    if (period < 1)
        return NotAvailableText();
    double frequency = kNsPerSecond / static_cast<double>(period);
    const wchar_t* unit = L"Hz";
    if (frequency >= 1000) {
        frequency /= 1000;
        unit = L"kHz";
    }
    CString text;
    text.Format(L"%.3f %s", frequency, unit);
    return text.GetString();
}

std::wstring GroupedNumberText(std::int64_t number) {
    if (number == -1)
        return NotAvailableText();
    CString text(std::to_wstring(number).c_str());
    GroupDigits(text);
    return text.GetString();
}

// The string must hold exactly one floating-point placeholder, as Format cannot check its
// arguments against a pattern loaded at run time.
std::wstring FormatResource(unsigned id, double value) {
    CString pattern;
    pattern.LoadString(id);
    CString text;
    text.Format(pattern, value);
    return text.GetString();
}

SampleSpanTexts MeasureSampleSpan(const CountCursor& r, const CountCursor& b, std::int64_t signalStart,
                                  std::int64_t sampleCount) {
    // -1: before the signal, 1: after it, 0: on it.
    auto place = [&](const CountCursor& cursor, std::int64_t& index) {
        // A cursor without a sample is moved to the nearest end: before the start time to index 0,
        // otherwise to sampleCount - 1.
        index = cursor.index;
        if (cursor.index != -1)
            return 0;
        if (cursor.time < signalStart) {
            index = 0;
            return -1;
        }
        index = sampleCount - 1;
        return 1;
    };
    std::int64_t indexR = 0;
    std::int64_t indexB = 0;
    const int placeR = place(r, indexR);
    const int placeB = place(b, indexB);
    SampleSpanTexts texts;
    // Off the same end there are no samples between the cursors. Only the count gets a text; rate
    // and duration stay empty.
    if (placeR != 0 && placeR == placeB) {
        texts.count = NotAvailableText();
        return texts;
    }
    const std::int64_t n = std::llabs(indexR - indexB);
    std::int64_t count = n;
    // The sample at the later cursor is left out only if it lies exactly there. From index 2 to 5,
    // n is 3: an exact later cursor counts 2, 3 and 4, an inexact one also 5, giving 4. A later
    // cursor past the end is never exact, so the last sample counts.
    if (r.time != b.time) {
        const CountCursor& later = r.time > b.time ? r : b;
        const bool laterExact = (later.index != -1) && later.exact;
        if (!laterExact)
            count = n + 1;
    }
    texts.count = GroupedNumberText(count);
    // The rate uses the steps n, not the count: 3 steps in 1,500,000 ns give 2000 per second and a
    // duration of 1000 / 2000 = 0.5 ms. Two cursors on one sample give rate 0, which must not
    // reach that division.
    const std::int64_t difference = std::llabs(b.time - r.time);
    const double rate =
        difference < 1 ? 0.0 : static_cast<double>(n) * kNsPerSecond / static_cast<double>(difference);
    if (difference < 1 || !(rate > 0)) {
        texts.rate = texts.duration = NotAvailableText();
        return texts;
    }
    texts.rate = FormatResource(IDS_MEASURE_RATE_FORMAT, rate);
    texts.duration = FormatResource(IDS_MEASURE_DURATION_FORMAT, 1000.0 / rate);
    return texts;
}

ValueChangeTexts MeasureValueChange(std::int64_t indexR, double valueR, std::int64_t indexB, double valueB,
                                    std::int64_t timeDifference) {
    ValueChangeTexts texts;
    // Covers a missing number from either cursor as well as a zero time, by which the slope would
    // be divided.
    if (timeDifference < 1 || std::isnan(valueR) || std::isnan(valueB)) {
        texts.difference = texts.slope = NotAvailableText();
        return texts;
    }
    // Taken in the direction of rising index, whichever cursor comes first. With R at index 8 and
    // value 5, and B at index 3 and value 2, it is 3; over 500,000,000 ns the slope is 6 per
    // second.
    const double difference = indexR > indexB ? valueR - valueB : valueB - valueR;
    CString text;
    text.Format(L"%g", difference);
    texts.difference = text.GetString();
    const double slope = difference * kNsPerSecond / static_cast<double>(timeDifference);
    texts.slope = FormatResource(IDS_MEASURE_SLOPE_FORMAT, slope);
    return texts;
}

}  // namespace measure

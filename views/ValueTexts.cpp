/*
 * Collects sample texts from both ends of a numeric signal as a measure for column widths.
 */
#include "views/ValueTexts.h"

#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "document/Signal.h"

namespace vis {

bool ShowsNumbers(const doc::Signal& signal) {
    CSignalTypePlugin* plugin = signal.GetGuiSignal()->GetCurrentPlugin();
    return plugin != nullptr && plugin->IsNumeric();
}

std::vector<std::wstring> RepresentativeValueTexts(const doc::Signal& signal) {
    std::vector<std::wstring> texts;
    if (signal.GetSampleCount() <= 0 || !ShowsNumbers(signal))
        return texts;
    // If the last value sample is index 0, its text is added twice. A sample that cannot be read,
    // or has no text, adds nothing.
    for (const std::int64_t index : {std::int64_t{0}, signal.GetLastValueSample()}) {
        std::wstring text;
        if (signal.GetSampleAtIndex(index, nullptr, &text, nullptr, nullptr) && !text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace vis

// A document's signal selection as a string, one character per signal in
// list order: 's' selected, '.' not, 'h' hidden.
#pragma once

#include <string>
#include <vector>

#include "document/Signal.h"

namespace views_test {

inline std::string SelectionPattern(const std::vector<doc::Signal*>& signals) {
    std::string pattern;
    for (doc::Signal* signal : signals)
        pattern += !signal->IsVisible() ? 'h' : signal->IsSelected() ? 's' : '.';
    return pattern;
}

// Sets the first pattern.size() signals as the pattern says.
inline void ApplySelectionPattern(const std::vector<doc::Signal*>& signals, const std::string& pattern) {
    for (std::size_t i = 0; i < pattern.size() && i < signals.size(); ++i) {
        signals[i]->SetVisible(pattern[i] != 'h');
        signals[i]->SetSelected(pattern[i] == 's');
    }
}

}  // namespace views_test

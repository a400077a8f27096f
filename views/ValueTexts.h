// The value texts a column is made wide enough for before the user has
// chosen its width: what a signal's samples look like at both ends of its
// data. The graph's sample bar and the table's signal columns share them.
#pragma once

#include <string>
#include <vector>

namespace doc {
class Signal;
}

namespace vis {

// Whether the signal's data type shows its samples as numbers; the texts of
// the others (strings, bytes, events) have any length and are shortened to
// the columns the numbers need.
bool ShowsNumbers(const doc::Signal& signal);

// The texts of the signal's first sample and of its last sample that holds a
// value; none for a signal without samples or one that shows no numbers.
std::vector<std::wstring> RepresentativeValueTexts(const doc::Signal& signal);

}  // namespace vis

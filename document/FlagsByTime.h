// FlagsByTime orders flags by their time; containers that keep equal keys in
// insertion order (std::multiset) keep flags of equal time as they came.
#pragma once

namespace doc {

class Flag;

struct FlagsByTime {
    bool operator()(const Flag* a, const Flag* b) const;
};

}  // namespace doc

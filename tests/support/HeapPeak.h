// HeapPeak measures how far the heap grows while it lives: the most bytes
// allocated at any moment, over all threads, above what was allocated when
// it started. It counts through the sanitizer allocator's hooks, so it needs
// a sanitizer build (as the tests are built); elsewhere Available() is false.
#pragma once

#include <cstddef>

namespace test {

class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    static bool Available();
    // Bytes above the start, the highest so far.
    std::size_t PeakBytes() const;
};

}  // namespace test

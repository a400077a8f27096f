// CGuiSignal's searches for the nearest value change or edge around a time,
// with which the graph snaps cursors and flags to the signal.
#include <cmath>
#include <limits>

#include "datatypes/CSignalTypePlugin.h"
#include "document/CGuiSignal.h"
#include "storage/trace/Signal.h"

namespace {

constexpr std::int32_t kTypeBool = 0;
// The value-change search looks at the clock only this often (samples).
constexpr std::int64_t kDeadlineStride = 10000;
constexpr std::int64_t kNoHit = -1;

bool Passed(ULONGLONG deadline) { return GetTickCount64() >= deadline; }

bool Unlimited(std::int64_t distance) { return distance >= CGuiSignal::kUnlimitedDistance; }

// a + b and a - b kept within the 64 bits.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return result;
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return result;
}

// Whether hit lies within distance of time (always with the unlimited one).
bool Within(std::int64_t hit, std::int64_t time, std::int64_t distance) {
    if (Unlimited(distance))
        return true;
    return hit >= SaturatingSub(time, distance) && hit <= SaturatingAdd(time, distance);
}

// One sample as the value-change search reads it: display value and time
// without the gap flag.
struct Point {
    double value = std::numeric_limits<double>::quiet_NaN();
    std::int64_t time = 0;
};

}  // namespace

// --- The value-change search

bool CGuiSignal::FindNextValueChange(std::int64_t& time, std::int64_t distance, ULONGLONG deadline) {
    if (GetTypeId() == kTypeBool)
        return FindNextEdge(time, distance, kSearchBackward | kSearchForward, deadline);
    std::int64_t k = -1;
    std::int64_t stamp = 0;
    if (!GetSampleAtTime(time, &k, &stamp, nullptr, nullptr, nullptr) || DM::IsGapStamp(stamp) ||
        m_currentPlugin == nullptr)
        return false;
    // The samples are read through the block that holds them, one block at a
    // time; a failed read leaves the point NaN at time 0.
    SampleWalker walker(*this);
    const auto read = [&walker](std::int64_t index, Point& point) {
        if (walker.Read(index, point.time, point.value))
            return true;
        point = Point();
        return false;
    };
    Point a;
    Point b;
    read(k, a);
    // After the last sample the right neighbour stands at the end time, so
    // that a limited backward search still starts.
    if (!read(k + 1, b))
        b.time = GetEndTime();
    const Point atTime = a;
    const Point after = b;

    // Forward: is sample f (b) an event between its neighbours?
    std::int64_t hit = kNoHit;
    for (std::int64_t f = k + 1;
         (Unlimited(distance) || a.time < SaturatingAdd(time, distance)) &&
         (f % kDeadlineStride != 0 || !Passed(deadline));
         ++f) {
        Point c;
        if (!read(f + 1, c) || std::isnan(b.value))
            break;
        std::int64_t event = 0;
        if (m_currentPlugin->GetEventTime(a.value, a.time, b.value, b.time, c.value, c.time, &event)) {
            hit = event;
            break;
        }
        a = b;
        b = c;
    }

    // Backward: is sample m (middle) an event between its neighbours?
    Point right = after;
    Point middle = atTime;
    for (std::int64_t m = k;; --m) {
        if (!Unlimited(distance) && SaturatingSub(time, distance) >= right.time)
            break;
        if (m % kDeadlineStride == 0 && Passed(deadline))
            break;
        Point left;
        if (!read(m - 1, left) || std::isnan(middle.value))
            break;
        std::int64_t event = 0;
        if (!m_currentPlugin->GetEventTime(left.value, left.time, middle.value, middle.time, right.value,
                                           right.time, &event)) {
            right = middle;
            middle = left;
            continue;
        }
        if (event != kNoHit && !(hit != kNoHit && time - event >= hit - time))
            hit = event;
        break;
    }

    if (hit == kNoHit || !Within(hit, time, distance))
        return false;
    time = hit;
    return true;
}

// --- The edge search

// One locked block of the signal, released when it goes out of scope; the
// times handed out are display times.
class CGuiSignal::SampleLock {
public:
    SampleLock(CGuiSignal& signal, std::int64_t time) : m_signal(signal) { Lock(time); }
    ~SampleLock() { Release(); }
    SampleLock(const SampleLock&) = delete;
    SampleLock& operator=(const SampleLock&) = delete;

    // Moves to the block that holds time; 0 samples when there is none.
    void MoveTo(std::int64_t time) {
        Release();
        Lock(time);
    }
    void Release() {
        if (count > 0)
            m_signal.UnlockSamples();
        count = 0;
    }

    std::int64_t Time(std::uint32_t i) const { return DM::StampTime(times[i]); }
    bool IsGap(std::uint32_t i) const { return DM::IsGapStamp(times[i]); }
    // The first raw byte of sample i, -1 when it does not decode.
    int Byte(std::uint32_t i) const {
        const RawSample raw = m_signal.GetRawSample(static_cast<int>(i));
        return raw.data != nullptr && raw.size > 0 ? *static_cast<const std::uint8_t*>(raw.data) : -1;
    }
    // The sample i with Time(i) <= time < Time(i + 1), or -1.
    std::int64_t IndexAt(std::int64_t time) const {
        if (count == 0 || time < Time(0) || time >= Time(count))
            return -1;
        std::uint32_t lo = 0;
        std::uint32_t hi = count;  // Time(lo) <= time < Time(hi)
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            (time < Time(mid) ? hi : lo) = mid;
        }
        return lo;
    }

    std::uint32_t count = 0;
    std::int64_t firstIndex = -1;
    const std::int64_t* times = nullptr;

private:
    void Lock(std::int64_t time) {
        std::int64_t end = 0;
        const void* data = nullptr;
        count = m_signal.LockSamples(time, end, data, times, firstIndex);
    }

    CGuiSignal& m_signal;
};

bool CGuiSignal::FindNextEdge(std::int64_t& time, std::int64_t distance, int mode, ULONGLONG deadline) {
    if (GetTypeId() != kTypeBool)
        return false;
    SampleLock lock(*this, time);
    std::int64_t at = lock.IndexAt(time);
    // The last sample's stamp is also the last block's end.
    if (at < 0 && lock.count > 0 && time == lock.Time(lock.count) &&
        lock.firstIndex + lock.count == GetSampleCount())
        at = lock.count - 1;
    if (at < 0 || lock.IsGap(static_cast<std::uint32_t>(at)))
        return false;
    const auto i = static_cast<std::uint32_t>(at);
    const std::int64_t startIndex = lock.firstIndex;
    const int g = lock.Byte(i);

    std::int64_t forward = kNoHit;
    if ((mode & kSearchForward) != 0) {
        std::uint32_t j = i + 1;
        for (;;) {
            if (j >= lock.count) {
                if (Passed(deadline))
                    return false;
                const std::int64_t first = lock.firstIndex;
                lock.MoveTo(lock.Time(lock.count));
                // The last block's end is its own last stamp: no block follows.
                if (lock.count == 0 || lock.firstIndex <= first)
                    break;
                j = 0;
            }
            if (lock.IsGap(j))
                break;
            if (lock.Byte(j) != g) {
                forward = lock.Time(j);
                break;
            }
            ++j;
        }
    }

    std::int64_t result = forward;
    if ((mode & kSearchBackward) != 0) {
        if (lock.count == 0 || lock.firstIndex != startIndex)
            lock.MoveTo(time);
        if (lock.count == 0 || lock.firstIndex != startIndex)
            return false;
        std::int64_t j = static_cast<std::int64_t>(i) - 1;
        std::int64_t backward = kNoHit;
        for (;;) {
            if (j < 0) {
                if (Passed(deadline))
                    return false;
                const std::int64_t start = lock.Time(0);
                const std::int64_t first = lock.firstIndex;
                lock.MoveTo(start - 1);
                if (lock.count == 0 || lock.firstIndex >= first || lock.Time(0) >= start)
                    break;
                j = static_cast<std::int64_t>(lock.count) - 1;
            }
            const auto s = static_cast<std::uint32_t>(j);
            if (lock.IsGap(s))
                break;
            if (lock.Byte(s) != g) {
                // The start of the run of equal values that holds the time.
                backward = lock.Time(s + 1);
                break;
            }
            --j;
        }
        if (backward != kNoHit && (forward == kNoHit || time - backward < forward - time))
            result = backward;
    }
    lock.Release();
    if (result == kNoHit || !Within(result, time, distance))
        return false;
    time = result;
    return true;
}

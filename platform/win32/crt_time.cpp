/*
 * Puts a range check around the C library's time conversions: before the split into calendar
 * fields, and after mktime has joined them again.
 */
#include "platform/win32/crt_time.h"

#include <cerrno>

namespace {

bool InWindowsRange(__time64_t time) { return time >= 0 && time <= _MAX__TIME64_T; }

errno_t Refuse(std::tm* result) {
    if (result) {
        result->tm_sec = result->tm_min = result->tm_hour = -1;
        result->tm_mday = result->tm_mon = result->tm_year = -1;
        result->tm_wday = result->tm_yday = result->tm_isdst = -1;
    }
    errno = EINVAL;
    return EINVAL;
}

}  // namespace

errno_t _localtime64_s(std::tm* result, const __time64_t* time) {
    // The null tests come first, as the range check reads *time.
    if (!result || !time || !InWindowsRange(*time))
        return Refuse(result);
    const std::time_t t = static_cast<std::time_t>(*time);
    // localtime_r need not look at TZ again; mktime does, and both must agree.
    tzset();
    return localtime_r(&t, result) ? 0 : Refuse(result);
}

errno_t _gmtime64_s(std::tm* result, const __time64_t* time) {
    if (!result || !time || !InWindowsRange(*time))
        return Refuse(result);
    const std::time_t t = static_cast<std::time_t>(*time);
    return gmtime_r(&t, result) ? 0 : Refuse(result);
}

__time64_t _mktime64(std::tm* fields) {
    if (!fields)
        return -1;
    const std::time_t t = std::mktime(fields);
    // mktime returns -1 both on failure and for the second before 1970; both are refused here, so
    // they need no telling apart. The fields may already be normalised by then.
    if (t == static_cast<std::time_t>(-1) || !InWindowsRange(t))
        return -1;
    return t;
}

/*
 * Runs a C runtime conversion into a temporary tm and copies it to the caller only on success, so
 * a failed conversion leaves *fields unchanged.
 */
#include "platform/mfc/time.h"

namespace {

using Conversion = errno_t (*)(std::tm*, const __time64_t*);

std::tm* Convert(Conversion convert, __time64_t time, std::tm* fields) {
    std::tm converted{};
    if (!fields || convert(&converted, &time) != 0)
        return nullptr;
    *fields = converted;
    return fields;
}

}  // namespace

std::tm* CTime::GetLocalTm(std::tm* fields) const { return Convert(&_localtime64_s, m_time, fields); }

std::tm* CTime::GetGmtTm(std::tm* fields) const { return Convert(&_gmtime64_s, m_time, fields); }

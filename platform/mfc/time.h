// CTime: the class library's absolute time, a 64-bit C runtime time value
// (seconds since 1970-01-01 00:00:00 UTC). Its calendar conversions are the
// runtime's (platform/win32/crt_time.h), with the Windows range: 1970 to the
// end of the year 3000.
#pragma once

#include <ctime>

#include "platform/win32/crt_time.h"

class CTime {
public:
    CTime() noexcept = default;
    CTime(__time64_t time) noexcept : m_time(time) {}

    __time64_t GetTime() const noexcept { return m_time; }

    // Fills *fields with the local (UTC) calendar fields and returns fields;
    // null when fields is null or the runtime cannot convert the time.
    std::tm* GetLocalTm(std::tm* fields) const;
    std::tm* GetGmtTm(std::tm* fields) const;

private:
    __time64_t m_time = 0;
};

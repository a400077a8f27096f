// Scoped settings of the C library that time and number texts depend on: the
// time zone (TZ) and the locale's time, character and number conventions.
// Each restores what it changed when it goes out of scope.
#pragma once

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

// Sets TZ for the life of the object. Available() is false when the zone's
// data is not installed (tests then skip).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        m_available = zone[0] == '\0' || zone[0] == ':' || std::string(zone) == "UTC" ||
                      std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    bool Available() const { return m_available; }

private:
    std::optional<std::string> m_saved;
    bool m_available = false;
};

// Sets LC_TIME and LC_CTYPE for the life of the object. Available() is false
// when the locale is not installed (tests then skip).
class ScopedTimeLocale {
public:
    explicit ScopedTimeLocale(const char* name)
        : m_savedTime(std::setlocale(LC_TIME, nullptr)), m_savedType(std::setlocale(LC_CTYPE, nullptr)) {
        m_available = std::setlocale(LC_TIME, name) != nullptr && std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedTimeLocale() {
        std::setlocale(LC_TIME, m_savedTime.c_str());
        std::setlocale(LC_CTYPE, m_savedType.c_str());
    }
    ScopedTimeLocale(const ScopedTimeLocale&) = delete;
    ScopedTimeLocale& operator=(const ScopedTimeLocale&) = delete;

    bool Available() const { return m_available; }

private:
    std::string m_savedTime;
    std::string m_savedType;
    bool m_available = false;
};

// Sets LC_NUMERIC (the decimal separator) for the life of the object.
// Available() is false when the locale is not installed.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const char* name) : m_saved(std::setlocale(LC_NUMERIC, nullptr)) {
        m_available = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

    bool Available() const { return m_available; }

private:
    std::string m_saved;
    bool m_available = false;
};

// Collects what the process writes to standard error (the debugger output of
// the log) while it lives; Text() ends the capture and returns it. The lines
// the layer's writer took before either are written first.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/win32/standard_error.h"

class CapturedStandardError {
public:
    CapturedStandardError() : m_file(std::tmpfile()), m_saved(::dup(STDERR_FILENO)) {
        platform::FlushStandardError(kFlushLimit);
        std::fflush(stderr);
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStandardError() {
        Restore();
        std::fclose(m_file);
    }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    std::string Text() {
        Restore();
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    void Restore() {
        if (m_saved < 0)
            return;
        platform::FlushStandardError(kFlushLimit);
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    static constexpr std::chrono::seconds kFlushLimit{10};
    std::FILE* m_file;
    int m_saved;
};

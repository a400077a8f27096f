/*
 * Hands log lines to an installed writer, or with a newline added to the debugger output; the
 * atomic pointer lets the writer change while threads log.
 */
#include "platform/win32/program_log.h"

#include "platform/win32/debugoutput.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<ProgramLogWriter> g_writer{nullptr};

}  // namespace

void SetProgramLogWriter(ProgramLogWriter writer) { g_writer.store(writer); }

void WriteProgramLog(const std::wstring& text) {
    if (ProgramLogWriter writer = g_writer.load()) {
        writer(text);
        return;
    }
    OutputDebugStringW((text + L"\n").c_str());
}

}  // namespace platform

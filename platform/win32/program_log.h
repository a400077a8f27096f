// Lines the layer itself has for the program's log: a place it could not use
// and what it did instead. The program installs the writer of its log when it
// starts; until then, and in programs without a log, a line goes to the
// debugger output.
#pragma once

#include <string>

namespace platform {

using ProgramLogWriter = void (*)(const std::wstring& text);

// Installs the writer (null: the debugger output again).
void SetProgramLogWriter(ProgramLogWriter writer);

// Hands one line to the writer; callable from any thread.
void WriteProgramLog(const std::wstring& text);

}  // namespace platform

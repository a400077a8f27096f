// Crashes: the unhandled-exception filter and the crash report that
// MiniDumpWriteDump writes (dbghelp.dll).
//
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) is the unhandled
// exception here. Its handler does only async-signal-safe work: it writes the
// signal, the faulting address and the back trace into an anonymous file made
// when the filter was installed, then starts the program afresh with the same
// arguments and waits for it, and lets the signal end the process. The fresh
// process runs as usual up to its own SetUnhandledExceptionFilter, which runs
// the filter there with the crashed process's exception and ends the process:
// so the filter may write files and show messages, in a process that is whole.
// MiniDumpWriteDump in that process writes the crashed process's report.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;     // SIGSEGV
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u; // SIGBUS
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;   // SIGFPE
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;  // SIGILL
constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015u;           // SIGABRT

constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[15];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

struct CONTEXT;  // no register state is handed over

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    CONTEXT* ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* exceptionInfo);

// Installs the filter for the whole process and returns the previous one. In a
// process started afresh by a crash, runs the filter with the crash's
// exception instead and ends the process.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// dbghelp.dll
enum MINIDUMP_TYPE { MiniDumpNormal = 0x00000000 };

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId;
    PEXCEPTION_POINTERS ExceptionPointers;
    BOOL ClientPointers;
};
using PMINIDUMP_EXCEPTION_INFORMATION = MINIDUMP_EXCEPTION_INFORMATION*;
struct MINIDUMP_USER_STREAM_INFORMATION;
struct MINIDUMP_CALLBACK_INFORMATION;

// Writes the crash report into the file: in a process started afresh by a
// crash, the crashed process's report (signal, address, back trace); in any
// other process, its own process id and back trace. Offered by "dbghelp.dll"
// to GetProcAddress as well.
BOOL MiniDumpWriteDump(HANDLE hProcess, DWORD processId, HANDLE hFile, MINIDUMP_TYPE dumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                       MINIDUMP_USER_STREAM_INFORMATION* userStreamParam,
                       MINIDUMP_CALLBACK_INFORMATION* callbackParam);

// The program's diagnostic log. LogMessage is its one writer, callable from
// any thread: a line of an enabled category goes to the debugger output and is
// appended to the log file in the temporary folder.
//
// The log file is named after the application's name (blanks as '_', points
// removed, ".log"), written in UTF-8 with a byte-order mark and CR LF line ends
// (an existing log keeps the encoding of its mark; one in an encoding that
// cannot be written starts anew), and opened and closed for every line, so
// others may read, copy or delete it between lines. Without a temporary folder
// lines reach the debugger only. Each line: the local date and time with nine
// sub-second digits, ",  ", the thread id as eight hexadecimal digits, ">  ",
// the text. A text is always one line: its control characters are written as
// escapes (LogLineText), so that no text, whoever made it, can start a line
// of its own or pass for another entry.
#pragma once

#include <string>
#include <string_view>

#include "platform/mfc/afx.h"

// A bit index into the mask of enabled categories. Only general lines are
// written until LoadLogSettings enables more.
enum LogCategory : int {
    CAT_GENERAL = 0,  // always enabled
    CAT_DEVELOPER = 1,
    CAT_PROFILER = 3,
    CAT_INIT = 4,
    CAT_TIME = 5,
    CAT_SHAREDVARIABLES = 7,
    CAT_IMPORT = 8,
    CAT_EXPORT = 9,
    CAT_OPCDEVICE = 10,
    CAT_VIDEO = 11,
    CAT_S7CPDEVICE = 12,
    CAT_S7TIADEVICE = 13,
};

// Enables the categories whose integer value in the profile's section
// "Settings" is not 0: "LogProfilerEvents", "LogInitEvents", "LogTimeEvents",
// "LogSharedVariables", "LogImportEvents", "LogExportEvents",
// "LogOpcDeviceEvents", "LogVideoEvents", "LogS7CPDeviceEvents",
// "LogS7TiaDeviceEvents", and the developer category by "LogDeveloperEvents",
// which announces itself with a line. Categories are only ever enabled, never
// disabled. Call it once at start-up, right after the registry key is set and
// before other threads run.
void LoadLogSettings(CRegistryProfile& profile);

// Writes one line when the category is enabled (its index is taken modulo
// 32). The format is the class library's (CString::Format): pass CStrings as
// GetString(). Never fails toward the caller: a line the log file cannot take
// (locked, no space) is lost for the file only.
void LogMessage(LogCategory category, LPCWSTR format, ...);

// text as one line of the log: every control character but the tab (C0,
// DEL, C1, and the line and paragraph separators U+2028 and U+2029) becomes
// a visible escape: "\r", "\n", "\0", else "\xHH" or "\uHHHH"; a byte of a
// file name that is not UTF-8 (see NativeToWide) is "\xHH" too. LogMessage
// does this to every line it writes; a caller does it first to a text from
// outside that may hold a NUL, which would end a format argument early.
std::wstring LogLineText(std::wstring_view text);

// The log file that lines go to now, found as a line finds it (opened, made
// when missing, moved to the user's own folder when the temporary folder's
// cannot be opened); empty when none opens, and lines reach the debugger
// only.
CString LogFilePath();

// For tests that run one after another in one process: forgets the log
// file's path and the enabled categories, as a new process starts.
void ResetLogForTests();

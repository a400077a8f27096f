#include "foundation/Log.h"

#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/PathHelpers.h"
#include "foundation/StdioFileEx.h"
#include "foundation/TimeStamp.h"
#include "platform/mfc/singlelock.h"
#include "platform/win32/program_log.h"
#include "platform/win32/utf8.h"

namespace {

constexpr LPCWSTR kSection = L"Settings";

struct CategorySwitch {
    LogCategory category;
    LPCWSTR entry;
};

// In the order they are read.
constexpr CategorySwitch kSwitches[] = {
    {CAT_PROFILER, L"LogProfilerEvents"},
    {CAT_INIT, L"LogInitEvents"},
    {CAT_TIME, L"LogTimeEvents"},
    {CAT_SHAREDVARIABLES, L"LogSharedVariables"},
    {CAT_IMPORT, L"LogImportEvents"},
    {CAT_EXPORT, L"LogExportEvents"},
    {CAT_OPCDEVICE, L"LogOpcDeviceEvents"},
    {CAT_VIDEO, L"LogVideoEvents"},
    {CAT_S7CPDEVICE, L"LogS7CPDeviceEvents"},
    {CAT_S7TIADEVICE, L"LogS7TiaDeviceEvents"},
};
constexpr LPCWSTR kDeveloperSwitch = L"LogDeveloperEvents";

// Written at start-up before other threads exist, read without a lock after.
std::atomic<DWORD> g_enabled{1u << CAT_GENERAL};

constexpr bool kFileOutput = true;
constexpr bool kDebuggerOutput = true;

DWORD Bit(LogCategory category) { return 1u << (static_cast<unsigned>(category) % 32); }

// The log file's path and the lock that serialises all file output. Never
// destroyed: lines may still come while the program's statics are torn down.
struct LogFile {
    CCriticalSection lock;
    CString path;  // built by the first line, then kept; guarded by lock
};

LogFile& TheLogFile() {
    static LogFile* file = new LogFile;
    return *file;
}

// The folder (ending in '/', of any length), then the application's name with
// blanks as '_' and without points, then ".log". Empty without a folder: the
// log never goes to the current folder.
CString LogPathIn(const CString& folder) {
    if (folder.IsEmpty())
        return CString();
    CString title(AfxGetAppName());
    title.Replace(L' ', L'_');
    title.Remove(L'.');
    return folder + title + L".log";
}

// Opens the log for appending; null with the open's error when it cannot be
// opened. An existing log keeps the encoding of its mark (hence the read
// access, which lets the mark be read); one in an encoding that cannot be
// written starts anew. Whatever folder it is in, the log is a file of the
// program's own: only the user's, never reached through a link.
std::unique_ptr<CStdioFileEx> OpenForAppending(const CString& path, CFileException& error) {
    constexpr UINT kShared = CFile::shareDenyWrite | CFile::typeText;
    auto file = std::make_unique<CStdioFileEx>();
    if (!file->OpenOwnFile(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | kShared, &error))
        return nullptr;
    if (CStdioFileEx::IsSupportedEncoding(file->GetEncoding()))
        return file;
    file->Close();
    file = std::make_unique<CStdioFileEx>();
    if (!file->OpenOwnFile(path, CFile::modeCreate | CFile::modeWrite | kShared, &error))
        return nullptr;
    return file;
}

// A log that cannot be opened but for another program's hold on it is no
// log of the user's: the name or its folder may be another user's file,
// link, FIFO or folder. The lines then go to the log in the user's own
// folder for the rest of the run, the first of them saying so. False when
// the log that failed is there already.
bool MoveToOwnFolder(LogFile& log, const CString& failed, const CFileException& error, CString& note) {
    if (error.m_lOsError == ERROR_SHARING_VIOLATION)
        return false;
    // Finding the folder may write a line of its own (one made for the
    // session), which moves the log there before this line.
    const CString own = LogPathIn(GetPrivateTempFolder());
    if (own.IsEmpty() || own == failed)
        return false;
    if (log.path == failed) {
        note = CString(L"The log ") + failed + L" cannot be written; its lines go to " + own;
        log.path = own;
    }
    return true;
}

// The log, under its lock, opened for appending where the last line went,
// else in the temporary folder, else in the user's own folder: null when
// none opens. The first line that finds the log moved tells why (note).
std::unique_ptr<CStdioFileEx> OpenLog(LogFile& log, CString& note) {
    if (log.path.IsEmpty())
        log.path = LogPathIn(GetTempFolder());
    if (log.path.IsEmpty())
        return nullptr;
    CFileException error;
    const CString failed = log.path;
    std::unique_ptr<CStdioFileEx> file = OpenForAppending(failed, error);
    if (!file && MoveToOwnFolder(log, failed, error, note))
        file = OpenForAppending(log.path, error);
    return file;
}

// Writes the lines, each after its lead (time stamp and thread), to the
// log under its lock; none is no line, only the log found. False when no
// log could be opened.
bool AppendToFile(const CString& lead, std::initializer_list<CString> lines) {
    LogFile& log = TheLogFile();
    CSingleLock hold(&log.lock, TRUE);
    std::unique_ptr<CStdioFileEx> file;
    try {
        CString note;
        file = OpenLog(log, note);
        if (!file)
            return false;
        file->SeekToEnd();
        if (!note.IsEmpty())
            file->WriteString(lead + LogLineText(note.GetString()).c_str() + L"\n");
        for (const CString& text : lines)
            file->WriteString(lead + text + L"\n");
        file->Close();
        return true;
    } catch (CException* e) {
        if (file)
            file->Abort();
        e->Delete();
        return false;
    }
}

// What LogLineText writes as an escape: the control characters but the tab,
// and the two separators that end a line for Unicode-aware readers.
bool IsEscaped(wchar_t c) {
    return (c < 0x20 && c != L'\t') || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// A line break at the end of a caller's own format (the habit of debugger
// output) ends the entry, which is one line anyway: it is no text to escape.
CString FormatWithoutLineEnd(LPCWSTR format, va_list args) {
    CString formatted;
    if (format == nullptr) {
        formatted.FormatV(format, args);  // refused by the formatter, as any bad format
        return formatted;
    }
    std::wstring_view own(format);
    while (!own.empty() && (own.back() == L'\n' || own.back() == L'\r'))
        own.remove_suffix(1);
    formatted.FormatV(std::wstring(own).c_str(), args);
    return formatted;
}

// The calling thread as the log names it: its id in eight hexadecimal digits.
CString ThreadText() {
    CString thread;
    thread.Format(L"%08X", GetCurrentThreadId());
    return thread;
}

// What goes before each line's text: the local time and the thread.
CString LineLead(const CString& thread) {
    return CTimeStamp::Now().Format(L"%x %X.%ms%\u00B5s%ns,  ", 0, true, false) + thread + L">  ";
}

void WriteLine(LPCWSTR format, va_list args) {
    const CString formatted = FormatWithoutLineEnd(format, args);
    const CString text(LogLineText({formatted.GetString(), static_cast<std::size_t>(formatted.GetLength())}).c_str());
    const CString thread = ThreadText();

    if (kDebuggerOutput) {
        CString debug;
        debug.Format(L"\t%s> %s\n", thread.GetString(), text.GetString());
        OutputDebugStringW(debug);
    }
    if (kFileOutput)
        AppendToFile(LineLead(thread), {text});
}

// The platform layer's own lines are general ones.
void WriteLayerLine(const std::wstring& text) { LogMessage(CAT_GENERAL, L"%s", text.c_str()); }

const bool g_layerLinesLogged = [] {
    platform::SetProgramLogWriter(&WriteLayerLine);
    return true;
}();

}  // namespace

void LoadLogSettings(CRegistryProfile& profile) {
    DWORD enabled = g_enabled.load();
    for (const CategorySwitch& s : kSwitches)
        if (profile.GetProfileInt(kSection, s.entry, 0) != 0)
            enabled |= Bit(s.category);
    const bool developer = profile.GetProfileInt(kSection, kDeveloperSwitch, 0) != 0;
    if (developer)
        enabled |= Bit(CAT_DEVELOPER);
    g_enabled.store(enabled);
    if (developer)
        LogMessage(CAT_DEVELOPER, L"Developer logging is enabled");
}

void LogMessage(LogCategory category, LPCWSTR format, ...) {
    if (!(kFileOutput || kDebuggerOutput) || !(g_enabled.load(std::memory_order_relaxed) & Bit(category)))
        return;
    va_list args;
    va_start(args, format);
    try {
        WriteLine(format, args);
    } catch (CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    va_end(args);
}

std::wstring LogLineText(std::wstring_view text) {
    std::wstring line;
    line.reserve(text.size());
    for (const wchar_t c : text) {
        if (platform::IsKeptByte(c)) {
            line += platform::ShowKeptBytes({&c, 1});  // a byte of a file name that is not UTF-8
        } else if (!IsEscaped(c)) {
            line += c;
        } else if (c == L'\r') {
            line += L"\\r";
        } else if (c == L'\n') {
            line += L"\\n";
        } else if (c == L'\0') {
            line += L"\\0";
        } else {
            wchar_t escape[8] = {};
            if (c < 0x100)
                std::swprintf(escape, 8, L"\\x%02X", static_cast<unsigned>(c));
            else
                std::swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(c));
            line += escape;
        }
    }
    return line;
}

CString LogFilePath() {
    if (!AppendToFile(LineLead(ThreadText()), {}))
        return CString();
    LogFile& log = TheLogFile();
    CSingleLock hold(&log.lock, TRUE);
    return log.path;
}

void ResetLogForTests() {
    LogFile& log = TheLogFile();
    CSingleLock hold(&log.lock, TRUE);
    log.path.Empty();
    g_enabled.store(1u << CAT_GENERAL);
}

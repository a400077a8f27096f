// The end of the desktop session. A desktop sends its programs SIGTERM at
// logout (a terminal SIGHUP when it closes, SIGINT on Ctrl+C): here each of
// them is what the end of the session is on Windows. Every top-level window
// hears WM_ENDSESSION (TRUE, ENDSESSION_LOGOFF) on its own thread, without a
// WM_QUERYENDSESSION before it: nobody is asked, for the person may have left.
// While the session ends no message box or modal dialog is shown (each takes
// its default answer, and a line on standard error says what it was), and
// then the process ends with exit code 0 without destroying its windows, as
// Windows ends it; the sockets through which other programs reach its windows
// go with it. A window whose thread has not answered within a few seconds
// (it may be in a call that does not return) is not waited for; what it had
// not saved is named then. Where standard error goes (closed, a pipe nobody
// reads or whose reader has gone, a stopped terminal) never holds the end
// up: its lines take the layer's writer (platform/win32/standard_error.h).
#pragma once

#include "platform/user/handles.h"
#include "platform/win32/build_slowdown.h"

#include <chrono>
#include <string>

constexpr LPARAM ENDSESSION_CLOSEAPP = 0x00000001;
constexpr LPARAM ENDSESSION_CRITICAL = 0x40000000;
constexpr LPARAM ENDSESSION_LOGOFF = static_cast<LPARAM>(0x80000000u);

namespace platform {

// How long the windows may take to save and close before the process ends
// without them: a desktop waits a few seconds for its programs at logout
// before it kills them; saves take milliseconds, and a report import stops
// within moments.
constexpr std::chrono::seconds kSessionEndDeadline{4 * kBuildSlowdown};

// Starts watching for the three signals (their earlier handlers are
// replaced) and ignores SIGPIPE, so that a write to a pipe whose reader has
// gone fails with EPIPE instead of ending the process unsaved; later calls do
// nothing. The program calls it at its start.
void EndSessionOnSignals();

// Whether the session is ending: nothing may wait for a person any more.
bool SessionIsEnding();

// Work that the windows save as they close (changes a person made to an
// open document), named from the change until a save puts it into the file:
// should the deadline end the process first, each name still noted gets a
// line in the program's log (written on a thread of the end's and waited for
// only a moment), and standard error says how many. The key tells the
// entries apart (the document's address); a second note under a key renames
// it. Any thread.
void NoteUnsavedWork(const void* key, const std::wstring& name);
void ForgetUnsavedWork(const void* key);
// Whether the end would name the work under the key.
bool IsUnsavedWorkNoted(const void* key);

// Held by a save of noted work from before its commit until its note is
// forgotten (or kept, when the commit failed). The report of lost work waits
// for a save that holds it (a moment at most), then holds it itself until
// the process ends: no save completes after the report, so the names it
// gives are those whose changes the file lacks (a save that holds it longer
// is reported as under way, its changes as perhaps lost). Nests; any thread.
class NotedWorkSave {
public:
    NotedWorkSave();
    ~NotedWorkSave();
    NotedWorkSave(const NotedWorkSave&) = delete;
    NotedWorkSave& operator=(const NotedWorkSave&) = delete;
};

}  // namespace platform

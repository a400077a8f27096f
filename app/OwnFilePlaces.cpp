#include "app/OwnFilePlaces.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/CrashHandlers.h"
#include "foundation/Log.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "platform/shell/window_socket.h"
#include "platform/win32/path.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"

namespace {

// The folder of this program's window sockets, through which other programs'
// requests come; empty where none can be had.
CString RequestsFolder() {
    const std::optional<std::filesystem::path> sockets = platform::shell::SocketFolder();
    return sockets ? CString(platform::NativeToWide(sockets->string() + "/").c_str()) : CString();
}

// One line of the notice: the place's label and where it is, or "nowhere".
CString PlaceLine(UINT labelId, const CString& place) {
    CString line;
    line.Format(LoadText(labelId), place.IsEmpty() ? LoadText(IDS_OWN_FILES_NOWHERE).GetString() : place.GetString());
    return line;
}

}  // namespace

CString SessionFolderNotice() {
    // Only once the user's own temporary folder is sought is it known
    // whether the session's had to serve instead.
    GetPrivateTempFolder();
    const std::optional<std::string> session = platform::SessionPrivateFolder();
    if (!session)
        return CString();
    CString list = PlaceLine(IDS_OWN_FILES_REQUESTS, RequestsFolder());
    list += L"\n" + PlaceLine(IDS_OWN_FILES_LOG, LogFilePath());
    list += L"\n" + PlaceLine(IDS_OWN_FILES_CRASH_REPORTS, CrashDumpFolder());
    CString text;
    if (session->empty())
        text.Format(LoadText(IDS_NO_PRIVATE_FOLDER_AT_ALL), platform::TempFolder().c_str(), list.GetString());
    else
        text.Format(LoadText(IDS_NO_PRIVATE_FOLDER), list.GetString());
    return text;
}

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

// One line of the notice: the place's label and where it is, or "nowhere".
CString PlaceLine(UINT labelId, const CString& place) {
    CString line;
    line.Format(LoadText(labelId), place.IsEmpty() ? LoadText(IDS_OWN_FILES_NOWHERE).GetString() : place.GetString());
    return line;
}

}  // namespace

OwnFilePlaces FindOwnFilePlaces() {
    OwnFilePlaces places;
    if (const std::optional<std::filesystem::path> sockets = platform::shell::SocketFolder())
        places.requests = platform::NativeToWide(sockets->string() + "/").c_str();
    places.log = LogFilePath();
    places.crashReports = CrashDumpFolder();
    return places;
}

CString SessionFolderNotice() {
    GetPrivateTempFolder();
    const std::optional<std::string> session = platform::SessionPrivateFolder();
    if (!session)
        return CString();
    const OwnFilePlaces places = FindOwnFilePlaces();
    const CString list = PlaceLine(IDS_OWN_FILES_REQUESTS, places.requests) + L"\n" +
                         PlaceLine(IDS_OWN_FILES_LOG, places.log) + L"\n" +
                         PlaceLine(IDS_OWN_FILES_CRASH_REPORTS, places.crashReports);
    CString text;
    if (session->empty())
        text.Format(LoadText(IDS_NO_PRIVATE_FOLDER_AT_ALL), platform::TempFolder().c_str(), list.GetString());
    else
        text.Format(LoadText(IDS_NO_PRIVATE_FOLDER), list.GetString());
    return text;
}

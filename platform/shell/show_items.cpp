/*
 * Decodes item lists into paths and has the desktop show them, first by a bus call to the file
 * manager and, when that brings no normal reply, by opening a folder through ShellExecuteExW.
 * Every path is decoded before either attempt, so a bad item fails the call with nothing shown.
 */
#include "platform/shell/item_list.h"
#include "platform/shell/shellapi.h"
#include "platform/win32/utf8.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace {

// How long the file manager may take to answer over the bus, in ms.
constexpr int kFileManagerTimeoutMs = 3000;

// Asks the desktop's file manager to show the items (org.freedesktop.FileManager1).
bool ShowWithFileManager(const std::vector<std::string>& items) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QStringList uris;
    for (const std::string& item : items)
        uris << QString::fromStdString(platform::shell::FileUri(item));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the URIs and then a startup id; both arguments must be present to match its
    // signature.
    call << uris << QString();
    // Blocks the calling thread until the reply or the time-out; a time-out or an absent service
    // comes back as an error message, which the type check turns into false.
    QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Opens the folder that holds the first item.
HRESULT OpenContainingFolder(const std::string& item) {
    std::wstring folder = platform::NativeToWide(std::filesystem::path(item).parent_path().native());
    SHELLEXECUTEINFOW info{};
    // ShellExecuteExW refuses a structure whose cbSize differs.
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    // Points into folder's buffer, so folder must outlive the call.
    info.lpFile = folder.c_str();
    if (ShellExecuteExW(&info))
        return S_OK;
    return HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace

HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE pidlFolder, UINT cidl, PCUITEMID_CHILD_ARRAY apidl, DWORD) {
    std::optional<std::string> folder = platform::shell::PathOfItemList(pidlFolder);
    if (!folder || (cidl > 0 && apidl == nullptr))
        return E_INVALIDARG;
    // Without children the folder item is itself the item to show.
    std::vector<std::string> items;
    if (cidl == 0)
        items.push_back(*folder);
    for (UINT i = 0; i < cidl; ++i) {
        std::optional<std::string> item = platform::shell::PathOfItemList(apidl[i], *folder);
        if (!item)
            return E_INVALIDARG;
        items.push_back(*item);
    }
    if (ShowWithFileManager(items))
        return S_OK;
    // items has at least one entry here: the folder when cidl is 0, otherwise one per child.
    return OpenContainingFolder(items.front());
}

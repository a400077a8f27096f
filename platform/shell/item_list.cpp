/*
 * Packs a path into a shell item list and unpacks it again, with the Win32 calls built on that
 * pair. The bytes are a 16-bit length that counts itself, the path's native bytes without a
 * terminator, and a 16-bit zero that ends the list. ILCreateFromPathW normalises a path and packs
 * it if it exists, and SHParseDisplayName goes through it. Both SHGetPathFromIDList forms unpack
 * the list and widen the text into the caller's buffer.
 */
#include "platform/shell/item_list.h"

#include "platform/shell/objbase.h"
#include "platform/win32/utf8.h"

#include <cctype>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace platform::shell {

PIDLIST_ABSOLUTE MakeItemList(const std::string& path) {
    constexpr std::size_t kHeader = sizeof(USHORT);
    // The length field includes its own two bytes, so a path can have at most 65533 bytes.
    if (path.empty() || path.size() + kHeader > 0xFFFF)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(kHeader + path.size() + kHeader));
    if (bytes == nullptr)
        return nullptr;
    USHORT cb = static_cast<USHORT>(kHeader + path.size());
    USHORT end = 0;
    std::memcpy(bytes, &cb, kHeader);
    std::memcpy(bytes + kHeader, path.data(), path.size());
    // For "/tmp" cb is 2 + 4 = 6: the path fills bytes 2 to 5, this mark bytes 6 and 7. After an
    // odd path length the mark is unaligned, which memcpy tolerates.
    std::memcpy(bytes + cb, &end, kHeader);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

std::optional<std::string> PathOfItemList(PCIDLIST_ABSOLUTE pidl, const std::string& folder) {
    if (pidl == nullptr)
        return std::nullopt;
    USHORT cb = 0;
    std::memcpy(&cb, pidl, sizeof cb);
    // Without this check a length of 0 (an empty list) or 1 would wrap the subtraction below to a
    // huge size.
    if (cb <= sizeof cb)
        return std::nullopt;
    std::string path(reinterpret_cast<const char*>(pidl) + sizeof cb, cb - sizeof cb);
    if (path[0] != '/' && !folder.empty())
        path = (std::filesystem::path(folder) / path).string();
    return path;
}

std::string FileUri(const std::string& path) {
    constexpr std::string_view kKept = "/-._~!$&'()*+,;=:@[]";
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The ASCII test keeps isalnum, which follows the locale, from passing bytes of 0x80 and
        // up.
        if ((byte < 0x80 && std::isalnum(byte)) || kKept.find(c) != std::string_view::npos) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

}  // namespace platform::shell

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath) {
    if (pszPath == nullptr || pszPath[0] == L'\0')
        return nullptr;
    std::filesystem::path path(platform::WideToNative(pszPath));
    std::error_code ec;
    path = std::filesystem::absolute(path, ec).lexically_normal();
    // Drops a trailing slash, so "/tmp/" and "/tmp" give the same list; "/" is its own parent and
    // stays.
    if (path.has_parent_path() && !path.has_filename())
        path = path.parent_path();
    struct stat info {};
    if (ec || stat(path.c_str(), &info) != 0)
        return nullptr;
    return platform::shell::MakeItemList(path.string());
}

void ILFree(PIDLIST_ABSOLUTE pidl) { CoTaskMemFree(pidl); }

HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx*, PIDLIST_ABSOLUTE* ppidl, SFGAOF, SFGAOF* psfgaoOut) {
    if (ppidl == nullptr)
        return E_INVALIDARG;
    if (psfgaoOut)
        *psfgaoOut = 0;
    *ppidl = ILCreateFromPathW(pszName);
    return *ppidl ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
    return SHGetPathFromIDListEx(pidl, pszPath, MAX_PATH, GPFIDL_DEFAULT);
}

BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath, DWORD cchPath, GPFIDL_FLAGS) {
    if (pszPath == nullptr || cchPath == 0)
        return FALSE;
    pszPath[0] = L'\0';
    std::optional<std::string> path = platform::shell::PathOfItemList(pidl);
    if (!path)
        return FALSE;
    std::wstring wide = platform::NativeToWide(*path);
    // The terminator needs room too: 260 characters of space hold a path of 259. A longer one
    // fails and leaves the empty string set above.
    if (wide.size() >= cchPath)
        return FALSE;
    std::wmemcpy(pszPath, wide.c_str(), wide.size() + 1);
    return TRUE;
}

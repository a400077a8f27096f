/*
 * Takes paths apart and puts them together as text, and asks the system for a few known folders
 * and files. The Find functions build on the index after the last '/', and the cutting functions
 * on the Find functions. CanonicalizePath runs a path through SplitPath and JoinPath, and the
 * resolving and parent-folder functions finish with it. The system queries at the end take care
 * that no path comes back cut short.
 */
#include "foundation/PathHelpers.h"

#include <cwchar>

namespace {

constexpr wchar_t kSeparator = L'/';
constexpr wchar_t kRoot[] = L"/";

bool EndsWithSeparator(const CString& path) {
    return !path.IsEmpty() && path[path.GetLength() - 1] == kSeparator;
}

}  // namespace

int FindPathFileNameIndex(LPCWSTR path) {
    if (!path)
        return 0;
    const wchar_t* lastSeparator = std::wcsrchr(path, kSeparator);
    return lastSeparator ? static_cast<int>(lastSeparator - path) + 1 : 0;
}

// The result points into the caller's text, so it lasts no longer than that text does.
LPCWSTR FindPathFileName(LPCWSTR path) { return path ? path + FindPathFileNameIndex(path) : L""; }

int FindPathExtensionIndex(LPCWSTR path) {
    if (!path)
        return -1;
    // Searching only the file name keeps a folder's dot out: "/a.b/c" has no extension. A leading
    // dot counts, so for ".profile" the whole name is the extension.
    const wchar_t* lastDot = std::wcsrchr(FindPathFileName(path), L'.');
    return lastDot ? static_cast<int>(lastDot - path) : -1;
}

LPCWSTR FindPathExtension(LPCWSTR path) {
    const int index = FindPathExtensionIndex(path);
    if (index >= 0)
        return path + index;
    return path ? path + std::wcslen(path) : L"";
}

CString RemovePathExtension(LPCWSTR path) {
    const int index = FindPathExtensionIndex(path);
    return index >= 0 ? CString(path, index) : CString(path);
}

CString GetPathFolder(LPCWSTR path) { return CString(path, FindPathFileNameIndex(path)); }

void RemovePathFileName(CString& path) { path = path.Left(FindPathFileNameIndex(path)); }

void AppendPathSeparator(CString& path) {
    if (!EndsWithSeparator(path))
        path += kSeparator;
}

bool IsRelativePath(LPCWSTR path) { return !path || path[0] != kSeparator; }

void StripLongPathPrefix(CString&) {}

CString WithoutLongPathPrefix(CString path) { return path; }

std::vector<CString> SplitPath(LPCWSTR path) {
    std::vector<CString> components;
    if (!path)
        return components;
    if (path[0] == kSeparator)
        components.emplace_back(kRoot);
    const wchar_t* begin = path;
    for (const wchar_t* p = path;; ++p) {
        if (*p == kSeparator || *p == 0) {
            // An empty stretch between separators adds nothing: in "/a//b/" this skips the one
            // before "a", the one between the two '/' and the one at the end.
            if (p > begin)
                components.emplace_back(begin, static_cast<int>(p - begin));
            if (*p == 0)
                break;
            begin = p + 1;
        }
    }
    return components;
}

CString JoinPath(const std::vector<CString>& components) {
    CString path;
    for (const CString& component : components) {
        if (!path.IsEmpty() && !EndsWithSeparator(path))
            path += kSeparator;
        path += component;
    }
    return path;
}

CString CanonicalizePath(LPCWSTR path) {
    const std::vector<CString> components = SplitPath(path);
    // Walked from the end: each ".." skips one component before it.
    std::vector<CString> kept;
    // The number of ".." still waiting for a component to remove. For "/a/b/../c" the walk keeps
    // "c", counts one, drops "b", then keeps "a" and the root: "/a/c". What is left over at the
    // start of a relative path is forgotten.
    int skip = 0;
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (*it == L".")
            continue;
        if (*it == L"..")
            ++skip;
        else if (*it == kRoot)
            kept.push_back(*it);  // the root is never skipped: ".." stops there
        else if (skip > 0)
            --skip;
        else
            kept.push_back(*it);
    }
    // kept was filled from the last component to the first, so it is read backwards here.
    CString canonical = JoinPath(std::vector<CString>(kept.rbegin(), kept.rend()));
    // An empty result stays empty: a '/' would turn it into the root.
    if (!canonical.IsEmpty() && EndsWithSeparator(path))
        AppendPathSeparator(canonical);
    return canonical;
}

CString ResolveRelativePath(CString base, LPCWSTR path) {
    RemovePathFileName(base);
    AppendPathSeparator(base);
    CString resolved = IsRelativePath(path) ? CanonicalizePath(base + path) : CString(path);
    // An absolute path that does not exist falls back too: "/x/f.txt" with base "/p/q.txt" becomes
    // "/p/f.txt". The fallback itself is not checked for existence.
    if (GetFileAttributesW(resolved) == INVALID_FILE_ATTRIBUTES)
        resolved = base + FindPathFileName(path);
    return resolved;
}

CString GetParentFolder(LPCWSTR path) {
    CString folder = path;
    PathRemoveFileSpecW(folder.GetBuffer());
    folder.ReleaseBuffer();
    // Canonicalised here rather than by the shell, whose buffer ends at
    // MAX_PATH: native paths have no such limit.
    folder = CanonicalizePath(folder);
    // The length test spares the root, whose only character is the '/'.
    if (folder.GetLength() > 1 && EndsWithSeparator(folder))
        folder.Delete(folder.GetLength() - 1);
    return folder;
}

CString GetModuleFolder(HINSTANCE module) {
    const CString fileName = GetModuleFilePath(module);
    return fileName.IsEmpty() ? CString() : GetParentFolder(fileName);
}

CString GetModuleFilePath(HINSTANCE module) {
    // MAX_PATH as on Windows, and the longest path if a native path needs more:
    // the system cuts a name that does not fit, and a cut name is another file.
    for (DWORD size : {DWORD{MAX_PATH}, kLongestPath}) {
        CString fileName;
        const DWORD length = GetModuleFileNameW(module, fileName.GetBuffer(static_cast<int>(size)), size);
        // A length equal to size means the name was cut, so the buffer is emptied and the longer
        // size tried. A failure gives 0, which is below size and returns the empty name at once.
        fileName.ReleaseBuffer(length < size ? static_cast<int>(length) : 0);
        if (length < size)
            return fileName;
    }
    return CString();
}

CString GetTempFolder() {
    CString folder;
    for (DWORD size = MAX_PATH + 1;;) {
        const DWORD length = GetTempPathW(size, folder.GetBuffer(static_cast<int>(size)));
        folder.ReleaseBuffer(length < size ? static_cast<int>(length) : 0);
        if (length == 0)
            return CString();
        if (length < size)
            break;
        // On success the length leaves out the terminating zero, so after this the same folder
        // gives size - 1 and passes the test above. The loop asks again should the folder have
        // grown longer meanwhile.
        size = length;  // the size it needs, its terminating zero included
    }
    return folder;
}

CString GetPrivateTempFolder() { return CString(platform::PrivateTempFolder().c_str()); }

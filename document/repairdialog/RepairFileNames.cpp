#include "document/repairdialog/RepairFileNames.h"

#include <cstdlib>

#include "foundation/NameHelpers.h"
#include "foundation/PathHelpers.h"
#include "platform/win32/windows.h"
#include "resources/resource.h"

namespace {

CString TraceExtension() {
    CString extension;
    extension.LoadString(IDS_TRACE_FILE_EXTENSION);
    return extension;
}

bool NameExists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

CString FormatRepairTempPath(LPCWSTR sourcePath, std::uint32_t draw) {
    CString path;
    path.Format(L"%s_%08x.%s", RemovePathExtension(sourcePath).GetString(), static_cast<unsigned>(draw),
                TraceExtension().GetString());
    return path;
}

std::uint32_t DrawRepairTempNumber() {
    // Unsigned: the product of two ints overflows.
    return static_cast<std::uint32_t>(std::rand()) * static_cast<std::uint32_t>(std::rand());
}

CString ChooseRepairTempPath(LPCWSTR sourcePath, const std::function<std::uint32_t()>& draw) {
    CString path;
    do {
        path = FormatRepairTempPath(sourcePath, draw());
    } while (NameExists(path));
    return path;
}

CString ChooseBackupPath(LPCWSTR sourcePath) {
    const CString extension = L"." + TraceExtension();
    CString stem = RemovePathExtension(sourcePath) + L" - Backup";
    for (int n = 2; NameExists(stem + extension); ++n)
        SetNumberSuffix(stem, n);
    return stem + extension;
}

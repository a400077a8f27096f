#include "document/repairdialog/RepairFileNames.h"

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

NewFile CreateRepairTarget(LPCWSTR sourcePath, const std::function<std::uint32_t()>& draw) {
    return CreateNewFileNamed([&](std::uint32_t number) { return FormatRepairTempPath(sourcePath, number); }, draw,
                              sourcePath);
}

CString ChooseBackupPath(LPCWSTR sourcePath) {
    const CString extension = L"." + TraceExtension();
    CString stem = RemovePathExtension(sourcePath) + L" - Backup";
    for (int n = 2; NameExists(stem + extension); ++n)
        SetNumberSuffix(stem, n);
    return stem + extension;
}

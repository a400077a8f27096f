/*
 * Names the files that a repair puts beside the damaged trace, and makes and clears its temporary
 * target. A target's name is formatted from a drawn number, and the same formatting later decides
 * which files in the folder can be leftovers. Name and mark must both fit before a leftover is
 * deleted, so making and clearing have to agree on both. Backup and repaired names come from
 * counting up until one is free.
 */
#include "document/repairdialog/RepairFileNames.h"

#include <cwchar>

#include "foundation/Log.h"
#include "foundation/NameHelpers.h"
#include "foundation/PathHelpers.h"
#include "platform/win32/ownfilemark.h"
#include "platform/win32/windows.h"
#include "resources/resource.h"

namespace {

constexpr const char* kRepairTargetMark = "repair target";

CString TraceExtension() {
    CString extension;
    extension.LoadString(IDS_TRACE_FILE_EXTENSION);
    return extension;
}

bool NameExists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Whether path is the very name a target of the source gets: its eight
// hexadecimal digits lowercase, as FormatRepairTempPath writes them.
bool IsRepairTempPath(LPCWSTR sourcePath, const CString& path) {
    // For a source run.ovtrace the stem has 3 characters, so the digits of run_1a2b3c4d.ovtrace
    // start at index 4, after the underscore.
    const int digitsAt = RemovePathExtension(sourcePath).GetLength() + 1;
    const CString digits = path.Mid(digitsAt, 8);
    wchar_t* end = nullptr;
    const unsigned long number = std::wcstoul(digits, &end, 16);
    // wcstoul also takes capitals, blanks, signs and a 0x prefix, so parsing alone proves little:
    // 0x1a2b3c is read to its end, but formats as 001a2b3c, and the comparison turns it down.
    return digits.GetLength() == 8 && end == digits.GetString() + 8 &&
           FormatRepairTempPath(sourcePath, static_cast<std::uint32_t>(number)) == path;
}

}  // namespace

CString FormatRepairTempPath(LPCWSTR sourcePath, std::uint32_t draw) {
    CString path;
    path.Format(L"%s_%08x.%s", RemovePathExtension(sourcePath).GetString(), static_cast<unsigned>(draw),
                TraceExtension().GetString());
    return path;
}

NewFile CreateRepairTarget(LPCWSTR sourcePath, const std::function<std::uint32_t()>& draw) {
    NewFile made = CreateNewFileNamed(
        [&](std::uint32_t number) { return FormatRepairTempPath(sourcePath, number); }, draw, sourcePath);
    // Without the mark (a file system that keeps none) a target that outlives
    // its repair stays: only the mark tells it from a file of the user's.
    if (!made.path.IsEmpty() && !platform::MarkOwnFile(made.handle, kRepairTargetMark))
        LogMessage(CAT_GENERAL, L"Repair: the temporary file %s cannot be marked as the repair's",
                   made.path.GetString());
    return made;
}

int ClearDeadRepairTargets(LPCWSTR sourcePath) {
    const CString pattern = RemovePathExtension(sourcePath) + L"_????????." + TraceExtension();
    // The search gives bare file names, so each needs this folder in front again before it can be
    // compared or deleted.
    const CString folder = GetPathFolder(pattern);
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int cleared = 0;
    do {
        const CString path = folder + found.cFileName;
        if (!IsRepairTempPath(sourcePath, path))
            continue;
        // A live repair holds its target open, and the deletion is refused.
        if (platform::IsMarkedOwnFile(path, kRepairTargetMark) && ::DeleteFileW(path)) {
            LogMessage(CAT_GENERAL, L"Repair: deleted %s, which a repair left that ended before it could",
                       path.GetString());
            ++cleared;
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return cleared;
}

CString ChooseBackupPath(LPCWSTR sourcePath) { return ChooseFreePathBeside(sourcePath, L" - Backup"); }

CString ChooseRepairedPath(LPCWSTR sourcePath) { return ChooseFreePathBeside(sourcePath, L" - Repaired"); }

CString ChooseFreePathBeside(LPCWSTR sourcePath, LPCWSTR ending) {
    const CString stem = RemovePathExtension(sourcePath) + ending;
    const CString extension = L"." + TraceExtension();
    int n = 1;
    // A name is known to be free only at this check. The dialog's Move does not replace, so a file
    // that takes the name in between makes the move fail and is not overwritten.
    while (NameExists(NumberedFileName(stem, extension, n)))
        ++n;
    return NumberedFileName(stem, extension, n);
}

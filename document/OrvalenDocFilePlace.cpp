// COrvalenDoc: the trace's file kept at its name. Here a file can be
// removed, renamed or its file system unmounted while the program holds it
// open (Windows refuses that), and every save then goes into a file that
// nobody can reach any more and that goes when the trace closes. So each
// save looks whether the name still names the open file; when it does not,
// the file is written again there, with everything saved, and the trace
// goes on in it. Where the name cannot take it (its folder gone, another
// file there), the changes are kept while the document is open, and on
// closing the user chooses where to keep them, or is told they are lost; at
// the session's end, with nobody to ask, they go into a new file beside the
// name, and the user is told where.
// A file that another program wrote over, cut short or added to in place
// holds that program's bytes, not the trace: it is left as they are, and
// the user is told that the changes it lacks are lost.
#include "document/COrvalenDoc.h"

#include "foundation/Log.h"
#include "foundation/NameHelpers.h"
#include "foundation/NewFile.h"
#include "foundation/PathHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/gui/FileDialogs.h"
#include "foundation/gui/Folders.h"
#include "foundation/gui/ReplacedFileText.h"
#include "platform/user/sessionend.h"
#include "platform/win32/windows.h"
#include "resources/resource.h"
#include "storage/trace/Trace.h"

namespace {

// What the name of a file of changes kept at a session's end adds to the trace's.
constexpr wchar_t kKeptChangesEnding[] = L" - Kept Changes";

}  // namespace

bool COrvalenDoc::KeepFileAtItsName() {
    DM::TraceHandle& trace = GetTraceHandle();
    if (TellIfWrittenElsewhere())
        return false;
    // A file to be deleted on closing is nobody's loss.
    if (m_deleteOnClose || trace->IsFileAtItsPath()) {
        m_fileAwayTold = false;
        return true;
    }
    LogMessage(CAT_GENERAL, L"%s no longer names the open trace file", m_strPathName.GetString());
    if (WriteFileAgainAtItsName()) {
        m_fileAwayTold = false;
        TellAboutFile(IDS_FILE_WRITTEN_AGAIN, MB_ICONINFORMATION);
        return true;
    }
    if (m_closing)
        return platform::SessionIsEnding() ? KeepFileBeside() : KeepFileWhereChosen();
    if (!m_fileAwayTold) {
        m_fileAwayTold = true;
        TellAboutFile(IDS_FILE_AWAY, MB_ICONWARNING);
    }
    return false;
}

// Made new, never over something that stands at the name by now.
bool COrvalenDoc::WriteFileAgainAtItsName() {
    const HANDLE made = ::CreateFileW(m_strPathName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        return false;
    if (GetTraceHandle()->CopyFileInto(made, true) == DM::StorageResult::Ok)
        return true;
    ::DeleteFileW(m_strPathName);  // the part this copy wrote; the trace keeps everything
    return false;
}

// The file chosen keeps what it holds until the copy is complete. A place
// that cannot take the copy is told, with why, and another is asked for:
// the changes are lost only when the user asks for none.
bool COrvalenDoc::KeepFileWhereChosen() {
    CString path = m_strPathName;
    CString title;
    title.Format(LoadText(IDS_FILE_KEEP_TITLE), GetTitle().GetString());
    while (ShowSaveFileDialog(FOLDER_TRACES, AfxGetMainWnd(), title, LoadText(IDS_TRACE_FILE_FILTER),
                              LoadText(IDS_TRACE_FILE_EXTENSION), path, false, true)) {
        const ReplaceOutcome kept = ReplaceWhenWritten(path, [&](const NewFile& partial) {
            return GetTraceHandle()->CopyFileInto(partial.handle, false) == DM::StorageResult::Ok;
        });
        if (kept) {
            LogMessage(CAT_GENERAL, L"%s kept as %s", m_strPathName.GetString(), path.GetString());
            return true;
        }
        CString text;
        text.Format(LoadText(IDS_FILE_KEEP_FAILED), path.GetString(), WhyNotReplaced(kept, path).GetString());
        LogMessage(CAT_GENERAL, L"%s", text.GetString());
        AfxMessageBox(text, MB_ICONWARNING | MB_OK);
    }
    TellAboutFile(IDS_FILE_CHANGES_LOST, MB_ICONERROR);
    return false;
}

// A new file of the user's own, beside the name or, where that folder takes
// none (gone, not the user's to write), in the program's data folder: the
// name's own file, whatever it is now, stays as it is.
bool COrvalenDoc::KeepFileBeside() {
    const CString extension = FindPathExtension(m_strPathName);
    const CString name = RemovePathExtension(FindPathFileName(m_strPathName)) + kKeptChangesEnding;
    for (const bool beside : {true, false}) {
        const CString folder = beside ? GetPathFolder(m_strPathName) : GetProgramDataFolder();
        if (folder.IsEmpty())
            continue;
        int tries = 0;
        const NewFile kept = CreateNewFileNamed(
            [&](std::uint32_t n) { return NumberedFileName(folder + name, extension, static_cast<int>(n)); },
            [&] { return static_cast<std::uint32_t>(++tries); });
        if (kept.path.IsEmpty())
            continue;
        if (GetTraceHandle()->CopyFileInto(kept.handle, false) == DM::StorageResult::Ok) {
            TellAboutFile(IDS_FILE_KEPT_BESIDE, MB_ICONINFORMATION, kept.path);
            return true;
        }
        ::DeleteFileW(kept.path);  // the part this copy wrote
    }
    TellAboutFile(IDS_FILE_CHANGES_LOST, MB_ICONERROR);
    return false;
}

bool COrvalenDoc::TellIfWrittenElsewhere() {
    if (m_deleteOnClose || GetTraceHandle()->IsFileAsLeft())
        return false;
    if (!m_writtenElsewhereTold) {
        m_writtenElsewhereTold = true;
        TellAboutFile(IDS_FILE_WRITTEN_ELSEWHERE, MB_ICONWARNING);
    }
    return true;
}

void COrvalenDoc::TellAboutFile(UINT textId, UINT type, LPCWSTR keptAs) {
    CString text;
    text.Format(LoadText(textId), m_strPathName.GetString(), keptAs);
    LogMessage(CAT_GENERAL, L"%s", text.GetString());
    AfxMessageBox(text, type | MB_OK);
}

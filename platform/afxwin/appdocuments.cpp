// CWinApp's documents: templates, opening files, the recent-file list and
// its commands, the command line, closing everything.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"

#include <cwchar>
#include <string>
#include <vector>

namespace platform::afx {
std::vector<std::wstring> ProgramArgumentsAsText();
}

// The command handler takes the whole range of recent-file ids and derives the entry from the id,
// while the update handler is bound to the first id alone.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate)
        m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const { return m_templateList.GetNext(pos); }

int CWinApp::GetOpenDocumentCount() {
    int count = 0;
    for (POSITION t = GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = GetNextDocTemplate(t);
        // GetNextDoc is called only to advance d; the document it returns is not needed for the
        // count.
        for (POSITION d = docTemplate->GetFirstDocPosition(); d; docTemplate->GetNextDoc(d))
            ++count;
    }
    return count;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) { return OpenDocumentFile(lpszFileName, TRUE); }

CString platform::afx::DocumentFileName(LPCTSTR given) {
    CString name = given;
    const int length = name.GetLength();
    // One pair of quotes comes off only when no file bears the quoted name itself, since a quote
    // may be part of a name. A quoted a.trace is 9 characters long and gives Mid(1, 7); a lone
    // quote is kept by the length test, and an empty pair becomes an empty name, which
    // OpenDocumentFile rejects.
    if (length >= 2 && name[0] == L'"' && name[length - 1] == L'"' &&
        GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES)
        return name.Mid(1, length - 2);
    return name;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU) {
    if (!lpszFileName)
        return nullptr;
    const CString name = platform::afx::DocumentFileName(lpszFileName);
    if (name.IsEmpty())
        return nullptr;
    CString path = AfxFullPath(name);

    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        CDocument* match = nullptr;
        CDocTemplate::Confidence confidence = docTemplate->MatchDocType(path, match);
        // Strictly greater, so the first template wins among equals, and one that answers
        // noAttempt is never chosen.
        if (confidence > bestMatch) {
            bestMatch = confidence;
            best = docTemplate;
        }
        // A document that is already open settles the matter, so the remaining templates are not
        // asked and no second copy is loaded.
        if (confidence == CDocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // Already open: its first view's frame comes forward.
        POSITION pos = open->GetFirstViewPosition();
        // A document without a view has no frame to activate, but is still returned as opened.
        if (pos)
            if (CFrameWnd* frame = open->GetNextView(pos)->GetParentFrame()) {
                frame->ActivateFrame();
                auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd);
                // A frame with a parent also needs the main frame brought forward; a top-level
                // frame, or the main frame itself, does not.
                if (main && main != frame && frame->GetParent())
                    main->ActivateFrame();
            }
        return open;
    }
    return best ? best->OpenDocumentFile(path, bAddToMRU, TRUE) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::SaveAllModified() {
    // Stops at the first refusal: later templates are not asked, while earlier ones may already
    // have saved.
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    // The old list goes first, so a repeated call does not leak it, and the pointer is cleared so
    // that the return for 0 leaves no dangling list. The other methods take null to mean that no
    // list is kept.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    // The menu has 16 command ids, 0xE110 to 0xE11F; a longer list would have entries that no
    // command reaches.
    if (nMaxMRU > 16)
        nMaxMRU = 16;
    m_pRecentFileList = new CRecentFileList(0, L"Recent File List", L"File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::OnFileNew() {
    // Only the first template is used; the null file name asks it for a new document.
    POSITION pos = GetFirstDocTemplatePosition();
    if (pos)
        GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
    // The id's offset is the entry: 0xE112 - 0xE110 = 2, the third file. Each path returns TRUE,
    // so the command counts as handled even when nothing opens.
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (!m_pRecentFileList || index < 0 || index >= m_pRecentFileList->GetSize())
        return TRUE;
    // A copy: opening moves the entries.
    CString path = (*m_pRecentFileList)[index];
    if (path.IsEmpty())
        return TRUE;
    // Opening may reorder or replace the list, so after a failure the entry is removed only if the
    // index is still in range and still holds the same path.
    if (!OpenDocumentFile(path) && m_pRecentFileList && index < m_pRecentFileList->GetSize() &&
        (*m_pRecentFileList)[index] == path)
        m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::OnAppExit() {
    // Goes through the main window's own WM_CLOSE handling instead of destroying the window here.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    const std::vector<std::wstring> args = platform::afx::ProgramArgumentsAsText();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const wchar_t* param = args[i].c_str();
        BOOL flag = FALSE;
        // '/' also begins every full path here: it marks a switch only when
        // no other '/' follows ("/p", not "/home/user/a.trace").
        const bool slashSwitch = param[0] == L'/' && std::wcschr(param + 1, L'/') == nullptr;
        // "-p" is passed on as "p" with the flag set, "/home/user/a.trace" whole and without it.
        // With no arguments ParseParam is not called, and rCmdInfo keeps the state it came with.
        if (param[0] == L'-' || slashSwitch) {
            flag = TRUE;
            ++param;
        }
        rCmdInfo.ParseParam(param, flag, i + 1 == args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    // Tested before the shell command, so a start by an automation client opens no document here,
    // whatever else was parsed.
    if (rCmdInfo.m_bRunEmbedded || rCmdInfo.m_bRunAutomated) {
        // The client that started the program controls it until the user takes over.
        AfxOleSetUserCtrl(FALSE);
        return TRUE;
    }
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Sent as a command first, so that a program's own ID_FILE_NEW handler takes precedence;
        // OnFileNew is the fallback when nothing handles it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        // Success means that a main window exists, not that a document was made.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = SW_HIDE;  // no conversation comes: the window stays hidden
        return TRUE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        // Printing and registering with the shell are not offered: the program ends.
        return FALSE;
    }
}

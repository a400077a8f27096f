// CDocument: the views of a document, its updates, command map, path and title, and its closing.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"
#include "platform/win32/path.h"

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views that outlive their document forget it.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;)
        m_viewList.GetNext(pos)->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : L"";
    // The frames show the new title at their next update.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
    }
}

CString AfxFullPath(LPCTSTR lpszPath) {
    if (!lpszPath || !*lpszPath)
        return CString();
    DWORD needed = ::GetFullPathNameW(lpszPath, 0, nullptr, nullptr);
    if (needed == 0)
        return CString(lpszPath);
    std::wstring full(needed, L'\0');
    DWORD written = ::GetFullPathNameW(lpszPath, needed, full.data(), nullptr);
    if (written == 0 || written >= needed)
        return CString(lpszPath);
    full.resize(written);
    return CString(full.c_str());
}

BOOL AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2) {
    return AfxFullPath(lpszPath1) == AfxFullPath(lpszPath2);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    m_strPathName = AfxFullPath(lpszPathName);
    std::wstring path = m_strPathName.GetString();
    std::size_t slash = path.find_last_of(L'/');
    SetTitle(slash == std::wstring::npos ? path.c_str() : path.c_str() + slash + 1);
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& rPosition) const { return m_viewList.GetNext(rPosition); }

void CDocument::AddView(CView* pView) {
    if (!pView || pView->m_pDocument == this)
        return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (m_viewList.GetNext(pos) == pView) {
            m_viewList.RemoveAt(at);
            pView->m_pDocument = nullptr;
            OnChangedViewList();
            return;
        }
    }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A copy: a view's update may add or remove views.
    std::vector<CView*> views;
    for (POSITION pos = GetFirstViewPosition(); pos;)
        views.push_back(GetNextView(pos));
    for (CView* view : views)
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The flag is read first: the document must not delete itself while its
    // frames close.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // Each frame's destruction removes its views from the list.
    while (!m_viewList.IsEmpty()) {
        CView* view = m_viewList.GetHead();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view)
            RemoveView(view);  // a view that stayed is let go
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified() { return TRUE; }

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg) {
    // Another frame still showing the document lets this one close freely.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CFrameWnd* frame = GetNextView(pos)->GetParentFrame();
        if (frame && frame != pFrameArg)
            return TRUE;
    }
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

void CDocument::DeleteContents() {}

void CDocument::OnChangedViewList() {
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
    // The frames of visible views, each once, in the order of their views.
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (!view->m_hWnd || !view->IsWindowVisible())
            continue;
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    const bool alone = frames.size() == 1;
    int number = 0;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = alone ? 0 : ++number;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The template's command map comes after the document's.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
    if (!SaveModified())
        return;
    OnCloseDocument();  // the document may be gone now
}

// Document templates: a document, its frame and its view made together;
// opening files as documents of a template.
#include "platform/afxwin/frame.h"
#include "platform/afxwin/winthread.h"

#include <string>
#include <vector>

// Makes documents with their frames and views from run-time classes, and keeps track of the
// documents made. CDocTemplate holds the shared steps and walks the documents only through
// GetFirstDocPosition and GetNextDoc; CMultiDocTemplate supplies the list behind them.
// OpenDocumentFile runs the sequence: document, frame, new or loaded contents, then the views'
// first update. Document and template refer to each other through m_pDocTemplate and m_docList,
// and AddDocument and RemoveDocument keep the two sides in step.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
    // A string already loaded is kept, so repeated calls are harmless.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// A part that is present but empty still gives TRUE, so callers also test the text. With
// "A\nB\nC", index 1 skips one line feed: start is 2, end is 3 and the result is "B".
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    // The parts are separated by line feeds; a missing part is empty.
    std::wstring all = m_strDocStrings.GetString();
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        std::size_t next = all.find(L'\n', start);
        if (next == std::wstring::npos) {
            rString.Empty();
            return FALSE;
        }
        start = next + 1;
    }
    // The last part has no line feed after it; npos then takes the rest of the string.
    std::size_t end = all.find(L'\n', start);
    rString = CString(all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start).c_str());
    return TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    // A document that has since joined another template keeps that link.
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        // Reached with null or with an object of a wrong class; delete copes with both.
        delete object;
        return nullptr;
    }
    // Virtual: CMultiDocTemplate also puts the document on its list here.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    // Lives on the stack, so it is valid only until LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // A frame that fails to load has deleted itself (PostNcDestroy).
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    CString wanted = AfxFullPath(lpszPathName);
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* doc = GetNextDoc(pos);
        // Untitled documents have an empty path and must not match an empty wanted path.
        if (!doc->GetPathName().IsEmpty() && doc->GetPathName() == wanted) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        std::wstring path = wanted.GetString();
        std::wstring e = ext.GetString();
        // The size test comes first because the unsigned subtraction would wrap for a shorter
        // path. For "/a/b.txt" and ".txt" the comparison starts at 8 - 4 = 4. Case matters.
        if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // A copy of the list: a closing document leaves it (unless it stays, without m_bAutoDelete).
    std::vector<CDocument*> docs;
    for (POSITION pos = GetFirstDocPosition(); pos;)
        docs.push_back(GetNextDoc(pos));
    for (CDocument* doc : docs) {
        bool stillOpen = false;
        // Closing one document may have deleted others in the copy, so the pointer is only
        // compared until it is found in the live list.
        for (POSITION pos = GetFirstDocPosition(); pos && !stillOpen;)
            stillOpen = GetNextDoc(pos) == doc;
        if (stillOpen)
            doc->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified() {
    // Stops at the first refusal; later documents are not asked.
    for (POSITION pos = GetFirstDocPosition(); pos;)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = L"Untitled";
    pDocument->SetTitle(title);
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {
    // During construction this runs CMultiDocTemplate's version, even for a derived class that
    // overrides it.
    LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents still open forget the template.
    while (!m_docList.IsEmpty())
        CDocTemplate::RemoveDocument(m_docList.RemoveHead());
    if (m_hMenuShared)
        ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate() {
    CDocTemplate::LoadTemplate();
    HINSTANCE module = AfxGetResourceHandle();
    if (!m_hMenuShared)
        m_hMenuShared = ::LoadMenuW(module, MAKEINTRESOURCEW(m_nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(m_nIDResource));
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const { return m_docList.GetNext(rPos); }

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    for (POSITION pos = m_docList.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the node's own position is saved for RemoveAt.
        POSITION at = pos;
        if (m_docList.GetNext(pos) == pDoc) {
            m_docList.RemoveAt(at);
            return;
        }
    }
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = L"Untitled";
    // The count only grows: with the name "Chart" the titles are "Chart1", "Chart2", and a number
    // is used up even when OnNewDocument then fails.
    pDocument->SetTitle(name + CString(std::to_wstring(++m_nUntitledCount).c_str()));
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    return OpenDocumentFile(lpszPathName, TRUE, bMakeVisible);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The frame must not delete the document while it is made.
    const BOOL autoDelete = doc->m_bAutoDelete;
    // If frame creation fails after a view was attached, losing that last view would delete the
    // document, and the delete below would be a second one.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // Restored before the contents are made, because the failure paths below rely on it to delete
    // the document with its last view.
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // The destructor also takes the document off the template's list.
        delete doc;
        return nullptr;
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();  // takes the document with it
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // Only after a successful open, so a failed file reaches neither the title nor the
        // recent-file list.
        doc->SetPathName(lpszPathName, bAddToMRU);
    }
    // Comes last so that the views' first update finds the contents in place.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

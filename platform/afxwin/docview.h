// Documents and views: CDocument (the data of one open file and the views
// that show it), CView (a window that shows a document), and the document
// templates that create a document with its frame and view
// (CMultiDocTemplate: one frame per document, in an MDI frame).
#pragma once

#include "platform/afxwin/appcommands.h"
#include "platform/afxwin/controlbar.h"
#include "platform/afxwin/toolbar.h"
#include "platform/afxwin/wnd.h"
#include "platform/mfc/list.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

// What a frame needs to make its view: passed through CreateEx's creation
// parameter to the frame's OnCreate.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument();
    // Tells its views that the document is gone (they forget it).
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // Also the title of the frames that show the document.
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Stores the path as a full, normalised path, takes its file name as the
    // title and, when asked, adds the path to the recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // The views, in the order they were added.
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // OnUpdate of every view but pSender, with the hint and its object.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);

    // A new, empty document: TRUE by default.
    virtual BOOL OnNewDocument();
    // Reads the file; TRUE by default (the data is the derived class's).
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Closes every frame that shows the document, then deletes the document
    // when m_bAutoDelete. Nothing of the object is touched after that.
    virtual void OnCloseDocument();
    // Whether the document may close: TRUE by default.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    virtual void DeleteContents();
    // Called when the views' number changed; the last view gone closes the document.
    virtual void OnChangedViewList();
    // Numbers the frames that show the document (m_nWindow 1, 2, ... in the
    // order of their views, 0 when only one shows it) and updates their titles.
    virtual void UpdateFrameCounts();

    // The document's commands are offered after its views' (see CView).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Deleted when its last frame closes.
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    afx_msg void OnFileClose();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CList<CView*, CView*> m_viewList;
    BOOL m_bModified = FALSE;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDocTemplate;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame that holds the view.
    CFrameWnd* GetParentFrame() const;

    // Commands go to the view, then to its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Draws the document; called by OnPaint.
    virtual void OnDraw(CDC* pDC) = 0;
    // The document's news; the default repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // First update after the frame is made: OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The view becomes (or stops being) the frame's active view.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDocument;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    // The parts of the template's document string (resource nIDResource):
    // "window title\ndocument name\nnew-file name\nfilter name\nfilter
    // extension\nfile type id\nfile type name".
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative,
                      yesAlreadyOpen };

    ~CDocTemplate() override;

    // Loads the document string (and, for a multiple-document template, the
    // shared menu and accelerators).
    virtual void LoadTemplate();
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    virtual CDocument* CreateNewDocument();
    // A frame (with its view) for the document; null when it cannot be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Sends the frame's views their first update and shows the frame.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // Opens the file as a document of this template (null: a new one), shown
    // or not; null when it fails (then nothing of it is left).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible) = 0;
    // yesAlreadyOpen (with the document) when a document of this template has
    // the path: paths compare exactly once both are normalised.
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL SaveAllModified();
    virtual void SetDefaultTitle(CDocument* pDocument);

    UINT m_nIDResource = 0;
    CRuntimeClass* m_pDocClass = nullptr;
    CRuntimeClass* m_pFrameClass = nullptr;
    CRuntimeClass* m_pViewClass = nullptr;
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)

public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    // Closes nothing: the documents must be closed before (CloseAllDocuments).
    ~CMultiDocTemplate() override;

    void LoadTemplate() override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible) override;
    void SetDefaultTitle(CDocument* pDocument) override;

    // The menu and accelerators shown while one of its documents is active.
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

protected:
    CList<CDocument*, CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
};

// The normalised form in which document paths are kept and compared: the
// full path with "." and ".." resolved. Names are case-sensitive, so two
// paths name one file only when these forms are equal.
CString AfxFullPath(LPCTSTR lpszPath);
BOOL AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2);

// A small multiple-document program for the framework tests: an application
// with one document template (document, child frame, view), its MDI main
// frame, and handlers for the test commands in each routing target. Menus,
// accelerators and strings come from the Frames module.
#pragma once

#include "platform/afxwin/afxwin.h"
#include "platform/tests/appframe/FramesIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace frames_test {

// What ran, in order: "view 40001", "update doc 40002", ...
extern std::vector<std::string> g_log;
extern int g_documentsAlive;

// A CObject that travels as the hint object of UpdateAllViews.
class CHintObject : public CObject {
public:
    int value = 0;
};

class CTraceDoc : public CDocument {
    DECLARE_DYNCREATE(CTraceDoc)

public:
    CTraceDoc();
    ~CTraceDoc() override;
    // A missing file, or one with "broken" in its name, does not open.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // A trace exists only as a file: a new, empty one is refused.
    BOOL OnNewDocument() override { return FALSE; }
    BOOL keyEnabled = TRUE;

protected:
    afx_msg void OnInDocument();
    afx_msg void OnKeyOfDocument();
    afx_msg void OnUpdateKeyOfDocument(CCmdUI* pCmdUI);
    afx_msg void OnKeyDisabled();
    afx_msg void OnUpdateKeyDisabled(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CTraceView : public CView {
    DECLARE_DYNCREATE(CTraceView)

public:
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    std::vector<std::pair<LPARAM, CObject*>> updates;

protected:
    afx_msg void OnInView();
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    afx_msg void OnDisabled();
    afx_msg void OnUpdateSubFirst(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)

protected:
    afx_msg void OnInChildFrame();
    afx_msg void OnClosesItself();
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // The classes PreCreateWindow was asked with, in order ("" for none).
    std::vector<std::wstring> preCreateClasses;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg void OnInMainFrame();
    afx_msg void OnKeyOfFrame();
    DECLARE_MESSAGE_MAP()
};

class CFramesApp : public CWinApp {
public:
    CFramesApp() : CWinApp(L"Frames test") {}

protected:
    afx_msg void OnInApplication();
    DECLARE_MESSAGE_MAP()
};

// Each test gets the program with its main frame loaded and shown, and a
// folder of trace files.
class Framework : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the test's folder (made when asked).
    std::wstring File(const std::string& name, bool create = true);
    CTraceDoc* Open(const std::string& name, BOOL visible = TRUE);
    CChildFrame* FrameOf(CDocument* doc);
    // Sends WM_INITMENUPOPUP for a pop-up of the main frame's menu bar and
    // returns the pop-up.
    HMENU UpdatePopup(int position);
    bool Enabled(HMENU menu, UINT id);
    // A key press as the program's loop hands it over.
    void PressKey(UINT vk);

    CFramesApp* m_app = nullptr;
    CMainFrame* m_main = nullptr;
    CMultiDocTemplate* m_template = nullptr;
    HINSTANCE m_previousResources = nullptr;
    HMODULE m_module = nullptr;
    std::filesystem::path m_folder;
};

}  // namespace frames_test

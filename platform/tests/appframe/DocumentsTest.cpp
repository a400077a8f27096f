// Documents of a multiple-document template: opening shown or hidden, the
// same file twice, failures, the document string, views and their updates,
// and documents closed by their own command.
#include "platform/tests/appframe/FrameworkFixture.h"

namespace platform_documents_test {

using namespace frames_test;

TEST_F(Framework, OpeningShowsTheDocumentInItsOwnActiveFrame) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(m_main->MDIGetActive(), frame);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(m_main->GetActiveDocument(), doc);
    // With false, File only builds the path and leaves the disk alone; Open has already made the
    // file.
    EXPECT_EQ(doc->GetPathName(), CString(File("a.trace", false).c_str()));
    EXPECT_EQ(doc->GetTitle(), CString(L"a.trace"));
    // The view had its first update.
    auto* view = dynamic_cast<CTraceView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    // Just one update with hint 0: the initial one, sent once the frame is ready.
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(view->updates[0].first, 0);
}

TEST_F(Framework, AHiddenDocumentHasAFrameThatIsNeitherShownNorActive) {
    CTraceDoc* doc = Open("hidden.trace", FALSE);
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 1);
    // The initial update belongs to showing the frame, so a hidden document's view has heard
    // nothing yet.
    EXPECT_TRUE(dynamic_cast<CTraceView*>(frame->GetActiveView())->updates.empty());
    // Closing destroys the frame and deletes the document, so neither pointer may be used after
    // this.
    doc->OnCloseDocument();
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
}

TEST_F(Framework, PathsNameOneDocumentOnlyWhenTheyAreEqualOnceNormalised) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    struct Case {
        std::wstring path;
        bool same;
    };
    const std::wstring folder = m_folder.wstring();
    // Opening needs an existing file, so the name that differs only in case gets a file of its
    // own.
    File("A.trace");
    // The "/../" path leaves the folder and enters it again by its own name. Four of the paths
    // lead back to the first document and the last opens another, hence the count of 2 at the end.
    const Case cases[] = {
        {folder + L"/a.trace", true},
        {folder + L"/./a.trace", true},
        {folder + L"/../" + m_folder.filename().wstring() + L"/a.trace", true},
        {L"\"" + folder + L"/a.trace\"", true},  // quoted, as the shell hands it over
        {folder + L"/A.trace", false},           // names are case-sensitive here
    };
    for (const Case& c : cases) {
        CDocument* again = m_app->OpenDocumentFile(c.path.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again == doc, c.same) << std::string(c.path.begin(), c.path.end());
    }
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 2);
}

// A file name here may hold '"' anywhere: only a pair around the whole path,
// as a command line of Windows hands it over, is no part of the name.
TEST_F(Framework, ANameWithDoubleQuotesOpensTheFileOfThatName) {
    const std::wstring folder = m_folder.wstring();
    struct Case {
        std::wstring given;
        std::string opened;  // the file the document is of
    };
    // Quotes go only when they enclose the whole path, as in the last case. In the fourth they
    // enclose just the file name, so they belong to it. The last case names the same file as the
    // first and finds it already open.
    const Case cases[] = {
        {folder + L"/d\"q.trace", "d\"q.trace"},
        {folder + L"/\"lead.trace", "\"lead.trace"},
        {folder + L"/tail.trace\"", "tail.trace\""},
        {folder + L"/\"both\"", "\"both\""},
        {L"\"" + folder + L"/d\"q.trace\"", "d\"q.trace"},
    };
    for (const Case& c : cases)
        File(c.opened);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given.begin(), c.given.end()));
        CDocument* document = m_app->OpenDocumentFile(c.given.c_str());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetPathName(), CString(File(c.opened, false).c_str()));
    }
}

TEST_F(Framework, AFileThatDoesNotOpenLeavesNoDocumentFrameOrRecentEntry) {
    // This creates the recent file list, which the check further down reads; it has to come before
    // the attempt to open.
    m_app->LoadStdProfileSettings(4);
    // Open makes this file, so it exists; it fails because OnOpenDocument refuses names that
    // contain "broken".
    EXPECT_EQ(Open("broken.trace"), nullptr);
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);
    // Looks at the client's children directly, since a frame left behind without being active
    // would not show in MDIGetActive.
    EXPECT_EQ(::GetWindow(m_main->m_hWndMDIClient, GW_CHILD), nullptr);
    EXPECT_TRUE((*m_app->m_pRecentFileList)[0].IsEmpty());
    EXPECT_EQ(g_documentsAlive, 0);
}

TEST_F(Framework, TheDocumentStringSplitsIntoItsParts) {
    struct Case {
        CDocTemplate::DocStringIndex index;
        const wchar_t* text;
    };
    // The parts come from the one string resource of IDR_TRACETYPE, where newlines separate them;
    // the index picks the part by its place.
    const Case cases[] = {
        {CDocTemplate::windowTitle, L""},
        {CDocTemplate::docName, L"Trace"},
        {CDocTemplate::fileNewName, L"Trace"},
        {CDocTemplate::filterName, L"Trace files (*.trace)"},
        {CDocTemplate::filterExt, L".trace"},
        {CDocTemplate::regFileTypeId, L"Trace.Document"},
        {CDocTemplate::regFileTypeName, L"Trace document"},
    };
    for (const Case& c : cases) {
        CString part;
        EXPECT_TRUE(m_template->GetDocString(part, c.index));
        EXPECT_EQ(part, CString(c.text)) << c.index;
    }
}

TEST_F(Framework, UpdatesReachEveryViewButTheSenderWithTheHintObject) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    // A second window on the same document: two views.
    m_main->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    std::vector<CTraceView*> views;
    // GetNextView returns the view at pos and moves pos on; it becomes null after the last view,
    // which ends the loop.
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        views.push_back(dynamic_cast<CTraceView*>(doc->GetNextView(pos)));
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(views[0] && views[1]);
    EXPECT_NE(views[0]->GetParentFrame(), views[1]->GetParentFrame());
    // Both views already recorded their initial update; clearing lets the counts below start at
    // zero.
    for (CTraceView* view : views)
        view->updates.clear();

    CHintObject hint;
    // The sender is left out: views[0] stays at 0 updates and views[1] gets 1. The call without a
    // sender then reaches both, for 1 and 2.
    doc->UpdateAllViews(views[0], 8, &hint);
    EXPECT_TRUE(views[0]->updates.empty());
    ASSERT_EQ(views[1]->updates.size(), 1u);
    EXPECT_EQ(views[1]->updates[0].first, 8);
    EXPECT_EQ(views[1]->updates[0].second, &hint);

    doc->UpdateAllViews(nullptr, 3);
    EXPECT_EQ(views[0]->updates.size(), 1u);
    EXPECT_EQ(views[1]->updates.size(), 2u);

    // Closing one of the two windows keeps the document.
    views[1]->GetParentFrame()->SendMessage(WM_CLOSE);
    // The document goes only with its last frame; here one view remains and the list ends after
    // it.
    EXPECT_EQ(g_documentsAlive, 1);
    POSITION pos = doc->GetFirstViewPosition();
    EXPECT_EQ(doc->GetNextView(pos), views[0]);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(Framework, ADocumentWithoutAutoDeleteOutlivesItsFrames) {
    CTraceDoc* doc = Open("a.trace");
    ASSERT_NE(doc, nullptr);
    doc->m_bAutoDelete = FALSE;
    CChildFrame* frame = FrameOf(doc);
    // Taken before closing, because the frame object is gone afterwards and only the handle can
    // still be asked about.
    HWND frameWindow = frame->m_hWnd;
    doc->OnCloseDocument();
    EXPECT_FALSE(::IsWindow(frameWindow));
    EXPECT_EQ(g_documentsAlive, 1);
    EXPECT_EQ(doc->GetFirstViewPosition(), nullptr);
    // Without auto-delete the document belongs to the test. It is still listed by its template
    // until its destructor takes it out, which brings the count to 0.
    delete doc;
    EXPECT_EQ(m_app->GetOpenDocumentCount(), 0);
}

TEST_F(Framework, ADocumentOrFrameClosedByItsOwnCommandIsNotTouchedAgain) {
    // Run under the address sanitizer: any use of the deleted objects fails.
    struct Case {
        UINT command;
        const char* handledBy;
    };
    // The first command is handled by the document and the second by its frame, so in each case
    // the routing returns through an object that its own handler has destroyed.
    const Case cases[] = {
        {ID_FILE_CLOSE, nullptr},  // the document's own command
        {ID_CHILD_CLOSES_ITSELF, "child frame 40008"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        CTraceDoc* doc = Open("a.trace");
        ASSERT_NE(doc, nullptr);
        // Only the handle outlives the command; doc and its frame are deleted while SendMessage
        // runs.
        HWND frameWindow = FrameOf(doc)->m_hWnd;
        m_main->SendMessage(WM_COMMAND, c.command);
        EXPECT_FALSE(::IsWindow(frameWindow)) << c.command;
        EXPECT_EQ(g_documentsAlive, 0) << c.command;
        // The framework's own close handler writes nothing to g_log, so there is an entry to
        // compare only for the child frame's handler.
        if (c.handledBy) {
            EXPECT_EQ(g_log, std::vector<std::string>{c.handledBy});
        }
        EXPECT_EQ(m_main->MDIGetActive(), nullptr);
    }
}

}  // namespace platform_documents_test

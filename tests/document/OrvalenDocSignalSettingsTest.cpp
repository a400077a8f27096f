// Signal settings go with the document's save and come back when it opens.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/CGuiSignal.h"
#include "tests/document/OrvalenDocSupport.h"

namespace orvalen_doc_signal_settings_test {

namespace {

using doc_test::DocumentTest;

class DocumentSignalSettings : public DocumentTest {};

// The index is not checked, so callers test the list's size first. After a reopen the signal must
// be fetched again from the new document.
CGuiSignal* GuiSignal(COrvalenDoc* document, std::size_t i) { return document->GetSignals()[i]->GetGuiSignal(); }

TEST_F(DocumentSignalSettings, ClosingSavesEachSignalsSettingsForTheNextOpen) {
    const std::wstring path = Generate("settings.ovtrace");
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_GE(document->GetSignals().size(), 2u);
    GuiSignal(document, 0)->SetColumnWidth(321);
    GuiSignal(document, 1)->SetCscIndex(17);
    // Clears check state 2, which the reopened signal must then report as not set.
    GuiSignal(document, 1)->SetCheckStateBits(false, 2);
    Close(document);

    document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(GuiSignal(document, 0)->GetColumnWidth(), 321);
    EXPECT_EQ(GuiSignal(document, 1)->GetCscIndex(), 17);
    EXPECT_FALSE(GuiSignal(document, 1)->TestCheckState(2));
    // Signal 1's width was never changed, so 100 shows that the 321 of signal 0 did not spill
    // over.
    EXPECT_EQ(GuiSignal(document, 1)->GetColumnWidth(), 100);
    Close(document);
}

// A kill after the save's flush: what was saved is there, the change after
// it is not.
TEST_F(DocumentSignalSettings, AKillAfterASaveKeepsTheSavedSettings) {
    const std::wstring path = Generate("killed.ovtrace");
    // The kill has to end a process without any clean-up, so a child does the work and the test
    // process lives on to read the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        COrvalenDoc* document = Open(path);
        // _exit keeps the child from running on into the test runner. A normal exit also fails the
        // WIFSIGNALED check below.
        if (document == nullptr || document->GetSignals().empty())
            ::_exit(2);
        GuiSignal(document, 0)->SetColumnWidth(222);
        document->SaveDocumentMetaData();
        // The flush must come between the two widths: 222 reaches the file, 333 is still only in
        // memory when the kill comes.
        document->GetTraceHandle()->RunFlushCycle();
        GuiSignal(document, 0)->SetColumnWidth(333);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The child never closed the trace, so opening it may bring up the repair dialog, which the
    // fixture would otherwise answer with Cancel.
    onRepairDialog = doc_test::PressRepair;
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->GetSignals().empty());
    EXPECT_EQ(GuiSignal(document, 0)->GetColumnWidth(), 222);
    Close(document);
}

}  // namespace

}  // namespace orvalen_doc_signal_settings_test

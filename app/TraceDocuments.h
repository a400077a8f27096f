// What the application shell asks of trace documents, in one place: the
// document template and the switches and values the shell hands a document.
#pragma once

#include <chrono>
#include <vector>

#include "platform/afxwin/afxwin.h"

// The template of trace documents (resource 128) with the child frame and the
// view, or null while the program has no document class.
CMultiDocTemplate* CreateTraceDocTemplate();

// The open of a template file: no messages, no other formats tried.
void SetSilentDocumentOpen(bool silent);
// The open hands the file to the repair dialog.
void SetDocumentRepairRequest(bool repair);
// The document deletes its file when it closes.
void SetDocumentDeleteOnClose(CDocument* document, bool deleteOnClose);
// The document keeps the command line's extra arguments.
void SetDocumentImportArguments(CDocument* document, const std::vector<CString>& arguments);
// The document takes over new signals and samples of its trace.
void UpdateDocumentData(CDocument* document);
// The main menu's data-source pop-up follows the document's state.
void UpdateDocumentDataSourceMenu(CDocument* document);
// A person's key or button may change the active trace: the session's end
// names it until ContinueTraceChangesChecks finds it as last saved.
void NoteActionOnActiveTrace();
// A slice, until `until`, of the checks whether the traces a person's input
// named still hold what their last save wrote; true while slices are left.
bool ContinueTraceChangesChecks(std::chrono::steady_clock::time_point until);
// Every view of the document updates with the hint.
void UpdateDocumentViews(CDocument* document, LPARAM hint);
// The active pane of the active trace view shows its signals' data (the
// graph their time range with a margin; the table stays).
void ZoomActivePaneToSignalData();
// Views follow new data at the end of a trace ("AutoScroll").
void SetDocumentAutoScroll(bool on);
bool IsDocumentAutoScroll();

// The active document frame of the main window, its document and its view;
// the frame and the trace view themselves are asked for through
// GetActiveChildFrame (app/CChildFrame.h) and GetActiveOrvalenView
// (views/COrvalenView.h), which know their classes.
#pragma once

class CMDIChildWnd;
class COrvalenDoc;
class CView;

// The main window's active document frame, or null.
CMDIChildWnd* GetActiveDocumentWindow();
// The document of the active document frame, or null.
COrvalenDoc* GetActiveOrvalenDoc();
// The active view of the active document frame, or null.
CView* GetActiveDocumentView();

class CDocument;
// The application tells which documents are trace documents (this library
// lies below the document class): the trace document of a document, or null.
void SetTraceDocumentCast(COrvalenDoc* (*cast)(CDocument* document));

// The getter of a service this program does not have: always null.
template <class Service>
Service* ReturnNull() {
    return nullptr;
}

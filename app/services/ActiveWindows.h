// The active document frame of the main window, its document and its view.
#pragma once

class CChildFrame;
class COrvalenDoc;
class COrvalenView;
class CView;

// The active document frame, or null.
CChildFrame* GetActiveChildFrame();
// The document of the active document frame, or null.
COrvalenDoc* GetActiveOrvalenDoc();
// The active view of the active document frame when it is a COrvalenView, or null.
COrvalenView* GetActiveOrvalenView();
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

#include "app/TraceDocuments.h"

// The trace document comes with the document model; until then the shell
// runs without a document template and opens nothing.
namespace {
bool g_autoScroll = true;
}

CMultiDocTemplate* CreateTraceDocTemplate() { return nullptr; }

void SetSilentDocumentOpen(bool) {}

void SetDocumentRepairRequest(bool) {}

void SetDocumentDeleteOnClose(CDocument*, bool) {}

void SetDocumentImportArguments(CDocument*, const std::vector<CString>&) {}

void UpdateDocumentData(CDocument*) {}

void UpdateDocumentViews(CDocument* document, LPARAM hint) {
    if (document)
        document->UpdateAllViews(nullptr, hint, nullptr);
}

void SetDocumentAutoScroll(bool on) { g_autoScroll = on; }

bool IsDocumentAutoScroll() { return g_autoScroll; }

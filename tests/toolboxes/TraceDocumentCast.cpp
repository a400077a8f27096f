// The application tells the active-window lookup which documents are traces;
// the tool boxes' tests run without it, so they tell it here.
#include "app/services/ActiveWindows.h"
#include "document/COrvalenDoc.h"

namespace {

const bool g_traceDocumentsKnown = [] {
    SetTraceDocumentCast([](CDocument* document) { return dynamic_cast<COrvalenDoc*>(document); });
    return true;
}();

}  // namespace

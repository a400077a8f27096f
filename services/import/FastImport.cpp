#include "services/import/FastImport.h"

namespace {

// Set once at start-up on the user-interface thread; tests swap it.
FastImportHandler g_handler = nullptr;

}  // namespace

FastImportHandler SetFastImportHandler(FastImportHandler handler) {
    const FastImportHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

FastImportOutcome RunFastImport(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer,
                                CWnd* parent) {
    if (g_handler == nullptr)
        return {};
    return g_handler(sourcePath, document, importer, parent);
}

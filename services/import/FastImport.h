// The conversion of a file of an older trace format into a trace file, which
// the document's open road asks for. The dialog that converts lies above the
// document, so it is reached through the handler the application installs at
// start-up; without one the conversion answers as a cancelled dialog.
#pragma once

#include "platform/mfc/afx.h"

class CImportDllInfo;
class COrvalenDoc;
class CWnd;

struct FastImportOutcome {
    bool succeeded = false;
    // The import module wrote the trace file itself; the document's trace
    // handle already holds it open.
    bool convertedByFilter = false;
    // The converted file; empty unless succeeded.
    CString targetPath;
};

// Converts the file at sourcePath with the module's filter into a trace file
// that the document's trace handle then holds; parent may be null.
using FastImportHandler = FastImportOutcome (*)(const wchar_t* sourcePath, COrvalenDoc* document,
                                                CImportDllInfo* importer, CWnd* parent);

// Installs the handler (null: none) and returns the previous one.
FastImportHandler SetFastImportHandler(FastImportHandler handler);
// The installed handler's outcome; not succeeded without one.
FastImportOutcome RunFastImport(const wchar_t* sourcePath, COrvalenDoc* document, CImportDllInfo* importer,
                                CWnd* parent);

// What the benchmarks of the program's windows share: their main, which runs
// them off screen with the settings in a folder of their own, a pump of the
// messages waiting, and a trace opened as a document in a frame.
#pragma once

#include <string>

#include "platform/afxwin/afxwin.h"

class COrvalenDoc;
class COrvalenView;

namespace bench {

// Dispatches every message waiting for this thread.
void PumpMessages();

// Runs the benchmarks the command line names. No display is needed: the
// platform layer draws off screen unless the environment names another
// platform. The document's settings go to the data folder's "user" folder,
// never to the registry or configuration of the person running them.
int RunWindowBenchmarks(int argc, char** argv);

// The trace at path opened as a document; null when it does not open. The
// document keeps its display settings in the trace when it closes.
COrvalenDoc* OpenDocument(const std::wstring& path);

// A frame of rect showing document in its view, as the document template
// makes it; null when it is not created. The frame goes with its window,
// which closing the document closes.
COrvalenView* ShowInFrame(COrvalenDoc& document, const wchar_t* title, const CRect& rect);

}  // namespace bench

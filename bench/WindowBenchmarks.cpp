/*
 * Sets up a process for window benchmarks and gives them their fixtures. Settings go into the
 * environment before graphics start, and the benchmarks run between GraphEx_Init and GraphEx_Exit.
 * A benchmark opens a document first, then passes it to a frame that shows it.
 */
#include "bench/WindowBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/StorageBenchFiles.h"
#include "document/COrvalenDoc.h"
#include "foundation/renderer/GraphEx.h"
#include "views/COrvalenView.h"

namespace bench {

void PumpMessages() {
    MSG msg;
    // Does not wait: it ends once the queue is empty, so messages posted by a handler meanwhile
    // are dispatched too.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int RunWindowBenchmarks(int argc, char** argv) {
    // A last argument of 0 keeps a value the caller has set; 1 replaces it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path user = DataFolder() / "user";
    setenv("ORVALEN_REGISTRY_DIR", (user / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 0);
    GraphEx_Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GraphEx_Exit();
    return 0;
}

COrvalenDoc* OpenDocument(const std::wstring& path) {
    auto* document = static_cast<COrvalenDoc*>(RUNTIME_CLASS(COrvalenDoc)->CreateObject());
    if (document->OnOpenDocument(path.c_str()))
        return document;
    delete document;
    return nullptr;
}

COrvalenView* ShowInFrame(COrvalenDoc& document, const wchar_t* title, const CRect& rect) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(COrvalenView);
    context.m_pCurrentDoc = &document;
    auto* frame = new CFrameWnd;  // deletes itself when its window goes
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, nullptr, 0, &context))
        return nullptr;
    // Makes the new view active, which GetActiveView below relies on.
    frame->InitialUpdateFrame(&document, TRUE);
    return dynamic_cast<COrvalenView*>(frame->GetActiveView());
}

}  // namespace bench

// A main window whose menu bar has File, View and the Signal menu third, as
// the program's main frame has: a pane copies its caption pop-up from that
// Signal menu.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/afxwin/afxwin.h"

namespace pane_test {

// One entry of the Signal menu; id 0 is a separator.
struct SignalMenuEntry {
    UINT id;
    const wchar_t* text;
};

// The frame deletes itself when it is destroyed; null when it could not be
// made (the failure is reported).
inline CFrameWnd* MakeSignalMenuFrame(std::initializer_list<SignalMenuEntry> signalEntries) {
    auto* frame = new CFrameWnd;
    if (!frame->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW)) {
        ADD_FAILURE() << "the main window was not made";
        delete frame;
        return nullptr;
    }
    CMenu bar, file, view, signal;
    bar.CreateMenu();
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, 1, L"&Open");
    view.CreatePopupMenu();
    view.AppendMenu(MF_STRING, 2, L"&Zoom");
    signal.CreatePopupMenu();
    for (const SignalMenuEntry& entry : signalEntries)
        signal.AppendMenu(entry.id == 0 ? MF_SEPARATOR : MF_STRING, entry.id, entry.text);
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), L"&File");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(view.Detach()), L"&View");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(signal.Detach()), L"&Signal");
    frame->SetMenu(&bar);
    bar.Detach();
    return frame;
}

}  // namespace pane_test

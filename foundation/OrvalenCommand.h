// COrvalenCommand is a piece of work that one thread hands to another: posted
// as the registered "THREAD_COMMAND" message (PostThreadCommand), run and
// deleted by the receiving window's thread. A posted command belongs to the
// thread that runs it; one that could not be posted stays with its poster.
#pragma once

#include "platform/win32/windows.h"

class COrvalenCommand {
public:
    virtual ~COrvalenCommand() = default;

    // Runs on the receiving window's thread with the message's number and
    // parameters (wParam is the command itself).
    virtual void Execute(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

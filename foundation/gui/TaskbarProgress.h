// The progress that the main window's task-bar button shows. The main frame
// implements ITaskbarProgress and installs itself; lower layers (the repair
// dialog) report through SetTaskbarProgress, which does nothing while no
// frame is installed.
#pragma once

class CWnd;

class ITaskbarProgress {
public:
    // owner: the window whose progress it is. percent: 0 to 100 shows that
    // much of 100; -1 removes the progress display. The frame decides what
    // a call of another window than the current owner does.
    virtual void SetTaskbarProgress(CWnd* owner, int percent) = 0;

protected:
    ~ITaskbarProgress() = default;
};

// Installs the one that the calls reach (null: none) and returns the one
// installed before. The caller keeps it alive while it is installed.
ITaskbarProgress* SetTaskbarProgressTarget(ITaskbarProgress* target);
// Passes the call to the installed one; nothing without one.
void SetTaskbarProgress(CWnd* owner, int percent);

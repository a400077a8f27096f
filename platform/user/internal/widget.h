// The Qt widgets that show windows on the screen (user-interface thread).
//
// A WindowWidget covers the whole window and shows its surface; inside it a
// client-area widget covers the client rectangle and holds the widgets of
// child windows, so that Qt clips children to their parent's client area as
// Windows does. Input that reaches either widget goes to the layer's input
// handling, which finds its target window itself (capture, hit testing).
#pragma once

#include "platform/user/internal/state.h"

#include <QWidget>

namespace platform::user {

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);

    HWND Handle() const { return hwnd_; }
    QWidget* ClientArea() const { return clientArea_; }
    // Places the widget as the layer says (window rectangle in the parent's
    // client coordinates or on the screen; client rectangle in the window).
    void Place(const QRect& window, const QRect& client);
    // The window is gone: the widget ignores everything from now on.
    void Detach() { hwnd_ = nullptr; }
    bool Busy() const { return busy_ > 0; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void FollowDesktopGeometry();

    HWND hwnd_;
    QWidget* clientArea_;
    int busy_ = 0;
    bool placing_ = false;
};

// Makes the widget of a new window (when its parent has one, or it is
// top-level and the calling thread is the user-interface thread).
void CreateWidgetFor(HWND hwnd);
// Hides and gets rid of the widget of a window that is going away.
void DestroyWidgetOf(HWND hwnd);
// Brings the widget's place, visibility and stacking in line with the window.
void SyncWidget(HWND hwnd);
// Deletes the widgets of destroyed windows that no Qt event uses any more.
void CollectDestroyedWidgets();
// The widget's window asks the desktop for activation (top-level windows).
void ActivateWidget(HWND hwnd);

}  // namespace platform::user

// What a pane asks of the view that holds it, besides what every CView offers.
#pragma once

class COrvalenVisWnd;

class IPaneView {
public:
    // The pane that has the view's tab, or null.
    virtual COrvalenVisWnd* GetActivePane() = 0;

protected:
    ~IPaneView() = default;
};

// IMutableScroller takes the line and page steps of a CScrollTool in its
// place: the owner decides how far a step goes (the table steps by rows,
// whose times are not evenly spaced) and sets the tool's position itself.
#pragma once

class CScrollTool;

class IMutableScroller {
public:
    // type: CScrollTool::ScrollType (0 line back, 1 page back, 2 page
    // forward, 3 line forward).
    virtual void Scroll(CScrollTool* tool, int type) = 0;

protected:
    ~IMutableScroller() = default;
};

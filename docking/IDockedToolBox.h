// IDockedToolBox: what the dock context reads and writes of a tool box while
// it is dragged and docked. The tool-box pane base implements it; a control
// bar that does not is treated as a tool bar.
#pragma once

#include "platform/afxwin/afxwin.h"

class IDockedToolBox {
public:
    // Sizes in pixels, the box's whole window: docked at the top or bottom
    // (horizontal), at the left or right (vertical), and in a floating frame.
    virtual CSize GetHorzSize() const = 0;
    virtual void SetHorzSize(CSize size) = 0;
    virtual CSize GetVertSize() const = 0;
    virtual void SetVertSize(CSize size) = 0;
    virtual CSize GetFloatSize() const = 0;
    virtual void SetFloatSize(CSize size) = 0;
    // What the box asks for when it comes into a row of its own.
    virtual CSize GetPreferredHorzSize() const = 0;
    virtual CSize GetPreferredVertSize() const = 0;
    // Set while the box is dragged: its row's layout keeps the box's size.
    virtual bool GetKeepSize() const = 0;
    virtual void SetKeepSize(bool keep) = 0;
    virtual bool IsMinimized() const = 0;
    // Brings a minimised box back to its size.
    virtual void Restore() = 0;

protected:
    ~IDockedToolBox() = default;
};

// IChoiceProperty lets a drop-down list store the entry the user picked.
#pragma once

class IChoiceProperty {
public:
    // Clamps where the kind knows its count, stores, defines and notifies.
    virtual void SetSelection(int index) = 0;

protected:
    ~IChoiceProperty() = default;
};

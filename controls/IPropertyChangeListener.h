// IPropertyChangeListener is how the owner of a property (a data-type plug-in, a
// document's signal) hears that the property's value changed.
#pragma once

class CProperty;

class IPropertyChangeListener {
public:
    // oldValue points at a temporary copy of the value before the change, in the
    // kind's value type (bool, absl::int128, double, a 32-bit colour, or the int
    // index of a choice kind); it is valid only during the call.
    virtual void OnPropertyChanged(CProperty* property, const void* oldValue) = 0;

protected:
    // Listeners are never owned through this interface.
    ~IPropertyChangeListener() = default;
};

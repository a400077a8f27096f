// CProperty is one named, typed value that the property grid shows and edits:
// the abstract base of every property kind, with a description, a read-only
// flag, a value-defined flag (false marks the mixed value of an intersection of
// several owners' properties) and change listeners.
#pragma once

#include <vector>

#include "controls/IPropertyChangeListener.h"
#include "platform/mfc/afx.h"

class CDC;
class CFont;
class CPropertyCtrl;

class CProperty {
public:
    CProperty(const CString& name, const CString& description, bool readOnly);
    virtual ~CProperty() = default;
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;

    // The value as copyable text; GetNoTextMarker() when there is nothing to copy.
    virtual CString GetText();
    // Draws the value into the value cell (grid client coordinates).
    virtual void Draw(CDC* dc, const CRect& valueCell) = 0;
    // Whether a typed character starts editing.
    virtual bool IsInputChar(UINT ch) = 0;
    // Starts editing because ch was typed while the property was selected.
    virtual void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) = 0;
    // A left click in the value cell; pointInCell is relative to its top-left corner.
    virtual void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) = 0;
    // Takes the value of a property of the same kind.
    virtual void CopyValueFrom(const CProperty& source) = 0;
    // Compares the values of two properties of the same kind.
    virtual bool IsValueEqual(const CProperty& other) const = 0;
    // A new heap property of the same kind with the same value and kind data:
    // empty name and description, not read-only, value defined, no listeners.
    virtual CProperty* CreateCopy() const = 0;

    // Registers a listener once; there is no removal, so a listener outlives
    // the property or dies with it. Listeners are not owned.
    void AddChangeListener(IPropertyChangeListener* listener);
    // Tells every listener, in the order they registered; listeners registered
    // during the call hear only later changes. An exception from a listener
    // passes to the caller, and the listeners after it miss this change.
    void NotifyChange(const void* oldValue);

    // A copy made by CreateCopy with this property's name, description and
    // flags, auto-delete set and no listeners; null when CreateCopy gives none.
    CProperty* Clone() const;
    // Both values defined, the same most-derived kind and equal values.
    bool HasSameValue(const CProperty& other) const;
    // Takes source's value (which defines this one) unless this property is
    // read-only, source's value is undefined or source is of another kind.
    void AssignValue(const CProperty& source);

    const CString& GetName() const { return m_name; }
    const CString& GetDescription() const { return m_description; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsValueDefined() const { return m_valueDefined; }
    bool IsAutoDelete() const { return m_autoDelete; }
    void SetName(const CString& name) { m_name = name; }
    void SetDescription(const CString& description) { m_description = description; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A group that the property is added to while the flag is set owns it.
    void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

protected:
    // The kinds' setters and committed edits define the value; a group
    // intersection marks a mixed value undefined.
    void SetValueDefined(bool defined) { m_valueDefined = defined; }
    friend class CPropertyGroup;

private:
    bool IsSameKind(const CProperty& other) const;

    CString m_name;  // shown in the name column; the lookup key (exact match)
    CString m_description;
    bool m_valueDefined = true;
    bool m_readOnly = false;
    std::vector<IPropertyChangeListener*> m_listeners;  // distinct, in registration order
    bool m_autoDelete = true;
};

// The control characters that an edit control must always receive (codes 0 to
// 17, Ctrl+V 22 and Ctrl+X 24): Backspace, Ctrl+C and the like.
bool IsEditControlChar(UINT ch);

// What CProperty::GetText gives when there is nothing to copy: tab, CR, CR, LF.
LPCWSTR GetNoTextMarker();

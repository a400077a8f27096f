// CStringProperty is a text edited in place. It never notifies its listeners.
// Its text is its own, or one that it shares with another thread: then every
// read and write of the text takes the lock that guards it.
#pragma once

#include "controls/CProperty.h"
#include "controls/IInPlaceEditInputFilter.h"
#include "platform/mfc/criticalsection.h"

class CStringProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    // Owns a copy of text; no lock.
    CStringProperty(const CString& name, const CString& description, const CString& text, bool readOnly);
    ~CStringProperty() override;

    // Shows text, which its owner keeps alive longer than this property and
    // writes under lock (null: no lock) from any thread. Not owned.
    void ShareText(CString* text, CCriticalSection* lock);

    // A copy of the text, under the lock.
    CString GetValue() const;
    // Stores the text and defines it, without notifying.
    void SetValue(const CString& text);

    // The text; empty when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    // Every character.
    bool IsInputChar(UINT ch) override;
    // Defines an undefined value as empty, then edits it (modified: leaving commits).
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    // Edits the text; an undefined value stays undefined unless the user types.
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    // Exact, case-sensitive.
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

    // Stores the trimmed text (also an empty one) and defines it; no notice.
    void ApplyText(CString text) override;
    bool AcceptChar(UINT ch, UINT repeatCount, UINT flags) override;

private:
    void StoreText(const CString& text);

    CString* m_text;
    CCriticalSection* m_lock = nullptr;  // not owned
    bool m_owned = true;                 // m_text is deleted with the property
};

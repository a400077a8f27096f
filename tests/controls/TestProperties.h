// Two small property kinds for tests of the property model: a notifying int
// and a silent text, each counting its live instances.
#pragma once

#include <utility>
#include <vector>

#include "controls/CProperty.h"

namespace testing_properties {

inline int g_liveProperties = 0;

class TestIntProperty : public CProperty {
public:
    TestIntProperty(const CString& name, int value, bool readOnly = false)
        : CProperty(name, L"", readOnly), m_value(value) { ++g_liveProperties; }
    ~TestIntProperty() override { --g_liveProperties; }

    int GetValue() const { return m_value; }
    // Notifies like the kinds' setters: always, with the value before.
    void SetValue(int value) {
        const int old = m_value;
        m_value = value;
        SetValueDefined(true);
        NotifyChange(&old);
    }

    void Draw(CDC*, const CRect&) override {}
    bool IsInputChar(UINT) override { return false; }
    void OnInputChar(CPropertyCtrl*, CFont*, CRect, UINT) override {}
    void OnClick(CPropertyCtrl*, CFont*, CRect, CPoint) override {}
    void CopyValueFrom(const CProperty& source) override {
        SetValue(static_cast<const TestIntProperty&>(source).m_value);
    }
    bool IsValueEqual(const CProperty& other) const override {
        return m_value == static_cast<const TestIntProperty&>(other).m_value;
    }
    CProperty* CreateCopy() const override { return new TestIntProperty(L"", m_value); }

private:
    int m_value;
};

class TestTextProperty : public CProperty {
public:
    TestTextProperty(const CString& name, const CString& text) : CProperty(name, L"", false), m_text(text) {
        ++g_liveProperties;
    }
    ~TestTextProperty() override { --g_liveProperties; }

    CString GetText() override { return m_text; }
    void Draw(CDC*, const CRect&) override {}
    bool IsInputChar(UINT) override { return false; }
    void OnInputChar(CPropertyCtrl*, CFont*, CRect, UINT) override {}
    void OnClick(CPropertyCtrl*, CFont*, CRect, CPoint) override {}
    void CopyValueFrom(const CProperty& source) override {
        m_text = static_cast<const TestTextProperty&>(source).m_text;
    }
    bool IsValueEqual(const CProperty& other) const override {
        return m_text == static_cast<const TestTextProperty&>(other).m_text;
    }
    CProperty* CreateCopy() const override { return new TestTextProperty(L"", m_text); }

private:
    CString m_text;
};

// A kind whose copy fails: clones of it are null.
class UncopyableProperty : public TestIntProperty {
public:
    using TestIntProperty::TestIntProperty;
    CProperty* CreateCopy() const override { return nullptr; }
};

// Records every notification: which property, and the old int value read during the call.
class RecordingListener final : public IPropertyChangeListener {
public:
    explicit RecordingListener(std::vector<std::pair<int, int>>* journal, int id) : m_journal(journal), m_id(id) {}
    void OnPropertyChanged(CProperty* property, const void* oldValue) override {
        last = property;
        m_journal->emplace_back(m_id, *static_cast<const int*>(oldValue));
    }
    CProperty* last = nullptr;

private:
    std::vector<std::pair<int, int>>* m_journal;
    int m_id;
};

}  // namespace testing_properties

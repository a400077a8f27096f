// OwnedPointerList is the property model's list of pointers to named objects
// that carry an auto-delete flag (properties in a group, groups in a tree), in
// display order, walked by POSITION.
//
// Whether the list owns an element is settled when the element is linked: by
// its auto-delete flag at that moment. An element linked without the flag is
// never touched again by the list's destructor, so its owner may destroy it
// first (a signal links its own group into every data-type plug-in's tree).
// An element linked with the flag is deleted unless the flag has been cleared
// since; that hands it back to the caller, who must keep it alive until the
// list is gone.
#pragma once

#include "platform/mfc/afx.h"

template <class T>
class OwnedPointerList {
public:
    OwnedPointerList() = default;
    ~OwnedPointerList() {
        for (POSITION pos = m_links.GetHeadPosition(); pos;) {
            const Link& link = m_links.GetNext(pos);
            if (link.owned && link.element->IsAutoDelete())
                delete link.element;
        }
    }
    OwnedPointerList(const OwnedPointerList&) = delete;
    OwnedPointerList& operator=(const OwnedPointerList&) = delete;

    void AddTail(T* element) { m_links.AddTail(MakeLink(element)); }
    void AddHead(T* element) { m_links.AddHead(MakeLink(element)); }
    // Unlinks the first entry that is this very object, without deleting it;
    // false when it is not in the list.
    bool Remove(const T* element) {
        for (POSITION pos = m_links.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            if (m_links.GetNext(pos).element == element) {
                m_links.RemoveAt(at);
                return true;
            }
        }
        return false;
    }

    // The first element whose name equals name exactly, else null.
    T* FindFirstNamed(const CString& name) const {
        for (POSITION pos = m_links.GetHeadPosition(); pos;) {
            T* element = m_links.GetNext(pos).element;
            if (element->GetName() == name)
                return element;
        }
        return nullptr;
    }

    // The element at pos, and pos moves on (null after the last).
    POSITION GetHeadPosition() const { return m_links.GetHeadPosition(); }
    T* GetNext(POSITION& pos) const { return m_links.GetNext(pos).element; }
    // Null when the list is empty.
    T* GetHead() const { return m_links.IsEmpty() ? nullptr : m_links.GetHead().element; }
    INT_PTR GetCount() const { return m_links.GetCount(); }

private:
    struct Link {
        T* element;
        bool owned;  // the auto-delete flag when the element was linked
    };

    static Link MakeLink(T* element) { return Link{element, element->IsAutoDelete()}; }

    CList<Link, const Link&> m_links{10};
};

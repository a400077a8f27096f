// Helpers for the property model's lists of pointers to named objects that
// carry an auto-delete flag (properties in a group, groups in a tree).
#pragma once

#include "platform/mfc/afx.h"

// The first element whose name equals name exactly, else null.
template <class T>
T* FindFirstNamed(const CList<T*, T*>& list, const CString& name) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        T* element = list.GetNext(pos);
        if (element->GetName() == name)
            return element;
    }
    return nullptr;
}

// Deletes the elements whose auto-delete flag is set; the list keeps its
// (then dangling) entries, so this is for destructors.
template <class T>
void DeleteAutoDeleteElements(CList<T*, T*>& list) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        T* element = list.GetNext(pos);
        if (element->IsAutoDelete())
            delete element;
    }
}

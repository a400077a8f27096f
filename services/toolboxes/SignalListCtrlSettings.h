// SignalListCtrlSettings is a document's choice of how the Signals tool box
// groups its signals: one level per data source, the levels of each signal's
// group text, and automatic levels cut from the signal's name at a separator.
// The document keeps one and saves it in its meta data; every tree built for
// the list keeps its own copy.
#pragma once

#include <cstdint>

#include "platform/mfc/afx.h"

namespace DM {
class XmlString;
}

class SignalListCtrlSettings {
public:
    // Marks a level of a group path that was cut from a name.
    static constexpr wchar_t kAutomaticMarker = L'\a';
    // Separates the levels of a group path (and of a signal's group text).
    static constexpr wchar_t kLevelSeparator = L'\t';

    SignalListCtrlSettings(bool includeSources, bool includeGroups)
        : m_includeSources(includeSources), m_includeGroups(includeGroups) {}

    // Reads the optional element "SignalListCtrlSettings" among the children of
    // the record's current element; each of its five children is required, and
    // a missing one keeps its field and counts as an error of the record. True
    // when the record has no errors afterwards.
    bool Load(DM::XmlString& record);
    // Writes the element; the result of closing it.
    bool Save(DM::XmlString& writer) const;

    // The explicit and automatic levels of a signal with that group text,
    // technical name and symbolic name: the group text, then (with AutoGroup)
    // every part of the chosen name before its last separator, each level
    // marked; the name's last part is the signal itself. Levels are joined by
    // kLevelSeparator.
    CString GetGroupPath(const CString& groupText, const CString& name, const CString& symbol) const;
    // The same for a signal that answers GetGroup, GetName and GetSymbol.
    template <class Signal>
    CString GetGroupPath(const Signal* signal) const {
        return GetGroupPath(signal->GetGroup(), signal->GetName(), signal->GetSymbol());
    }

    // A top level with one group per data source.
    bool m_includeSources;
    // Levels from each signal's group text and, with AutoGroup, automatic levels.
    bool m_includeGroups;
    bool m_autoGroup = false;
    // The name cut into automatic levels: 0 the technical name, else the symbolic one.
    std::int32_t m_autoGroupColumn = 0;
    // Any length; empty groups nothing.
    CString m_autoGroupSeparator = L"/";
};

// What the document and the views call of the six dockable tool boxes, found
// through GetToolBox. The boxes themselves come with the main frame; until
// then GetToolBox finds none, so no object of these classes exists and every
// caller takes its "no tool box" way (a document's default marker style is
// then 11, no marker). The operations answer as a box would that shows
// nothing.
#pragma once

#include <set>

#include "platform/afxwin/controlbar.h"

class COrvalenDoc;

namespace doc {
class FlagListEntry;
class Signal;
}  // namespace doc

// The dockable pane that every tool box is.
class CToolBox : public CControlBar {
public:
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}
};

// Signals (3005): the document's signals as a tree.
class CSignalToolBox : public CToolBox {
public:
    // Expands the groups above the signal, selects and focuses it alone.
    void SelectSignal(doc::Signal* signal) {}
    // Rebuilds the list from the active document.
    void UpdateList(bool clear, bool setFilterText, bool keepSelection) {}
    // Mirrors the document's selected and current signals into the list.
    virtual void UpdateSelection(COrvalenDoc* document) {}
    // The document the list shows, or null.
    COrvalenDoc* GetDocument() const { return nullptr; }
};

// Properties (3002): the merged property trees of the selected signals.
class CPropertyToolBox : public CToolBox {
public:
    // The selected signals; the box takes them over and leaves the set empty.
    using Selection = std::set<doc::Signal*>;

    // Shows the properties of the selection for an owner window; no owner and
    // an empty set show nothing.
    virtual bool SetSelection(CWnd* owner, Selection& selection) {
        selection.clear();
        m_owner = owner;
        return true;
    }
    // The window whose selection the box shows.
    virtual CWnd* GetSelectionOwner() const { return m_owner; }
    // The style of the default-marker choice when "DefaultMarkerEnabled" is
    // checked, else 11 (no marker).
    int GetDefaultMarkerStyle() const { return kNoMarkerStyle; }

private:
    static constexpr int kNoMarkerStyle = 11;
    CWnd* m_owner = nullptr;
};

// Video (3004): plays a document's recorded video in step with the cursor.
class CVideoToolBox : public CToolBox {
public:
    // With synchronisation on, selects the document's current signal.
    virtual void SelectCurrentSignal(COrvalenDoc* document) {}
};

// The Measure box's value section.
class CValueMeasureSection {
public:
    // "DrawMeasureValues": the graph draws the current signal's value lines
    // at the cursors.
    bool GetDrawMeasureValues() const { return m_drawMeasureValues; }
    void SetDrawMeasureValues(bool draw) { m_drawMeasureValues = draw; }

private:
    bool m_drawMeasureValues = false;
};

// Measure (3001): time, record and value measurements between the cursors.
class CMeasureToolBox : public CToolBox {
public:
    // Moves the floating box next to a screen point and shows it.
    virtual void ShowNear(int x, int y) {}
    CValueMeasureSection& GetValueSection() { return m_values; }

private:
    CValueMeasureSection m_values;
};

// Flag Description (3003): the description of one flag or group.
class CDescriptionToolBox : public CToolBox {
public:
    // Shows the entry's description; null clears it.
    virtual void SetFlag(doc::FlagListEntry* entry) { m_entry = entry; }
    virtual doc::FlagListEntry* GetFlag() const { return m_entry; }
    // Shows the box, a hidden floating one next to a screen point.
    virtual void ShowNear(int x, int y) {}

private:
    doc::FlagListEntry* m_entry = nullptr;
};

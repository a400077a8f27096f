// What the document and the views call of the dockable tool boxes. Interfaces
// only: GetToolBox (services/app/ToolBoxAccess.h) gives a box's window, and a
// caller cross-casts it with dynamic_cast to the interface it needs; a null
// answer (no box, or a box without that interface) takes the caller's "no tool
// box" way (a document's default marker style is then 11, no marker).
#pragma once

#include <set>

class COrvalenDoc;
class CWnd;
class IFlagDescriptionEditor;

namespace doc {
class FlagListEntry;
class Signal;
}  // namespace doc

// Signals (3005): the document's signals as a tree.
class ISignalToolBox {
public:
    // Expands the groups above the signal, selects and focuses it alone.
    virtual void SelectSignal(doc::Signal* signal) = 0;
    // Rebuilds the list from the active document.
    virtual void UpdateList(bool clear, bool setFilterText, bool keepSelection) = 0;
    // Mirrors the document's selected and current signals into the list.
    virtual void UpdateSelection(COrvalenDoc* document) = 0;
    // The document the list shows, or null.
    virtual COrvalenDoc* GetDocument() const = 0;

protected:
    ~ISignalToolBox() = default;
};

// Flags (3000): the active document's flags and groups.
class IFlagToolBox {
public:
    // Rebuilds the list from the active document; with clear, shows none.
    virtual void UpdateList(bool clear) = 0;
    // Hands the focused entry to the description editor again.
    virtual void UpdateDescriptionBox() = 0;
    // Selects and focuses the entry in the list.
    virtual void SelectFlag(doc::FlagListEntry* entry) = 0;
    // The editor that shows the focused entry's description (null: none).
    virtual void SetDescriptionEditor(IFlagDescriptionEditor* editor) = 0;

protected:
    ~IFlagToolBox() = default;
};

// Properties (3002): the merged property trees of the selected signals.
class IPropertyToolBox {
public:
    // The selected signals; the box takes them over and leaves the set empty.
    using Selection = std::set<doc::Signal*>;

    // Shows the properties of the selection for an owner window; no owner and
    // an empty set show nothing.
    virtual bool SetSelection(CWnd* owner, Selection& selection) = 0;
    // The window whose selection the box shows.
    virtual CWnd* GetSelectionOwner() const = 0;
    // The style of the default-marker choice when "DefaultMarkerEnabled" is
    // checked, else 11 (no marker).
    virtual int GetDefaultMarkerStyle() const = 0;
    // Merges the trees again from the current values of the shown selection.
    virtual bool RefreshProperties() = 0;

protected:
    ~IPropertyToolBox() = default;
};

// Video (3004): plays a document's recorded video in step with the cursor.
class IVideoToolBox {
public:
    // With synchronisation on, selects the document's current signal.
    virtual void SelectCurrentSignal(COrvalenDoc* document) = 0;
    // Rebuilds the list of videos from the active document; with clear, shows none.
    virtual void UpdateVideoList(bool clear) = 0;

protected:
    ~IVideoToolBox() = default;
};

// Measure (3001): time, record and value measurements between the cursors.
class IMeasureToolBox {
public:
    // Moves the floating box next to a screen point and shows it.
    virtual void ShowNear(int x, int y) = 0;
    // "DrawMeasureValues" of the value section: the graph draws the current
    // signal's value lines at the cursors.
    virtual bool GetDrawMeasureValues() const = 0;

protected:
    ~IMeasureToolBox() = default;
};

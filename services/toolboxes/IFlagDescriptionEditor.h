// IFlagDescriptionEditor is how the flag list and the graph panes reach the Flag Description
// box: it tells the box which entry has the focus and opens it near the
// mouse. The order of the operations is part of the interface and never
// changes.
#pragma once

namespace doc {
class FlagListEntry;
}

class IFlagDescriptionEditor {
public:
    // Screen coordinates; -1 for none.
    virtual void ShowNear(int x, int y) = 0;
    // The entry to show, or null; not owned. The list passes null before it
    // deletes the entry shown.
    virtual void SetFlag(doc::FlagListEntry* entry) = 0;
    // The entry shown, or null.
    virtual doc::FlagListEntry* GetFlag() = 0;
    // Whether the entry shown is a group; an entry must be shown.
    virtual bool IsGroupShown() = 0;

protected:
    ~IFlagDescriptionEditor() = default;
};

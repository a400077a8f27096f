// A tool-box hub that records what the program asks of it: installed for its
// lifetime, so the calls of views and documents that would reach the boxes
// can be checked. It has no boxes until a test gives it some; RecordingToolBoxes
// gives it five that record their calls and can be made windows, for the
// callers that use a box only while it is one.
#pragma once

#include <map>
#include <vector>

#include "document/FlagListEntry.h"
#include "platform/afxwin/afxwin.h"
#include "services/app/ToolBoxAccess.h"
#include "services/toolboxes/IFlagDescriptionEditor.h"
#include "services/toolboxes/ToolBoxInterfaces.h"

namespace test {

class RecordingToolBoxHub : public IToolBoxHub {
public:
    struct Notification {
        int kind;
        const void* sender;
        bool clear;
        bool operator==(const Notification&) const = default;
    };

    RecordingToolBoxHub() : m_previous(SetToolBoxHub(this)) {}
    ~RecordingToolBoxHub() { SetToolBoxHub(m_previous); }
    RecordingToolBoxHub(const RecordingToolBoxHub&) = delete;
    RecordingToolBoxHub& operator=(const RecordingToolBoxHub&) = delete;

    CWnd* GetToolBox(int id) override {
        const auto found = boxes.find(id);
        return found != boxes.end() ? found->second : nullptr;
    }
    CWnd* ShowToolBox(CFrameWnd*, int id, bool) override {
        shown.push_back(id);
        return nullptr;
    }
    void ShowFlagInToolBox(CFrameWnd*, doc::FlagListEntry* flag) override { flagsShown.push_back(flag); }
    void NotifyToolBoxes(int kind, const void* sender, bool clear) override {
        notifications.push_back({kind, sender, clear});
    }

    // The kinds notified, in order.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const Notification& n : notifications)
            kinds.push_back(n.kind);
        return kinds;
    }
    void Clear() {
        notifications.clear();
        shown.clear();
        flagsShown.clear();
    }

    std::map<int, CWnd*> boxes;  // by id; not owned
    std::vector<Notification> notifications;
    std::vector<int> shown;                         // tool-box ids
    std::vector<doc::FlagListEntry*> flagsShown;

private:
    IToolBoxHub* m_previous;
};

// Each answers as a box would that shows nothing, and records its calls.
class RecordingPropertyToolBox : public CWnd, public IPropertyToolBox {
public:
    struct Call {
        CWnd* owner;
        Selection selection;
        bool operator==(const Call&) const = default;
    };
    bool SetSelection(CWnd* owner, Selection& selection) override {
        calls.push_back({owner, selection});
        selection.clear();
        m_owner = owner;
        return true;
    }
    CWnd* GetSelectionOwner() const override { return m_owner; }
    int GetDefaultMarkerStyle() const override { return 11; }  // no marker
    bool RefreshProperties() override {
        ++refreshed;
        return true;
    }
    std::vector<Call> calls;
    int refreshed = 0;

private:
    CWnd* m_owner = nullptr;
};

class RecordingSignalToolBox : public CWnd, public ISignalToolBox {
public:
    void SelectSignal(doc::Signal*) override {}
    void UpdateList(bool, bool, bool) override {}
    void UpdateSelection(COrvalenDoc* document) override { mirrored.push_back(document); }
    COrvalenDoc* GetDocument() const override { return nullptr; }
    std::vector<COrvalenDoc*> mirrored;
};

class RecordingVideoToolBox : public CWnd, public IVideoToolBox {
public:
    void SelectCurrentSignal(COrvalenDoc* document) override { selected.push_back(document); }
    void UpdateVideoList(bool clear) override { updates.push_back(clear); }
    std::vector<COrvalenDoc*> selected;
    std::vector<bool> updates;  // clear of each
};

class RecordingMeasureToolBox : public CWnd, public IMeasureToolBox {
public:
    void ShowNear(int x, int y) override { shownAt.push_back(CPoint(x, y)); }
    bool GetDrawMeasureValues() const override { return drawMeasureValues; }
    std::vector<CPoint> shownAt;  // screen points
    bool drawMeasureValues = false;
};

class RecordingDescriptionToolBox : public CWnd, public IFlagDescriptionEditor {
public:
    void ShowNear(int x, int y) override { shownAt.push_back(CPoint(x, y)); }
    void SetFlag(doc::FlagListEntry* entry) override { m_entry = entry; }
    doc::FlagListEntry* GetFlag() override { return m_entry; }
    bool IsGroupShown() override { return m_entry != nullptr && m_entry->IsGroup(); }
    std::vector<CPoint> shownAt;  // screen points

private:
    doc::FlagListEntry* m_entry = nullptr;
};

// The Properties, Signals, Video, Measure and Flag Description boxes, given to
// a hub for this object's lifetime; hidden windows after MakeWindows.
class RecordingToolBoxes {
public:
    explicit RecordingToolBoxes(RecordingToolBoxHub& hub) : m_hub(hub) {
        for (const auto& [id, box] : All())
            m_hub.boxes[id] = box;
    }
    ~RecordingToolBoxes() {
        for (const auto& [id, box] : All()) {
            m_hub.boxes.erase(id);
            if (box->GetSafeHwnd() != nullptr)
                box->DestroyWindow();
        }
    }
    RecordingToolBoxes(const RecordingToolBoxes&) = delete;
    RecordingToolBoxes& operator=(const RecordingToolBoxes&) = delete;

    bool MakeWindows() {
        for (const auto& [id, box] : All())
            if (box->GetSafeHwnd() == nullptr &&
                !box->CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0))
                return false;
        return true;
    }

    RecordingPropertyToolBox properties;
    RecordingSignalToolBox signals;
    RecordingVideoToolBox video;
    RecordingMeasureToolBox measure;
    RecordingDescriptionToolBox description;

private:
    std::vector<std::pair<int, CWnd*>> All() {
        return {{kPropertiesToolBox, &properties},
                {kSignalsToolBox, &signals},
                {kVideoToolBox, &video},
                {kMeasureToolBox, &measure},
                {kFlagDescriptionToolBox, &description}};
    }

    RecordingToolBoxHub& m_hub;
};

}  // namespace test

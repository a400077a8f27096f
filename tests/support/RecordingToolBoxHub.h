// A tool-box hub without tool boxes that records what the program asks of it:
// installed for its lifetime, so the calls of views and documents that would
// reach the boxes can be checked.
#pragma once

#include <vector>

#include "app/services/ToolBoxAccess.h"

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

    CToolBox* GetToolBox(int) override { return nullptr; }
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

    std::vector<Notification> notifications;
    std::vector<int> shown;                         // tool-box ids
    std::vector<doc::FlagListEntry*> flagsShown;

private:
    IToolBoxHub* m_previous;
};

}  // namespace test

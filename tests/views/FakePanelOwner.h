// A window stand-in for panel trees in tests: it records repaints, capture,
// cursors and timers, and answers the cursor position and modifier keys that
// a test sets. ProbePanel records the mouse input it receives into a log that
// several probes share, and fills its rect with its colour when painted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/renderer/Brush.h"
#include "foundation/renderer/Renderer.h"
#include "views/layout/Panel.h"
#include "views/layout/PanelOwner.h"

namespace views_test {

using vis::layout::Panel;
using vis::layout::PointI;
using vis::layout::RectI;
using vis::layout::SizeI;

class FakePanelOwner : public vis::layout::PanelOwner {
public:
    void Invalidate(Panel* panel) override { invalidated.push_back(panel); }
    common::renderer::Renderer* CreateRenderer() override { return nullptr; }
    void ReleaseRenderer(common::renderer::Renderer*) override {}
    void SetCapture() override {
        ++captures;
        hasCapture = true;
    }
    void ReleaseCapture() override {
        ++releases;
        hasCapture = false;
    }
    void SetCursor(int kind) override { cursor = kind; }
    unsigned SetTimer(unsigned milliseconds, Panel* panel) override {
        timers[++lastTimer] = Timer{milliseconds, panel};
        return lastTimer;
    }
    void KillTimer(unsigned id) override { timers.erase(id); }
    PointI GetCursorPos() override { return cursorPos; }
    int GetModifierKeys() override { return modifiers; }

    // Runs a timer as the window would when it fires.
    void Fire(unsigned id) {
        const auto timer = timers.find(id);
        if (timer != timers.end())
            timer->second.panel->OnTimer(id);
    }

    struct Timer {
        unsigned milliseconds;
        Panel* panel;
    };
    std::vector<Panel*> invalidated;
    int captures = 0;
    int releases = 0;
    bool hasCapture = false;
    int cursor = -1;
    std::map<unsigned, Timer> timers;
    unsigned lastTimer = 0;
    PointI cursorPos;
    int modifiers = 0;
};

// A panel's priority and sizes.
struct PanelLimits {
    int priority = 0;
    SizeI preferred{100, 100};
    SizeI minimum{0, 0};
    SizeI maximum{30000, 30000};
};

class ProbePanel : public Panel {
public:
    using Limits = PanelLimits;

    ProbePanel(std::string name, std::vector<std::string>* log, Limits limits = {},
               common::renderer::Color color = common::renderer::Color(0x808080))
        : Panel("ProbePanel", limits.priority, limits.preferred, limits.minimum, limits.maximum),
          m_label(std::move(name)),
          m_log(log),
          m_color(color) {}

    // What HandleMouse answers for the slots (a leave is always handled).
    bool handles = true;
    // Paints far beyond its rect, to show the clip.
    bool spills = false;

    bool HandleMouse(int kind, PointI point, int flags, int delta) override {
        if (m_log) {
            std::string entry = m_label + ":" + std::to_string(kind);
            if (flags != 0)
                entry += " flags " + std::to_string(flags);
            if (kind == vis::layout::kMouseWheel)
                entry += " delta " + std::to_string(delta);
            m_log->push_back(entry);
        }
        return kind == vis::layout::kMouseLeave || handles;
    }
    void Paint(common::renderer::Renderer& renderer, const RectI& update) override {
        std::unique_ptr<common::renderer::Brush> brush(renderer.CreateBrush(m_color));
        const RectI area = spills ? RectI{-5000, -5000, 5000, 5000} : m_rect;
        renderer.FillRect(static_cast<float>(area.left), static_cast<float>(area.top),
                          static_cast<float>(area.Width()), static_cast<float>(area.Height()), brush.get());
    }

private:
    std::string m_label;
    std::vector<std::string>* m_log;
    common::renderer::Color m_color;
};

}  // namespace views_test

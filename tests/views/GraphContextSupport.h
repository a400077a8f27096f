// A graph context over a bare document, owned by the fake window of the
// layout tests and laid out at 1280 x 800: the tree as the graph window
// builds it, without a window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "document/Document.h"
#include "document/Flag.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/views/FakePanelOwner.h"
#include "views/graph/GraphContext.h"

namespace views_test {

using vis::graph::GraphContext;

constexpr std::int64_t kDay = 86'400'000'000'000;
constexpr std::int64_t kHour = 3'600'000'000'000;
constexpr std::int64_t kMinute = 60'000'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;
// 2026-01-05 00:00 UTC, in ns.
constexpr std::int64_t kDocumentStart = 1'767'571'200'000'000'000;

// "{left, top, right, bottom}", for comparing rectangles.
inline std::string ToText(const RectI& rect) {
    return "{" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + "}";
}

// Restores the process-wide view settings that a test changes.
class SettingsGuard {
public:
    SettingsGuard() : m_saved(Settings()) {}
    ~SettingsGuard() { Settings() = m_saved; }
    static vis::Settings& Settings() { return app::ProgramSettings::Instance()->GetVisSettings(); }

private:
    vis::Settings m_saved;
};

struct GraphSetup {
    int width = 1280;
    int height = 800;
    bool withFlagPanel = true;
    bool showSampleBar = true;
    std::int64_t length = 2 * kDay;  // of the document
    int horzScrollBarHeight = 16;    // as the system's
};

class GraphContextTest : public testing::Test {
public:
    void Build(GraphSetup setup = {}) {
        document.SetStartTime(kDocumentStart);
        document.SetEndTime(kDocumentStart + setup.length);
        context = std::make_unique<GraphContext>(nullptr, nullptr, renderer, &document);
        context->SetOwner(&owner);
        context->metrics.horzScrollBarHeight = setup.horzScrollBarHeight;
        context->BuildPanels(setup.withFlagPanel, setup.showSampleBar);
        context->SetRect(RectI{0, 0, setup.width, setup.height});
        context->OnDocumentChange(1, nullptr);  // opened
    }

    void ClearFlags() {
        doc::FlagList& flags = document.GetFlagList();
        while (!flags.empty())
            flags.DeleteFlag(const_cast<doc::Flag*>(*flags.begin()));
        flags.NumberChains();
    }

    doc::Document document;
    test::RecordingRenderer renderer{16, 16};
    FakePanelOwner owner;
    std::unique_ptr<GraphContext> context;
};

}  // namespace views_test

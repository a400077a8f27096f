// The JSON layout records of panels and containers.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "tests/views/FakePanelOwner.h"
#include "views/layout/ContainerPanel.h"
#include "views/layout/Layout.h"

namespace views_test {
namespace {

using vis::layout::ContainerPanel;
using vis::layout::HorzLayout;
using vis::layout::VertLayout;

// Sizes after SetRect: a keeps its 40 pixels at priority 1 and the column gets the other 160.
// Inside the column b keeps its height of 30 and c gets 70, both 160 wide. The expected records
// below follow from these numbers.
struct Tree {
    Tree() {
        root = std::make_shared<ContainerPanel>(std::make_shared<HorzLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                SizeI{30000, 30000});
        column = std::make_shared<ContainerPanel>(std::make_shared<VertLayout>(), 0, SizeI{100, 100}, SizeI{0, 0},
                                                  SizeI{30000, 30000});
        a = std::make_shared<ProbePanel>("a", nullptr, PanelLimits{1, {40, 100}});
        b = std::make_shared<ProbePanel>("b", nullptr, PanelLimits{1, {100, 30}});
        c = std::make_shared<ProbePanel>("c", nullptr);
        // The order of adding is the order of the saved records, and loading matches them to
        // children by position.
        column->AddPanels({b, c});
        root->AddPanels({a, column});
        root->SetRect(RectI{0, 0, 200, 100});
    }
    std::shared_ptr<ContainerPanel> root, column;
    std::shared_ptr<ProbePanel> a, b, c;
};

std::string Saved(const vis::layout::Panel& panel) {
    // Supplies the allocator that owns the record's memory, so it has to outlive the record. Being
    // declared first, it is destroyed last.
    rapidjson::Document document;
    rapidjson::Value record = panel.SaveLayout(document.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    record.Accept(writer);
    return buffer.GetString();
}

bool Load(vis::layout::Panel& panel, const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    return panel.LoadLayout(document);
}

TEST(LayoutRecords, ATreeSavesItsLeavesAndLoadsThemBack) {
    Tree tree;
    const std::string saved = Saved(*tree.root);
    // Compared as text, so the order of the keys counts too. A container writes only its panels
    // and no size of its own. Widths of 160 beside preferred widths of 100 show that both are
    // stored separately.
    EXPECT_EQ(saved,
              R"({"panels":[{"width":40,"height":100,"preferredWidth":40,"preferredHeight":100},)"
              R"({"panels":[{"width":160,"height":30,"preferredWidth":100,"preferredHeight":30},)"
              R"({"width":160,"height":70,"preferredWidth":100,"preferredHeight":100}]}]})");

    Tree other;
    // Changes one preferred and one current size first, so a load that restored only one kind, or
    // skipped the nested column, would fail the comparison.
    other.a->SetPreferredSize(7, 0);
    other.b->SetSize(3, 1);
    EXPECT_TRUE(Load(*other.root, saved));
    EXPECT_EQ(Saved(*other.root), saved);
}

TEST(LayoutRecords, AMalformedRecordIsRefusedAndKeepsWhatLoadedBeforeIt) {
    const char* cases[] = {
        "[]",
        R"({"children":[]})",
        R"({"panels":{}})",
        R"({"panels":[{"width":1,"height":2,"preferredWidth":3,"preferredHeight":4}]})",  // one record for two
        R"({"panels":[{"width":1,"height":2,"preferredWidth":3,"preferredHeight":4},{"panels":[{},{}]}]})",
        R"({"panels":[{"width":1,"height":2,"preferredWidth":3,"preferredHeight":"4"},{"panels":[{},{}]}]})",
        R"({"panels":[{"width":1,"height":2,"preferredWidth":3},{"panels":[{},{}]}]})",
    };
    for (const char* json : cases) {
        // A new tree for each case, since a refused load may already have changed some panels.
        Tree tree;
        EXPECT_FALSE(Load(*tree.root, json)) << json;
    }
    Tree tree;
    // The first record is complete and is applied to a. The load then fails at the column, which
    // has two children but finds an empty list, and a is not rolled back.
    EXPECT_FALSE(Load(*tree.root,
                      R"({"panels":[{"width":25,"height":60,"preferredWidth":3,"preferredHeight":4},{"panels":[]}]})"));
    EXPECT_EQ(tree.a->GetSize(0), 25);
    EXPECT_EQ(tree.a->GetSize(1), 60);
    EXPECT_EQ(tree.a->GetPreferredSize(0), 3);  // not clamped
}

}  // namespace
}  // namespace views_test

#include "datatypes/CSignalTypePlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/controls/TestProperties.h"

namespace {

using testing_properties::g_liveProperties;
using testing_properties::TestIntProperty;

// A plug-in with a value-range group of its own, as the numeric types have.
class RangePlugin : public CSignalTypePlugin {
public:
    RangePlugin() {
        m_range = new CPropertyGroup(L"Value Range");
        m_range->AddProperty(new TestIntProperty(L"Min", 0));
        GetPropertyTree()->AddGroup(m_range);
    }
    CPropertyGroup* GetRangeGroup() const { return m_range; }

private:
    CPropertyGroup* m_range;  // owned by the tree
};

// A signal as the document keeps it: its plug-ins first, then its own group
// and axis property, which it links into every plug-in's tree without
// auto-delete. Members go in reverse order, so its own go first.
struct SignalLike {
    SignalLike() : common(L"Common"), axis(L"Axis", 1) {
        common.SetAutoDelete(false);
        axis.SetAutoDelete(false);
        common.AddProperty(new TestIntProperty(L"Name", 2));
    }
    void Show(int dataType) {
        auto& plugin = plugins[dataType];
        if (plugin)
            return;
        plugin = std::make_unique<RangePlugin>();
        plugin->GetPropertyTree()->AddGroupFirst(&common);
        plugin->GetRangeGroup()->AddProperty(&axis);
    }

    std::map<int, std::unique_ptr<RangePlugin>> plugins;
    CPropertyGroup common;
    TestIntProperty axis;
};

TEST(SignalTypePluginTest, ASignalMayLinkItsOwnGroupsIntoEveryPluginAndDieFirst) {
    const int before = g_liveProperties;
    {
        SignalLike signal;
        signal.Show(9);
        signal.Show(5);
        CPropertyTree* tree = signal.plugins[5]->GetPropertyTree();
        EXPECT_EQ(tree->GetFirstGroup(), &signal.common);
        EXPECT_EQ(tree->FindGroup(L"Value Range")->FindProperty(L"Axis"), &signal.axis);
        EXPECT_EQ(g_liveProperties, before + 4);
    }
    EXPECT_EQ(g_liveProperties, before);
}

}  // namespace

// The plug-in registry and the two built-in containers: which info a data
// type id finds, what the containers hand out, and how registration copes
// with a broken container.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "datatypes/BuiltinPluginContainers.h"
#include "datatypes/CPluginDllInfo.h"
#include "datatypes/CPluginInfo.h"
#include "datatypes/CPluginManager.h"
#include "datatypes/CSignalTypePlugin.h"
#include "datatypes/MarkerStyleImages.h"
#include "datatypes/PluginContext.h"
#include "foundation/gui/MarkerImageFactory.h"
#include "tests/support/CapturedStandardError.h"

namespace plugin_registry_test {

namespace {

// One expected entry of the basic container: the index to ask for, and the type name and data type
// id that must come back.
struct Row {
    int index;
    const wchar_t* name;
    int dataTypeId;
};

// Index and id are separate numbers: index 2 is WORD with id 3, while index 3 is its BCD form with
// id 2. Id 18 does not occur here because VIDEO, in the other container, has it; together the two
// containers cover 0 to 24 without a gap.
const Row kBasicRows[] = {
    {0, L"BOOL", 0},          {1, L"BYTE", 1},       {2, L"WORD", 3},    {3, L"WORD (BCD)", 2},
    {4, L"INT", 7},           {5, L"INT (BCD)", 6},  {6, L"DWORD", 5},   {7, L"DWORD (BCD)", 4},
    {8, L"DINT", 9},          {9, L"DINT (BCD)", 8}, {10, L"ALARM", 12}, {11, L"TIME", 11},
    {12, L"REAL", 10},        {13, L"DOUBLE", 13},   {14, L"QINT", 15},  {15, L"QWORD", 14},
    {16, L"SIGNED BYTE", 16}, {17, L"CHAR", 17},     {18, L"WCHAR", 19}, {19, L"STR8", 21},
    {20, L"STR16", 22},       {21, L"STR32", 23},    {22, L"BLOB", 20},  {23, L"URL", 24},
};

// The container comes back through the out parameter. A fatal ASSERT cannot stand here, as it
// returns without a value, so a failed call is reported and the test goes on with whatever pointer
// was left.
CPluginDllInfo* BasicContainer() {
    CPluginDllInfo* container = nullptr;
    EXPECT_EQ(GetNumericPluginContainerDllInfo(&container), 0xA5A5F008u);
    return container;
}

CPluginDllInfo* VideoContainer() {
    CPluginDllInfo* container = nullptr;
    EXPECT_EQ(GetVideoPluginContainerDllInfo(&container), 0xA5A5F008u);
    return container;
}

TEST(BuiltinContainers, HandOutTheirTableByIndex) {
    CPluginDllInfo* basic = BasicContainer();
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->GetCount(), 24);
    EXPECT_EQ(basic->m_interfaceMagic, 0xA5B1AC10u);
    for (const Row& row : kBasicRows) {
        // The caller owns each info it asks for; the unique_ptr frees it even when a fatal
        // assertion leaves the loop.
        std::unique_ptr<CPluginInfo> info(basic->GetPluginInfo(row.index));
        ASSERT_NE(info, nullptr) << row.index;
        EXPECT_EQ(info->m_dataTypeName, row.name) << row.index;
        EXPECT_EQ(info->m_dataTypeId, row.dataTypeId) << row.index;
        EXPECT_EQ(info->m_pluginId, 1u);
        EXPECT_EQ(info->m_pluginName, L"Curve representation");
        // The info points back to the container that made it and does not own it.
        EXPECT_EQ(info->m_container, basic);
        ASSERT_NE(info->m_factory, nullptr);
    }
    CPluginDllInfo* video = VideoContainer();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetCount(), 1);
    std::unique_ptr<CPluginInfo> info(video->GetPluginInfo(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_dataTypeName, L"VIDEO");
    EXPECT_EQ(info->m_dataTypeId, 18);
    EXPECT_EQ(info->m_pluginId, 1u);
    EXPECT_EQ(info->m_pluginName, L"Curve representation");
    EXPECT_EQ(info->m_container, video);

    // 24 is the first index past the 24 rows, and -1 checks the lower end. Both must give null
    // rather than some neighbouring row.
    for (int outside : {-1, 24, 1000})
        EXPECT_EQ(CreateBuiltinTypePluginInfo(outside, basic), nullptr) << outside;
    // The video container has a single row, so index 1 is already outside.
    EXPECT_EQ(CreateVideoPluginInfo(1, video), nullptr);
}

// Each request of the basic types registers the marker-style images again, so
// that the property grid finds them whoever cleared the factory in between.
TEST(BuiltinContainers, AskedTwiceGiveTheSameRecordAndTheMarkerImages) {
    // Clearing the factory first means that the value seen afterwards can only come from the
    // request itself.
    SetMarkerImageFactory(nullptr);
    CPluginDllInfo* first = BasicContainer();
    EXPECT_EQ(GetMarkerImageFactory(), &GetMarkerStyleImages);
    SetMarkerImageFactory(nullptr);
    EXPECT_EQ(BasicContainer(), first);
    EXPECT_EQ(GetMarkerImageFactory(), &GetMarkerStyleImages);
    // The video container must leave the factory alone: it is cleared here and still null after
    // two requests. The test also ends with no factory set.
    SetMarkerImageFactory(nullptr);
    CPluginDllInfo* video = VideoContainer();
    EXPECT_EQ(VideoContainer(), video);
    EXPECT_NE(video, first);
    EXPECT_EQ(GetMarkerImageFactory(), nullptr);
}

// A registry as start-up leaves it.
class StartedRegistry : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs on a half-filled registry.
    // RegisterPlugins returns how many infos it took: 24 and then 1.
    void SetUp() override {
        ASSERT_EQ(manager.RegisterPlugins(BasicContainer()), 24);
        ASSERT_EQ(manager.RegisterPlugins(VideoContainer()), 1);
    }
    // Each test gets a fresh fixture and so its own registry, while the containers it registers
    // are the same records every time.
    CPluginManager manager;
};

TEST_F(StartedRegistry, EveryBuiltinIdFindsItsOwnPluginAndOthersTheDefault) {
    EXPECT_EQ(manager.GetDataTypeCount(), 25);
    // The ids of both containers form one run from 0 to 24, so a plain loop reaches them all.
    for (std::uint32_t id = 0; id <= 24; ++id) {
        CPluginInfo* info = manager.FindPluginInfo(id, 1);
        // A failed lookup gives the default info, not null, so the result is compared with that.
        ASSERT_NE(info, manager.GetDefaultPluginInfo()) << id;
        EXPECT_EQ(info->m_dataTypeId, static_cast<int>(id));
        EXPECT_EQ(info->m_pluginId, 1u);
    }
    // Id 18 comes from the second container, which shows that registering it added to the first
    // one's types.
    EXPECT_EQ(manager.FindPluginInfo(18, 1)->m_dataTypeName, L"VIDEO");

    // 25 is the first free id. 0xFFFFFFFF is the default info's own type id -1 seen as unsigned,
    // and 0 is its plug-in id; neither may match a registered type.
    struct Unknown {
        std::uint32_t dataTypeId;
        std::uint32_t pluginId;
    };
    // An unknown plug-in id of a known type finds the default, not the
    // type's other plug-in.
    for (Unknown unknown : {Unknown{25, 1}, Unknown{0xFFFFFFFFu, 1}, Unknown{0, 2}, Unknown{18, 0}}) {
        CPluginInfo* info = manager.FindPluginInfo(unknown.dataTypeId, unknown.pluginId);
        ASSERT_EQ(info, manager.GetDefaultPluginInfo()) << unknown.dataTypeId << "/" << unknown.pluginId;
    }
    CPluginInfo* fallback = manager.GetDefaultPluginInfo();
    EXPECT_EQ(fallback->m_container, nullptr);
    EXPECT_TRUE(fallback->m_pluginName.IsEmpty());
    EXPECT_TRUE(fallback->m_dataTypeName.IsEmpty());
    EXPECT_EQ(fallback->m_pluginId, 0u);
    EXPECT_EQ(fallback->m_dataTypeId, -1);
}

TEST_F(StartedRegistry, TheDefaultInfoMakesABarePluginThatKeepsTheContext) {
    PluginContext context;
    // Id 25 is unknown, so the lookup yields the default info, and its factory makes the plug-in.
    // The caller owns the result.
    std::unique_ptr<CSignalTypePlugin> plugin(manager.FindPluginInfo(25, 1)->CreatePlugin(&context));
    ASSERT_NE(plugin, nullptr);
    const CSignalTypePlugin& made = *plugin;
    // typeid of a reference to a polymorphic object gives its dynamic type, so a derived plug-in
    // would fail here.
    EXPECT_EQ(typeid(made), typeid(CSignalTypePlugin));
    EXPECT_EQ(plugin->GetPluginContext(), &context);
    EXPECT_EQ(plugin->GetMinHeight(), 50);
}

// The replaced infos are destroyed: the leak checker would report them.
TEST_F(StartedRegistry, ASecondRegistrationReplacesTheFirst) {
    EXPECT_EQ(manager.RegisterPlugins(BasicContainer()), 24);
    // Looked up only after the second registration, since pointers taken before it would now
    // dangle.
    CPluginInfo* after = manager.FindPluginInfo(5, 1);
    EXPECT_NE(after, manager.GetDefaultPluginInfo());
    EXPECT_EQ(after->m_dataTypeName, L"DWORD");
    // The count stays at 25 because the same type and plug-in ids replace entries instead of
    // adding new ones.
    EXPECT_EQ(manager.GetDataTypeCount(), 25);
}

// A container whose callback knows nothing at index 1 of 3.
CPluginInfo* GappedInfo(int index, CPluginDllInfo* container) {
    if (index == 1)
        return nullptr;
    // The registry takes over this heap object. Indices 0 and 2 become type ids 100 and 102, clear
    // of the built-in 0 to 24.
    auto* info = new CPluginInfo;
    info->m_container = container;
    info->m_pluginId = 7;
    info->m_dataTypeId = 100 + index;
    info->m_factory = CreateDefaultSignalTypePlugin;
    return info;
}

// A plug-in library's callback that throws at index 1 of 3: outside code,
// whose exception must not leave the registry.
CPluginInfo* ThrowingInfo(int index, CPluginDllInfo* container) {
    if (index == 1)
        throw std::runtime_error("broken container");
    return GappedInfo(index, container);
}

TEST(PluginRegistry, SkipsAndLogsAnIndexWithoutInfoOrWhoseCallbackThrows) {
    const std::pair<CPluginDllInfo::InfoCallback, const char*> cases[] = {
        {GappedInfo, "no plug-in at index 1 of 3"},
        {ThrowingInfo, "the plug-in at index 1 of 3 threw"},
    };
    for (const auto& [callback, logged] : cases) {
        SCOPED_TRACE(logged);
        // Declared before the manager, so it is destroyed after it and the infos' back pointers
        // stay valid for as long as the manager lives.
        CPluginDllInfo container(nullptr, nullptr, 3, callback);
        CPluginManager manager;
        ::setenv("ORVALEN_DEBUG_OUTPUT", "1", 1);
        // Both results live outside the inner scope, because they are checked only after the
        // capture has ended.
        std::string log;
        int registered = 0;
        {
            CapturedStandardError debugger;
            registered = manager.RegisterPlugins(&container);
            log = debugger.Text();
        }
        ::unsetenv("ORVALEN_DEBUG_OUTPUT");
        // Index 2 must still be registered after the failure at index 1: 3 - 1 = 2.
        EXPECT_EQ(registered, 2);
        EXPECT_NE(log.find(logged), std::string::npos) << log;
        EXPECT_EQ(manager.FindPluginInfo(100, 7)->m_dataTypeId, 100);
        EXPECT_EQ(manager.FindPluginInfo(101, 7), manager.GetDefaultPluginInfo());
        EXPECT_EQ(manager.FindPluginInfo(102, 7)->m_dataTypeId, 102);
    }
}

TEST(PluginRegistry, TheProgramHasOneRegistry) {
    ASSERT_NE(GetPluginManager(), nullptr);
    EXPECT_EQ(GetPluginManager(), GetPluginManager());
}

}  // namespace

}  // namespace plugin_registry_test

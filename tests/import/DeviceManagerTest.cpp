// A document's devices: one placeholder per data source, sorted by name, the
// document registered as listener of every source; and the empty import
// manager and missing sibling link.
#include <gtest/gtest.h>

#include <vector>

#include "import/services/DeviceManager.h"
#include "import/services/DovrentLink.h"
#include "import/services/ImportManager.h"
#include "storage/trace/DeviceSource.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tests/storage/SourceXmlSupport.h"
#include "tests/storage/TraceFileSupport.h"

namespace device_manager_test {

namespace {

using DM::StorageResult;

// Checks the devices a CDeviceManager makes for an opened trace, and how a changed signal list
// reaches the document. The fixture saves a trace, closes it, edits its XML blocks on disk to give
// each source a signal, and opens the result into handle. The first test restores the devices over
// that handle and counts notifications through CountingListener. The other tests need no trace:
// they check what the import manager, the sibling link and the base import filter answer when
// nothing is loaded behind them.
struct CountingListener : DM::ISignalListChangeListener {
    void OnSignalListChanged() override { ++calls; }
    int calls = 0;
};

class DeviceManagerTest : public test::TraceFolder {
protected:
    // A trace whose sources b, A and c each hold one signal.
    void SetUp() override {
        TraceFolder::SetUp();
        path = PathOf("devices.ovtrace");
        std::vector<std::uint32_t> sourceBlocks;
        {
            DM::TraceHandle maker;
            ASSERT_EQ(maker.Open(path.c_str(), true, false), StorageResult::Ok);
            for (const wchar_t* name : {L"b", L"A", L"c"}) {
                DM::Source* source = nullptr;
                ASSERT_EQ(maker->AddSource(&source, name, L"Bus", 4), StorageResult::Ok);
            }
            ASSERT_EQ(maker->Save(), StorageResult::Ok);
            // The block ids are taken while the maker is still open; they are needed after Close
            // to find each source's XML block.
            for (std::uint32_t slot : {0u, 1u, 2u})
                sourceBlocks.push_back(maker->GetSource(slot)->GetConfigBlockId());
            ASSERT_EQ(maker.Close(), StorageResult::Ok);
        }
        test::XmlBlocks blocks = test::ReadXmlBlocks(path);
        test::AddSignalsToSources(blocks, sourceBlocks,
                                  test::SignalElement("0", test::SignalFields().With("DirBlockId", "0")));
        std::filesystem::remove(path);
        test::WriteXmlFile(path, blocks);
        ASSERT_EQ(handle.Open(path.c_str(), false, false), StorageResult::Ok);
    }

    std::wstring path;
    DM::TraceHandle handle;
};

TEST_F(DeviceManagerTest, EverySourceGetsAPlaceholderDeviceSortedByName) {
    DeviceParams params;
    ClearDeviceParams(params);
    // Declared before the device manager, so it is destroyed after it and the listener pointer
    // stays valid for the manager's whole life.
    CountingListener document;
    CDeviceManager devices(handle, params, &document);
    devices.RestoreDevices();

    ASSERT_EQ(devices.GetDeviceCount(), 3);
    // The slots hold b, A, c, so the expected order A, b, c cannot come from the slot order.
    const wchar_t* names[] = {L"A", L"b", L"c"};
    for (int i = 0; i < 3; ++i) {
        CDevice* device = devices.GetDevice(i);
        EXPECT_EQ(device->GetSourceName(), names[i]);
        EXPECT_FALSE(device->IsActive());
        EXPECT_EQ(devices.FindDeviceBySource(device->GetDmSource()), device);
    }
    EXPECT_EQ(devices.FindDeviceBySource(nullptr), nullptr);
    // These three calls have no result to check: they only have to return on inactive devices, the
    // last one even with a null signal.
    devices.NotifyOpenDocument();
    devices.NotifySaveDocument();
    devices.GetDevice(0)->OnSignalSelected(nullptr, 0);

    // Both outputs start with the opposite of what is expected, so the checks fail if
    // GetStatusText leaves either untouched.
    CString status = L"old";
    bool allCanDisconnect = false;
    devices.GetStatusText(status, allCanDisconnect);
    EXPECT_TRUE(status.IsEmpty());
    EXPECT_TRUE(allCanDisconnect);

    // The document hears of every source's changed signal list.
    for (std::uint32_t slot : {0u, 1u, 2u})
        handle->GetSource(slot)->DetachSignals();
    // Three sources with one detach each make 3 calls; a source without the listener would leave
    // 2, one registered twice would give 4.
    EXPECT_EQ(document.calls, 3);
    EXPECT_FALSE(IsDeviceRecording());
}

TEST(ImportServices, NoImporterAndNoSiblingLink) {
    CImportManager& manager = GetImportManager();
    EXPECT_EQ(&GetImportManager(), &manager);
    EXPECT_FALSE(manager.HasFilters());
    for (int i = 0; i < CImportManager::kOlderFormatCount; ++i)
        EXPECT_EQ(manager.GetOlderFormatImporter(i), nullptr) << i;
    EXPECT_EQ(GetDovrentLink(), nullptr);
    EXPECT_FALSE(CDovrentLink::AnyArtifactAvailable(GetDovrentLink()));
}

TEST(ImportServices, AFilterKeepsItsPathWithoutQuotes) {
    // The C++ escapes put a real double quote at each end of the path, and GetPath must return it
    // without them.
    CImportFilter filter(L"\"/data/old.ov3trace\"");
    EXPECT_EQ(filter.GetPath(), L"/data/old.ov3trace");
    EXPECT_FALSE(filter.CanImport());
    EXPECT_FALSE(filter.ImportToFile(L"/tmp/new.ovtrace", true));
    CString text = L"x";
    EXPECT_TRUE(filter.GetFilterString(text).IsEmpty());
}

}  // namespace

}  // namespace device_manager_test

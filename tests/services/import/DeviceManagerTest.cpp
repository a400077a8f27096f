// A document's devices: one per data source, from the driver of the source's
// type or the placeholder, sorted by name; devices added, attached and
// removed by import filters; a failing trace while a removed source's signals
// are purged; a trace opened as a document; and the empty import manager and
// missing sibling link.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "services/import/DeviceManager.h"
#include "services/import/ImportManager.h"
#include "services/remote/DovrentLink.h"
#include "storage/container/File.h"
#include "storage/container/Win32FileException.h"
#include "storage/trace/DeviceSource.h"
#include "storage/trace/Source.h"
#include "storage/trace/Trace.h"
#include "storage/trace/TraceHandle.h"
#include "tests/document/OrvalenDocSupport.h"
#include "tests/storage/TraceFileSupport.h"
#include "tools/TraceFileWriter.h"

namespace device_manager_test {

namespace {

using DM::StorageResult;

// Runs the device manager over small traces written for each test, and at the end over a document
// and the import services. The fixture writes a trace, opens it through a handle and lets the
// manager restore one device per source. Drivers must be registered before that, because restoring
// is when a source's type is matched with them. Added devices have a source in the trace at once
// but belong to the manager only after attaching. This listener takes the document's place and
// counts the changes reported to it.
struct CountingListener : DM::ISignalListChangeListener {
    void OnSignalListChanged() override { ++calls; }
    int calls = 0;
};

// A source of the written trace: its name and type index; with a signal of
// 30 samples in three blocks when withSignal is set.
struct SourceSpec {
    std::wstring name;
    // The tests register no driver for type 0, so such a source gets the placeholder.
    std::int32_t typeIndex = 0;
    bool withSignal = false;
};

// A driver's device that opens or refuses to; counts the live ones.
class DriverDevice : public CDeviceVoidImpl {
public:
    // Counting in the constructor and destructor reveals a device that the manager dropped without
    // destroying it, which its device list alone would not show.
    DriverDevice(const DeviceParams& params, bool opens) : CDeviceVoidImpl(params), m_opens(opens) { ++live; }
    bool Open() override { return m_opens; }

    static inline int live = 0;

protected:
    // Protected, so a test can neither delete such a device directly nor create one on the stack.
    ~DriverDevice() override { --live; }

private:
    bool m_opens;
};

CDevice* MakeOpeningDevice(const DeviceParams& params) { return new DriverDevice(params, true); }
CDevice* MakeRefusingDevice(const DeviceParams& params) { return new DriverDevice(params, false); }
CDevice* MakeNoDevice(const DeviceParams&) { return nullptr; }

// Puts records into the program's device-driver list, which nothing else
// fills; FreeDeviceDlls empties it again.
struct DriverList : CDeviceDllList {
    // The list's container is not public. Naming it through the derived class is allowed and
    // yields a pointer to a member of the base, which can then be applied to the program's own
    // list object. The list keeps the address of the record, so the record has to stay alive until
    // FreeDeviceDlls.
    static void Add(CDeviceDllInfo& info) { (GetDeviceDllList().*(&DriverList::m_dlls)).Add(&info); }
};

constexpr std::int32_t kDriverType = 7;

class DeviceManagerTest : public test::TraceFolder {
protected:
    // The manager goes first, while the trace and the driver records its devices came from still
    // exist. Only then are the drivers freed and the live count checked. The file factory is
    // shared by the whole program and is put back for the next test.
    void TearDown() override {
        devices.reset();
        FreeDeviceDlls();
        EXPECT_EQ(DriverDevice::live, 0);
        DM::TraceHandle::SetFileFactory(nullptr);
        TraceFolder::TearDown();
    }

    // Writes the trace with the sources in slots 0, 1, ... and opens it.
    void Open(const std::vector<SourceSpec>& sources, bool readOnly = false) {
        path = PathOf("devices.ovtrace");
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), StorageResult::Ok);
        for (std::uint32_t slot = 0; slot < sources.size(); ++slot) {
            writer.AddSource(slot, sources[slot].name, L"Bus", sources[slot].typeIndex);
            if (!sources[slot].withSignal)
                continue;
            const std::size_t signal = writer.AddSignal(slot, 0, L"Counter", 9, 4);
            // Stamps and values run on across the blocks: block 2 with i = 5 gives the stamp
            // 25,000,000 and the value 25.
            for (int block = 0; block < 3; ++block) {
                std::vector<std::int64_t> stamps;
                std::vector<std::int32_t> values;
                for (int i = 0; i < 10; ++i) {
                    stamps.push_back((block * 10 + i) * 1'000'000LL);
                    values.push_back(block * 10 + i);
                }
                ASSERT_EQ(writer.AppendBlock(signal, stamps, tools::EncodeFixedSamples(values)), StorageResult::Ok);
            }
        }
        // The writer has to finish the file before the handle opens the same path.
        ASSERT_EQ(writer.Close(), StorageResult::Ok);
        ASSERT_EQ(handle.Open(path.c_str(), false, readOnly), StorageResult::Ok);
        // A test that calls Open again has to drop the old manager and close the handle first,
        // since both are reused here.
        devices = std::make_unique<CDeviceManager>(handle, params, &document);
        devices->RestoreDevices();
    }

    std::vector<std::wstring> DeviceNames() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < devices->GetDeviceCount(); ++i)
            names.emplace_back(devices->GetDevice(i)->GetSourceName().GetString());
        return names;
    }

    // GetSourceCount counts slots, and a slot can be without a source, so the occupied ones are
    // counted one by one.
    int OccupiedSlots() const {
        int count = 0;
        for (std::uint32_t slot = 0; slot < handle->GetSourceCount(); ++slot)
            count += handle->GetSource(slot) != nullptr;
        return count;
    }

    // A driver of the type in the program's driver list.
    void AddDriver(std::int32_t typeIndex, CDeviceDllInfo::DeviceFactory factory) {
        // Held by pointer, so the address given to the list stays valid when the vector grows.
        drivers.push_back(std::make_unique<CDeviceDllInfo>(nullptr, typeIndex, factory));
        DriverList::Add(*drivers.back());
    }

    std::vector<std::unique_ptr<CDeviceDllInfo>> drivers;  // outlive the list's use of them
    std::wstring path;
    DeviceParams params;  // zeroed, as the document's template before it fills it
    CountingListener document;
    DM::TraceHandle handle;
    std::unique_ptr<CDeviceManager> devices;  // before the handle goes
};

TEST_F(DeviceManagerTest, EverySourceGetsAPlaceholderDeviceSortedByName) {
    // The slots hold b, A, c but the devices come out as A, b, c: a device's index is not its
    // source's slot.
    Open({{L"b", 0, true}, {L"A", 0, true}, {L"c", 0, true}});

    ASSERT_EQ(DeviceNames(), (std::vector<std::wstring>{L"A", L"b", L"c"}));
    for (int i = 0; i < 3; ++i) {
        CDevice* device = devices->GetDevice(i);
        EXPECT_NE(dynamic_cast<CDeviceVoidImpl*>(device), nullptr);
        EXPECT_FALSE(device->IsActive());
        EXPECT_EQ(devices->FindDeviceBySource(device->GetDmSource()), device);
    }
    EXPECT_EQ(devices->FindDeviceBySource(nullptr), nullptr);
    // The notifications have nothing to do on a placeholder, but they must get through without a
    // signal or an active device.
    devices->NotifyOpenDocument();
    devices->NotifySaveDocument();
    devices->GetDevice(0)->OnSignalSelected(nullptr, 0);

    // Placeholders are never active: closing the document asks nothing.
    CString status = L"old";
    // Both outputs start with the opposite of the expected result, so the call has to set them.
    bool allCanDisconnect = false;
    devices->GetStatusText(status, allCanDisconnect);
    EXPECT_TRUE(status.IsEmpty());
    EXPECT_TRUE(allCanDisconnect);

    // The document hears of every source's changed signal list.
    for (std::uint32_t slot : {0u, 1u, 2u})
        handle->GetSource(slot)->DetachSignals();
    EXPECT_EQ(document.calls, 3);
    EXPECT_FALSE(IsDeviceRecording());
}

TEST_F(DeviceManagerTest, AnAddedDeviceGetsATrimmedUniqueNameBelowTheDeviceLimit) {
    struct Case {
        const char* name;
        std::vector<std::wstring> existing;
        const wchar_t* requested;
        const wchar_t* expected;  // null: no device and no source
    };
    std::vector<std::wstring> sixteen;
    // The names S0 to S15 fill the manager up to its limit.
    for (int i = 0; i < kMaxDevices; ++i)
        sixteen.push_back(L"S" + std::to_wstring(i));
    // A taken name gets the first free number from 2 on. A number already in the request is
    // replaced and not added to: "Bus (2)" becomes "Bus (3)" and not "Bus (2) (2)". The names
    // differ by case too, so "Bus" is free beside "bus".
    const Case cases[] = {
        {"free name", {L"CAN"}, L"Bus", L"Bus"},
        {"blanks trimmed, name taken", {L"Bus"}, L"  Bus  ", L"Bus (2)"},
        {"next free number", {L"Bus", L"Bus (2)"}, L"  Bus  ", L"Bus (3)"},
        {"a numbered name renumbered", {L"Bus", L"Bus (2)"}, L"Bus (2)", L"Bus (3)"},
        {"the comparison is exact", {L"bus"}, L"Bus", L"Bus"},
        {"16 devices", sixteen, L"Bus", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager goes before the handle is closed, since its devices refer to the sources of
        // that trace.
        devices.reset();
        handle.Close();
        std::vector<SourceSpec> sources;
        for (const std::wstring& name : c.existing)
            sources.push_back({name});
        Open(sources);
        const int slots = OccupiedSlots();

        CDevice* device = devices->AddDevice(c.requested, L"Driver", 5);
        // At the limit the request is refused before a source is created, so the trace keeps its
        // slots as they were.
        if (c.expected == nullptr) {
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(OccupiedSlots(), slots);
            continue;
        }
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetSourceName(), c.expected);
        EXPECT_EQ(device->GetSource()->GetTypeIndex(), 5);
        EXPECT_EQ(device->GetDmSource()->GetTypeName(), L"Driver");
        // Not the manager's until attached; removing takes the source away.
        EXPECT_EQ(devices->GetDeviceCount(), static_cast<int>(c.existing.size()));
        EXPECT_EQ(OccupiedSlots(), slots + 1);
        devices->RemoveDevice(device);
        EXPECT_EQ(OccupiedSlots(), slots);
    }
}

TEST_F(DeviceManagerTest, AnAttachedDeviceBelongsToTheManagerAndIsNotRemoved) {
    Open({{L"CAN", 3}});
    CDevice* device = devices->AddDevice(L"Bus", L"Driver", 5);
    ASSERT_NE(device, nullptr);
    // The new device exists, but a search by type covers only attached devices.
    EXPECT_TRUE(devices->GetDevicesOfType(5).empty());

    devices->AttachDevice(device);
    // Attaching reports one change to the document; the restored device before it reported none.
    EXPECT_EQ(document.calls, 1);
    ASSERT_EQ(devices->GetDeviceCount(), 2);
    EXPECT_EQ(devices->GetDevicesOfType(5), std::vector<CDevice*>{device});
    EXPECT_EQ(devices->GetDevicesOfType(3), std::vector<CDevice*>{devices->FindDeviceBySource(handle->GetSource(0))});
    EXPECT_TRUE(devices->GetDevicesOfType(4).empty());

    // Attaching again and removing an attached device change nothing.
    devices->AttachDevice(device);
    devices->RemoveDevice(device);
    // The count is still 1, so the repeated attach was not reported either.
    EXPECT_EQ(document.calls, 1);
    EXPECT_EQ(devices->GetDeviceCount(), 2);
    EXPECT_EQ(OccupiedSlots(), 2);
    EXPECT_EQ(devices->FindDeviceBySource(device->GetDmSource()), device);
}

TEST_F(DeviceManagerTest, TheFirstDriverOfASourcesTypeMakesItsDeviceOrLeavesAPlaceholder) {
    struct Case {
        const char* name;
        std::vector<CDeviceDllInfo::DeviceFactory> drivers;  // all of the driver type
        bool readOnly;
        bool driverDevice;  // the type's source gets the driver's device
    };
    // The search ends at the first driver of the type, whatever comes of it: a driver that makes
    // no device hides the second one, which could. A refusal to open and a read-only trace both
    // end in the placeholder.
    const Case cases[] = {
        {"a driver's device that opens", {MakeOpeningDevice}, false, true},
        {"a driver's device that refuses to open", {MakeRefusingDevice}, false, false},
        {"the first driver makes none: no further search", {MakeNoDevice, MakeOpeningDevice}, false, false},
        {"a read-only trace", {MakeOpeningDevice}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.reset();
        handle.Close();
        // The list holds addresses of the records, so it is emptied before the records are
        // destroyed.
        FreeDeviceDlls();
        drivers.clear();
        // A driver of another type stands first, so taking the first record without comparing
        // types would give the wrong device.
        AddDriver(kDriverType + 1, MakeOpeningDevice);  // another type first
        for (auto factory : c.drivers)
            AddDriver(kDriverType, factory);
        Open({{L"Other", 0}, {L"Driven", kDriverType}}, c.readOnly);

        // "Driven" sorts before "Other", so index 0 is the source with the driver type although it
        // lies in slot 1.
        ASSERT_EQ(DeviceNames(), (std::vector<std::wstring>{L"Driven", L"Other"}));
        EXPECT_EQ(dynamic_cast<DriverDevice*>(devices->GetDevice(0)) != nullptr, c.driverDevice);
        EXPECT_NE(dynamic_cast<CDeviceVoidImpl*>(devices->GetDevice(1)), nullptr);
        // DriverDevice derives from the placeholder class, so the cast above would accept it as
        // well; this one rules it out.
        EXPECT_EQ(dynamic_cast<DriverDevice*>(devices->GetDevice(1)), nullptr);
        // A device that refused to open must be gone by now and not merely replaced in the list.
        EXPECT_EQ(DriverDevice::live, c.driverDevice ? 1 : 0);
        devices.reset();
        EXPECT_EQ(DriverDevice::live, 0);
    }
}

TEST_F(DeviceManagerTest, AnAttachedDriverDeviceThatRefusesToOpenGivesWayToAPlaceholder) {
    AddDriver(kDriverType, MakeRefusingDevice);
    Open({{L"CAN"}});
    CDevice* device = devices->AddDevice(L"Bus", L"Driver", kDriverType);
    // Adding makes the driver's device without acting on its refusal; that comes only with
    // attaching.
    ASSERT_NE(dynamic_cast<DriverDevice*>(device), nullptr);
    // Fetched now, because attaching destroys the device and its pointer cannot be used
    // afterwards. The source survives and leads to the replacement.
    DM::Source* source = device->GetDmSource();

    devices->AttachDevice(device);
    EXPECT_EQ(DriverDevice::live, 0);
    CDevice* attached = devices->FindDeviceBySource(source);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(dynamic_cast<DriverDevice*>(attached), nullptr);
    // The replacement is built on the same source, so the name is kept.
    EXPECT_EQ(attached->GetSourceName(), L"Bus");
    EXPECT_EQ(devices->GetDeviceCount(), 2);
    // Swapping in the placeholder counts as part of the attach and is not reported separately.
    EXPECT_EQ(document.calls, 1);
}

// Fails every read and write while the shared switch is on.
class FailingFile : public io::File {
public:
    // The switch is shared with the test, which can turn it on after the trace has been opened and
    // the file belongs to the handle.
    explicit FailingFile(std::shared_ptr<std::atomic<bool>> failing) : m_failing(std::move(failing)) {}

    // The check comes before the base call, so a failing read leaves the buffer alone.
    std::uint32_t ReadAt(std::uint64_t position, void* buffer, std::uint32_t count) override {
        FailIfSwitchedOn();
        return io::File::ReadAt(position, buffer, count);
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        FailIfSwitchedOn();
        return io::File::Read(buffer, count);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        FailIfSwitchedOn();
        io::File::Write(buffer, count);
    }

private:
    void FailIfSwitchedOn() {
        if (m_failing->load()) {
            ::SetLastError(ERROR_GEN_FAILURE);
            // Turns the error code set just before into the exception that a real disk error would
            // raise.
            io::ThrowLastError();
        }
    }

    std::shared_ptr<std::atomic<bool>> m_failing;
};

TEST_F(DeviceManagerTest, RemovingADeviceStopsAtTheFirstFailedPurgeStep) {
    auto failing = std::make_shared<std::atomic<bool>>(false);
    // The factory has to be in place before Open, as the files are created while the trace is
    // opened. The switch is still off, so writing and opening succeed.
    DM::TraceHandle::SetFileFactory([failing] { return std::make_unique<FailingFile>(failing); });
    Open({{L"CAN", 0, true}});
    // A detached signal whose blocks the purge cannot reach on a failing disk.
    handle->GetSource(0)->DetachSignals();
    // Added while the disk still works; only the removal is to meet the failure.
    CDevice* device = devices->AddDevice(L"Bus", L"Driver", 5);
    ASSERT_NE(device, nullptr);

    failing->store(true);
    devices->RemoveDevice(device);  // returns instead of trying for ever
    // The source of the removed device is gone even though the purge failed; the slot left is that
    // of CAN.
    EXPECT_EQ(OccupiedSlots(), 1);
    std::uint32_t remaining = 0;
    // A direct call fails as well and reports the one detached signal as still waiting, so the
    // failed removal did not lose it.
    EXPECT_NE(handle->PurgeDetachedSignals(remaining), StorageResult::Ok);
    EXPECT_EQ(remaining, 1u);
    // Off again before TearDown, so that closing the trace can reach the file.
    failing->store(false);
}

class DocumentDevicesTest : public doc_test::DocumentTest {};

TEST_F(DocumentDevicesTest, AnOpenedTraceGivesEverySourceAPlaceholderAndClosingAsksNothing) {
    const std::wstring path = PathOf("document.ovtrace");
    {
        tools::TraceFileWriter writer;
        ASSERT_EQ(writer.Create(path), StorageResult::Ok);
        // The slots get the names b, A and c, one letter each, so the document's list has to be
        // sorted as well.
        for (std::uint32_t slot = 0; slot < 3; ++slot)
            writer.AddSource(slot, std::wstring{L"bAc"[slot]});
        ASSERT_EQ(writer.Close(), StorageResult::Ok);
    }
    COrvalenDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // Belongs to the document, so it must not be used after Close.
    CDeviceManager& devices = document->GetDeviceManager();
    ASSERT_EQ(devices.GetDeviceCount(), 3);
    const wchar_t* names[] = {L"A", L"b", L"c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(devices.GetDevice(i)->GetSourceName(), names[i]);
        EXPECT_NE(dynamic_cast<CDeviceVoidImpl*>(devices.GetDevice(i)), nullptr);
    }
    // With no active device and no change there is nothing to ask: saving agrees at once and no
    // message box was recorded.
    EXPECT_TRUE(document->SaveModified());
    EXPECT_TRUE(boxes.empty());
    Close(document);
}

TEST(ImportServices, NoImporterAndNoSiblingLink) {
    CImportManager& manager = GetImportManager();
    // Both calls must give the same object, since filters registered through one are looked up
    // through the other.
    EXPECT_EQ(&GetImportManager(), &manager);
    EXPECT_FALSE(manager.HasFilters());
    for (int i = 0; i < CImportManager::kOlderFormatCount; ++i)
        EXPECT_EQ(manager.GetOlderFormatImporter(i), nullptr) << i;
    EXPECT_EQ(GetDovrentLink(), nullptr);
    // The check accepts the null link and answers no, so callers need not test the link first.
    EXPECT_FALSE(CDovrentLink::AnyArtifactAvailable(GetDovrentLink()));
}

TEST(ImportServices, AFilterKeepsItsPathWithoutQuotes) {
    // The path arrives in quotes, as on a command line, and is stored without them.
    CImportFilter filter(L"\"/data/old.ov3trace\"");
    EXPECT_EQ(filter.GetPath(), L"/data/old.ov3trace");
    // The base filter can import nothing; importing reports failure instead of writing a trace.
    EXPECT_FALSE(filter.CanImport());
    EXPECT_FALSE(filter.ImportToFile(L"/tmp/new.ovtrace", true));
    // Starts with text, so an empty result cannot simply be the untouched argument.
    CString text = L"x";
    EXPECT_TRUE(filter.GetFilterString(text).IsEmpty());
}

}  // namespace

}  // namespace device_manager_test

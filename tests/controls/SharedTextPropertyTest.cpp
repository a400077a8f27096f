// A text property whose text another thread writes under a shared lock while
// the grid paints it. Run under ThreadSanitizer to check the locking
// (cmake -DORV_TSAN=ON); under the other builds it checks the shared text.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "GridFixture.h"
#include "controls/CStringProperty.h"

namespace shared_text_property_test {

using namespace grid_test;

namespace {

using SharedText = GridFixture;

TEST_F(SharedText, AnotherThreadWritesTheTextWhileTheGridPaintsIt) {
    CCriticalSection lock;
    CString text = L"start";
    auto tree = std::make_unique<CPropertyTree>();
    auto* group = new CPropertyGroup(L"Source");
    auto* property = new CStringProperty(L"Data Source", L"", L"", true);
    property->ShareText(&text, &lock);
    group->AddProperty(property);
    tree->AddGroup(group);
    Show(tree.get());

    constexpr int kWrites = 500;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= kWrites; ++i) {
            lock.Lock();
            text.Format(L"value %d", i);
            lock.Unlock();
        }
        done = true;
    });
    int paints = 0;
    do {
        grid.Invalidate();
        grid.UpdateWindow();
        ++paints;
    } while (!done);
    writer.join();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(property->GetText(), CString(L"value 500"));
    // Writes through the property land in the shared text, under the lock.
    property->ApplyText(L"  typed  ");
    lock.Lock();
    EXPECT_EQ(text, CString(L"typed"));
    lock.Unlock();
}

}  // namespace

}  // namespace shared_text_property_test

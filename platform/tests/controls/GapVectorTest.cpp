// The list view's row store against a plain vector: runs of insertions in
// one place, removals on either side of the gap, growth, clearing and a new
// order given whole keep the same elements in the same order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/controls/internal/gapvector.h"

namespace gap_vector_test {
namespace {

using platform::controls::GapVector;

std::vector<std::string> Contents(const GapVector<std::string>& store) {
    std::vector<std::string> out;
    for (const std::string& element : store)
        out.push_back(element);
    return out;
}

TEST(GapVector, KeepsTheOrderOfAVectorThroughInsertionsAndRemovals) {
    GapVector<std::string> store;
    std::vector<std::string> model;
    // A refill: new rows inserted one after another in front of the old ones,
    // then the old ones removed from the back.
    for (int i = 0; i < 40; ++i) {
        store.insert(store.size(), "old " + std::to_string(i));
        model.push_back("old " + std::to_string(i));
    }
    for (int i = 0; i < 50; ++i) {
        store.insert(static_cast<std::size_t>(i), "new " + std::to_string(i));
        model.insert(model.begin() + i, "new " + std::to_string(i));
    }
    ASSERT_EQ(Contents(store), model);
    for (int i = 89; i >= 50; --i) {
        store.erase(static_cast<std::size_t>(i));
        model.erase(model.begin() + i);
    }
    ASSERT_EQ(Contents(store), model);

    std::mt19937 random(11);
    for (int step = 0; step < 2000; ++step) {
        const bool insert = model.empty() || random() % 3 != 0;
        if (insert) {
            const std::size_t at = random() % (model.size() + 1);
            store.insert(at, std::to_string(step));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), std::to_string(step));
        } else {
            const std::size_t at = random() % model.size();
            store.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(store.size(), model.size());
        const std::size_t probe = model.empty() ? 0 : random() % model.size();
        if (!model.empty())
            ASSERT_EQ(store[probe], model[probe]) << step;
    }
    EXPECT_EQ(Contents(store), model);

    store.assign({"c", "b", "a"});
    EXPECT_EQ(Contents(store), (std::vector<std::string>{"c", "b", "a"}));
    store.insert(1, "x");
    EXPECT_EQ(Contents(store), (std::vector<std::string>{"c", "x", "b", "a"}));
    store.clear();
    EXPECT_TRUE(store.empty());
    store.insert(0, "only");
    EXPECT_EQ(Contents(store), std::vector<std::string>{"only"});
}

}  // namespace
}  // namespace gap_vector_test

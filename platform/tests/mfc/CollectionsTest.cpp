/*
 * Checks the list, array and map templates and their ready-made string and pointer variants by
 * comparing their contents with standard containers. Lists are read out in both directions through
 * Forward and Backward. Iteration goes through a POSITION that the container advances as it
 * returns an element, and null marks the end; several tests remove elements during such a walk.
 * Misuse is caught with CaughtException, and ThrowsInvalidArgument then checks the type and
 * deletes the exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/mfc/array.h"
#include "platform/mfc/list.h"
#include "platform/mfc/map.h"
#include "platform/tests/mfc/CaughtException.h"

namespace platform_collections_test {

namespace {

template <class List>
auto Forward(const List& list) {
    // GetHead is not evaluated inside decltype, so an empty list, on which it would throw, is fine
    // here. The decay strips const and references that a vector element cannot have.
    std::vector<std::decay_t<decltype(list.GetHead())>> items;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        items.push_back(list.GetNext(pos));
    return items;
}

// Walks the backward links, which a faulty removal could damage while a forward walk still looks
// right.
template <class List>
auto Backward(const List& list) {
    std::vector<std::decay_t<decltype(list.GetHead())>> items;
    for (POSITION pos = list.GetTailPosition(); pos;)
        items.push_back(list.GetPrev(pos));
    return items;
}

// Takes over the exception: it is deleted whatever its type, and null, meaning nothing was thrown,
// gives false.
bool ThrowsInvalidArgument(CException* e) {
    bool invalid = dynamic_cast<CInvalidArgException*>(e) != nullptr;
    if (e)
        e->Delete();
    return invalid;
}

}  // namespace

TEST(Collections, ListElementsMayBeRemovedWhileWalking) {
    CList<int, int> list(10);
    for (int i = 1; i <= 6; ++i)
        list.AddTail(i);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // GetNext returns the element at pos and moves pos to the following one, so the node saved
        // in at can go without cutting off the walk. Removing it before the step would leave pos
        // on a deleted node.
        if (list.GetNext(pos) % 2 == 0)
            list.RemoveAt(at);
    }
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Backward(list), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(list.GetCount(), 3);

    for (POSITION pos = list.GetTailPosition(); pos;) {  // backwards, removing the tail
        POSITION at = pos;
        if (list.GetPrev(pos) == 5)
            list.RemoveAt(at);
    }
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetTail(), 3);
}

TEST(Collections, ListInsertsFindsAndRemovesAtBothEnds) {
    CList<int, int> list;
    POSITION two = list.AddTail(2);
    list.InsertBefore(two, 1);
    list.InsertAfter(two, 3);
    list.InsertBefore(nullptr, 0);  // null: at the head
    list.InsertAfter(nullptr, 9);   // null: at the tail
    list.AddHead(-1);
    EXPECT_EQ(Forward(list), (std::vector<int>{-1, 0, 1, 2, 3, 9}));

    // The position from the first AddTail is still good after five insertions around it.
    EXPECT_EQ(list.Find(2), two);
    EXPECT_EQ(list.Find(2, two), nullptr);  // searches after the position
    EXPECT_EQ(list.GetAt(list.FindIndex(4)), 3);
    // The list has six elements, so 6 is the first index without a position; this gives null and
    // not an exception.
    EXPECT_EQ(list.FindIndex(6), nullptr);
    list.SetAt(two, 20);
    EXPECT_EQ(list.GetAt(two), 20);

    EXPECT_EQ(list.RemoveHead(), -1);
    EXPECT_EQ(list.RemoveTail(), 9);
    CList<int, int> other;
    other.AddTail(7);
    other.AddTail(8);
    // The other list goes in front in its own order, 7 then 8, and keeps its elements, so it can
    // be appended again below.
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ(Forward(list), (std::vector<int>{7, 8, 0, 1, 20, 3, 7, 8}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(Collections, MisusedListsRaiseInvalidArgument) {
    CList<int, int> list;
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { list.GetHead(); })));
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { list.RemoveTail(); })));
    // GetNext changes its argument, so the null position has to be a variable.
    POSITION none = nullptr;
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { list.GetNext(none); })));
}

TEST(Collections, StringListFindsNamesByText) {
    CStringList names(10);
    names.AddTail(L"Signals");
    names.AddTail(CString(L"Display"));
    POSITION found = names.Find(L"Display");
    ASSERT_NE(found, nullptr);
    names.RemoveAt(found);
    EXPECT_EQ(names.Find(L"Display"), nullptr);
    EXPECT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names.GetHead(), L"Signals");
}

TEST(Collections, ArrayGrowsInsertsAndChecksIndices) {
    CArray<double> values;
    EXPECT_EQ(values.GetData(), nullptr);
    EXPECT_EQ(values.Add(1.5), 0);
    values.InsertAt(3, 4.0);  // beyond the end: grows with zeros
    EXPECT_EQ(values.GetSize(), 4);
    // The array is 1.5, 0, 0, 4 here. Inserting moves the storage that values[0] lives in, so the
    // value has to be taken before the shift; otherwise the two copies could hold something else.
    values.InsertAt(0, values[0], 2);  // an element of the array itself
    values.RemoveAt(1);
    EXPECT_EQ(std::vector<double>(values.GetData(), values.GetData() + values.GetSize()),
              (std::vector<double>{1.5, 1.5, 0.0, 0.0, 4.0}));

    CArray<double> copy;
    copy.Copy(values);
    // Append returns the index of the first element added, which is the old size.
    EXPECT_EQ(copy.Append(values), 5);
    EXPECT_EQ(copy.GetUpperBound(), 9);
    // The size goes from 10 to 12, and the skipped index 10 is filled with zero.
    copy.SetAtGrow(11, copy[0]);
    EXPECT_EQ(copy.GetSize(), 12);
    EXPECT_EQ(copy[10], 0.0);
    EXPECT_EQ(copy[11], 1.5);
    copy.ElementAt(0) = 2.5;
    EXPECT_EQ(copy.GetAt(0), 2.5);

    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { values.GetAt(5); })));
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { values.SetAt(-1, 0.0); })));
    // Index 4 is valid in an array of 5, but two elements from there overrun the end; the array
    // raises an error where CString::Delete would cut the count.
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { values.RemoveAt(4, 2); })));
    EXPECT_TRUE(ThrowsInvalidArgument(CaughtException([&] { values.SetSize(-1); })));
    values.RemoveAll();
    EXPECT_EQ(values.GetData(), nullptr);

    int a = 1, b = 2;
    CPtrArray pointers;
    pointers.Add(&a);
    pointers.InsertAt(0, &b);
    EXPECT_EQ(pointers.GetAt(1), &a);
    EXPECT_EQ(pointers[0], &b);
}

TEST(Collections, MapLooksUpAndWalksEveryEntryOnce) {
    CMap<CString, LPCTSTR, int, int> map;
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // A reference model that receives the same changes as the map, so that the walk can be
    // compared as a whole.
    std::map<std::wstring, int> expected;
    for (int i = 0; i < 50; ++i) {
        CString key;
        key.Format(L"key%d", i);
        map.SetAt(key, i);
        expected[key.GetString()] = i;
    }
    map[L"key3"] = 33;
    expected[L"key3"] = 33;
    // Indexing with an unknown key inserts it, so the model needs the entry as well.
    EXPECT_EQ(map[L"new"], 0);  // inserted value-initialised
    expected[L"new"] = 0;

    int value = -1;
    EXPECT_TRUE(map.Lookup(L"key3", value));
    EXPECT_EQ(value, 33);
    EXPECT_FALSE(map.Lookup(L"missing", value));
    EXPECT_TRUE(map.RemoveKey(L"key4"));
    EXPECT_FALSE(map.RemoveKey(L"key4"));
    expected.erase(L"key4");

    // Walking: each entry once; the entry just returned may be removed.
    std::map<std::wstring, int> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        int v;
        map.GetNextAssoc(pos, key, v);
        // The emplace fails for a key that was already seen, which exposes an entry returned
        // twice; the comparison after the loop exposes one left out.
        EXPECT_TRUE(seen.emplace(key.GetString(), v).second);
        if (v % 2 == 1)
            map.RemoveKey(key);
    }
    EXPECT_EQ(seen, expected);
    for (const auto& [key, v] : expected)
        EXPECT_EQ(map.Lookup(key.c_str(), value), v % 2 == 0);
    // By the model, 25 entries remain: the 25 even numbers from 0 to 48, less the removed key4,
    // plus "new" with 0. The entry key3 went because it now holds 33.
    EXPECT_EQ(map.GetCount(), static_cast<INT_PTR>(std::count_if(expected.begin(), expected.end(),
                                                                  [](auto& e) { return e.second % 2 == 0; })));
}

TEST(Collections, MapKeepsItsEntriesWhenTheTableChanges) {
    CMap<int, int, CString, LPCTSTR> map;
    map.InitHashTable(5);
    for (int i = 0; i < 20; ++i)
        map.SetAt(i * 7, L"v");
    // The bucket of an entry depends on the table size, so changing the size of a filled map has
    // to redistribute the entries, or lookups would search the wrong bucket.
    map.InitHashTable(31);
    EXPECT_EQ(map.GetHashTableSize(), 31u);
    EXPECT_EQ(map.GetCount(), 20);
    CString value;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(map.Lookup(i * 7, value)) << i;
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(map.Lookup(0, value));
}

}  // namespace platform_collections_test

// CList: the class library's doubly linked list, walked by POSITION; and
// CStringList, the list of CStrings, and CPtrList, the list of pointers.
//
// A POSITION stays valid until its own element is removed, so the usual walk
//     POSITION pos = list.GetHeadPosition();
//     while (pos) { POSITION at = pos; TYPE& item = list.GetNext(pos); ... list.RemoveAt(at); }
// may remove the element it just passed. A null position, or the head or tail
// of an empty list, raises the invalid-argument exception.
#pragma once

#include <memory>
#include <utility>

#include "platform/mfc/allocator.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/mfc/position.h"
#include "platform/win32/types.h"

[[noreturn]] void AfxThrowInvalidArgException();

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    // Nodes are allocated one by one; the block size is accepted as the class
    // library takes it.
    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return Checked(m_head)->data; }
    const TYPE& GetHead() const { return Checked(m_head)->data; }
    TYPE& GetTail() { return Checked(m_tail)->data; }
    const TYPE& GetTail() const { return Checked(m_tail)->data; }

    TYPE RemoveHead() {
        Node* node = Checked(m_head);
        TYPE data = std::move(node->data);
        Unlink(node);
        return data;
    }
    TYPE RemoveTail() {
        Node* node = Checked(m_tail);
        TYPE data = std::move(node->data);
        Unlink(node);
        return data;
    }

    POSITION AddHead(ARG_TYPE value) { return Link(NewNode(value), nullptr, m_head); }
    POSITION AddTail(ARG_TYPE value) { return Link(NewNode(value), m_tail, nullptr); }
    // Copies of another list's elements, in their order, before the head or after the tail.
    void AddHead(CList* list) {
        for (POSITION pos = Checked(list)->GetTailPosition(); pos;)
            AddHead(list->GetPrev(pos));
    }
    void AddTail(CList* list) {
        for (POSITION pos = Checked(list)->GetHeadPosition(); pos;)
            AddTail(list->GetNext(pos));
    }

    void RemoveAll() {
        while (m_head)
            Unlink(m_head);
    }

    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    // The element at pos; pos moves to the next (previous) one, null at the end.
    TYPE& GetNext(POSITION& pos) { return Step(pos, true)->data; }
    const TYPE& GetNext(POSITION& pos) const { return Step(pos, true)->data; }
    TYPE& GetPrev(POSITION& pos) { return Step(pos, false)->data; }
    const TYPE& GetPrev(POSITION& pos) const { return Step(pos, false)->data; }

    TYPE& GetAt(POSITION pos) { return Checked(ToNode(pos))->data; }
    const TYPE& GetAt(POSITION pos) const { return Checked(ToNode(pos))->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { Checked(ToNode(pos))->data = value; }
    void RemoveAt(POSITION pos) { Unlink(Checked(ToNode(pos))); }

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
        if (!pos)
            return AddHead(value);
        Node* next = ToNode(pos);
        return Link(NewNode(value), next->prev, next);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
        if (!pos)
            return AddTail(value);
        Node* prev = ToNode(pos);
        return Link(NewNode(value), prev, prev->next);
    }

    // The first element equal to value after startAfter (from the head when null).
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        Node* node = startAfter ? ToNode(startAfter)->next : m_head;
        for (; node; node = node->next)
            if (node->data == value)
                return ToPosition(node);
        return nullptr;
    }
    // The position of the element at index (from 0), or null.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* node = m_head;
        while (index-- > 0)
            node = node->next;
        return ToPosition(node);
    }

private:
    struct Node {
        template <class Value>
        explicit Node(Value&& value) : data(std::forward<Value>(value)) {}
        Node* next = nullptr;
        Node* prev = nullptr;
        TYPE data;
    };
    using NodeAllocator = platform::MfcAllocator<Node>;

    template <class T>
    static T* Checked(T* p) {
        if (!p)
            AfxThrowInvalidArgException();
        return p;
    }
    static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }
    static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }

    Node* Step(POSITION& pos, bool forward) const {
        Node* node = Checked(ToNode(pos));
        pos = ToPosition(forward ? node->next : node->prev);
        return node;
    }

    static Node* NewNode(ARG_TYPE value) {
        NodeAllocator allocator;
        Node* node = allocator.allocate(1);
        try {
            return std::construct_at(node, value);
        } catch (...) {
            allocator.deallocate(node, 1);
            throw;
        }
    }

    POSITION Link(Node* node, Node* prev, Node* next) {
        node->prev = prev;
        node->next = next;
        (prev ? prev->next : m_head) = node;
        (next ? next->prev : m_tail) = node;
        ++m_count;
        return ToPosition(node);
    }

    void Unlink(Node* node) {
        (node->prev ? node->prev->next : m_head) = node->next;
        (node->next ? node->next->prev : m_tail) = node->prev;
        --m_count;
        std::destroy_at(node);
        NodeAllocator().deallocate(node, 1);
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

// The list of untyped pointers (a frame's control bars).
class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};

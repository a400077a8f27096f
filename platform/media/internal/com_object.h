// Reference counting for the layer's COM objects: the count starts at 1 and
// the last Release deletes the object.
#pragma once

#include <atomic>
#include <utility>

#include "platform/win32/stream.h"

namespace platform::media {

template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;
    // Answers IUnknown and the IIDs given; E_NOINTERFACE for others.
    template <class... Iids>
    HRESULT Answer(REFIID riid, void** ppv, const Iids&... iids) {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || ((riid == iids) || ...)) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> m_references{1};
};

// Holds one reference and releases it.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : m_pointer(adopted) {}
    ComPtr(const ComPtr& other) : m_pointer(other.m_pointer) {
        if (m_pointer)
            m_pointer->AddRef();
    }
    ComPtr& operator=(ComPtr other) {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~ComPtr() {
        if (m_pointer)
            m_pointer->Release();
    }
    T* Get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_pointer, nullptr); }
    T** Receive() {
        *this = ComPtr();
        return &m_pointer;
    }

private:
    T* m_pointer = nullptr;
};

}  // namespace platform::media

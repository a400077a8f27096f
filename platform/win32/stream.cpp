// Streams over global memory blocks.
#include "platform/win32/stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Keeps a byte position and a logical size over one global memory block. Read, Write and CopyTo
// work at position_ and advance it, holding the block's lock just while bytes are copied. size_
// may be smaller than the block, and Resize reallocates before raising size_ beyond it. The
// reference count is atomic, but nothing guards the position, size or block handle against
// concurrent calls.
class GlobalStream final : public IStream {
public:
    GlobalStream(HGLOBAL block, bool freeOnRelease)
        : block_(block), freeOnRelease_(freeOnRelease), size_(GlobalSize(block)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject)
            return E_POINTER;
        // The three interfaces form a single inheritance chain, so one pointer serves for each of
        // them. The caller gets its own reference and must release it.
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *ppvObject = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object, references_ included, is gone after the
        // delete. The atomic decrement lets exactly one caller see zero.
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv)
            return STG_E_INVALIDPOINTER;
        // A position past the end, left by Seek or a shrinking SetSize, counts as nothing
        // available; a plain subtraction would wrap to a huge unsigned value.
        const SIZE_T available = position_ < size_ ? size_ - position_ : 0;
        const ULONG count = static_cast<ULONG>(std::min<SIZE_T>(cb, available));
        if (count > 0) {
            auto* data = static_cast<const BYTE*>(GlobalLock(block_));
            if (!data)
                return E_FAIL;
            std::memcpy(pv, data + position_, count);
            GlobalUnlock(block_);
        }
        position_ += count;
        if (pcbRead)
            *pcbRead = count;
        // A short read still succeeds but says so: with size 10 and position 8, asking for 4
        // copies 2 bytes and returns S_FALSE.
        return count == cb ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (!pv)
            return STG_E_INVALIDPOINTER;
        if (pcbWritten)
            *pcbWritten = 0;
        // Returning here means an empty write does not extend the stream, even when the position
        // is past the end.
        if (cb == 0)
            return S_OK;
        // Growing must come before GlobalLock, since reallocation can move the bytes and replace
        // the handle. With size 10 and position 8, writing 4 bytes resizes to 12.
        if (position_ + cb > size_ && !Resize(position_ + cb))
            return STG_E_MEDIUMFULL;
        auto* data = static_cast<BYTE*>(GlobalLock(block_));
        if (!data)
            return E_FAIL;
        std::memcpy(data + position_, pv, cb);
        GlobalUnlock(block_);
        position_ += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        long long base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<long long>(position_); break;
        case STREAM_SEEK_END: base = static_cast<long long>(size_); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        const long long target = base + move.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        // The target may lie beyond the end. Nothing grows until a later Write, and a Read there
        // returns no bytes.
        position_ = static_cast<SIZE_T>(target);
        if (newPosition)
            newPosition->QuadPart = position_;
        return S_OK;
    }

    // Leaves the position where it is, even if the stream now ends before it.
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        return Resize(static_cast<SIZE_T>(size.QuadPart)) ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override {
        if (!target)
            return STG_E_INVALIDPOINTER;
        const SIZE_T available = position_ < size_ ? size_ - position_ : 0;
        // Write takes a 32-bit count, so one call copies at most 0xFFFFFFFF bytes. Asking for 100
        // with 30 left gives 30.
        const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>({cb.QuadPart, available, 0xFFFFFFFFull}));
        auto* data = static_cast<const BYTE*>(GlobalLock(block_));
        ULONG written = 0;
        // The target reads straight from the locked block, without a buffer in between, so the
        // lock must be held until Write returns.
        HRESULT hr = count ? target->Write(data + position_, count, &written) : S_OK;
        GlobalUnlock(block_);
        position_ += count;
        if (pcbRead)
            pcbRead->QuadPart = count;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override {
        if (ppstm)
            *ppstm = nullptr;
        return E_NOTIMPL;
    }

    HGLOBAL Block() const { return block_; }

private:
    // Private, so that outside code has to end the object's life through Release.
    ~GlobalStream() {
        if (freeOnRelease_)
            GlobalFree(block_);
    }

    bool Resize(SIZE_T size) {
        // Compares with the block's real size, not size_: shrinking keeps the memory, and growing
        // back within it needs no reallocation. On failure the block and size_ stay as they were.
        if (size > GlobalSize(block_)) {
            HGLOBAL grown = GlobalReAlloc(block_, size, GMEM_MOVEABLE);
            if (!grown)
                return false;
            block_ = grown;
        }
        size_ = size;
        return true;
    }

    HGLOBAL block_;
    bool freeOnRelease_;
    SIZE_T size_;
    SIZE_T position_ = 0;
    // Starts at one, the reference that CreateStreamOnHGlobal hands to its caller.
    std::atomic<ULONG> references_{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    HGLOBAL block = hGlobal ? hGlobal : GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!block)
        return E_OUTOFMEMORY;
    *ppstm = new GlobalStream(block, fDeleteOnRelease != FALSE);
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
    // The cast gives null for a null pointer or another IStream implementation, and both are
    // refused. The returned handle stays under the stream's ownership rule, and a later growing
    // write may replace it.
    auto* stream = dynamic_cast<GlobalStream*>(pstm);
    if (!stream || !phglobal)
        return E_INVALIDARG;
    *phglobal = stream->Block();
    return S_OK;
}

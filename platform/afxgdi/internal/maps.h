// The class library's maps from handles to objects: permanent objects (those
// that own their handle, for the whole process) and temporary ones made for
// FromHandle (per thread, until DeleteTemporaries).
#pragma once

#include "platform/user/handles.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

class CGdiObject;
class CDC;

namespace platform::afxgdi {

template <class Handle, class Object>
class HandleMaps {
public:
    using Maker = Object* (*)(Handle);
    using Release = void (*)(Object&);

    HandleMaps(Maker make, Release release) : make_(make), release_(release) {}

    // The permanent object of the handle, else a temporary one of this thread.
    template <class Bind>
    Object* Lookup(Handle handle, Bind bind) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = permanent_.find(handle);
            if (it != permanent_.end())
                return it->second;
        }
        auto& temporaries = Temporaries();
        auto it = temporaries.find(handle);
        if (it != temporaries.end())
            return it->second.get();
        Object* made = make_(handle);
        bind(*made, handle);
        temporaries.emplace(handle, std::unique_ptr<Object, Deleter>(made, Deleter{release_}));
        return made;
    }

    void SetPermanent(Handle handle, Object* object) {
        std::lock_guard<std::mutex> guard(lock_);
        permanent_[handle] = object;
    }
    void RemovePermanent(Handle handle, Object* object) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = permanent_.find(handle);
        if (it != permanent_.end() && it->second == object)
            permanent_.erase(it);
    }
    void DeleteTemporaries() { Temporaries().clear(); }

private:
    // Temporaries let go of their handle before they are deleted.
    struct Deleter {
        Release release;
        void operator()(Object* object) const {
            release(*object);
            delete object;
        }
    };
    using TemporaryMap = std::unordered_map<Handle, std::unique_ptr<Object, Deleter>>;

    TemporaryMap& Temporaries() {
        thread_local std::unordered_map<const void*, TemporaryMap> perMaps;
        return perMaps[this];
    }

    Maker make_;
    Release release_;
    std::mutex lock_;
    std::unordered_map<Handle, Object*> permanent_;
};

HandleMaps<HGDIOBJ, CGdiObject>& GdiObjects();
HandleMaps<HDC, CDC>& DeviceContexts();

}  // namespace platform::afxgdi

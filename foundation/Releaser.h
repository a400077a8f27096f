// Releaser holds one reference of a COM object and releases it when it
// leaves scope: the callers' way to hold what a Create call hands out
// ("Create(&holder.object)") until the end of the function.
#pragma once

template <class T>
struct Releaser {
    T* object = nullptr;

    Releaser() = default;
    explicit Releaser(T* adopted) : object(adopted) {}
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    ~Releaser() {
        if (object)
            object->Release();
    }
};

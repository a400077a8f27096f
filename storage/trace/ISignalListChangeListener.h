// ISignalListChangeListener is how a source tells whoever registered with it
// (the document) that its list of signals changed. It is called with the
// trace lock held, so it must return quickly and never wait for a thread that
// needs that lock.
#pragma once

namespace DM {

class ISignalListChangeListener {
public:
    virtual ~ISignalListChangeListener() = default;
    virtual void OnSignalListChanged() = 0;
};

}  // namespace DM

// ISignalContainer finds a document's signals for records that link to them
// by key, such as loaded flags.
#pragma once

#include <string>

namespace doc {

class Signal;

class ISignalContainer {
public:
    virtual ~ISignalContainer() = default;
    // The signal whose key text (DM::SignalKey) is key, or null.
    virtual Signal* FindSignalByKey(const std::string& key) = 0;
};

}  // namespace doc

// For the class library's maps whose values are owned pointers.
#pragma once

#include "platform/mfc/map.h"

// Deletes every value of the map and empties it.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void DeleteOwnedValues(CMap<KEY, ARG_KEY, VALUE*, ARG_VALUE>& map) {
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        KEY key{};
        VALUE* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        delete value;
    }
    map.RemoveAll();
}

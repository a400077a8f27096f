/*
 * Keeps attributes as a list of keys and PROPVARIANTs, searched in order under one mutex. The list
 * owns its values: Set stores a copy made by PropVariantCopy, and replacing, deleting or
 * destroying an entry clears it. Get hands out a further copy, which its caller must clear.
 */
#include <algorithm>

#include "platform/media/internal/attribute_store.h"

namespace platform::media {

AttributeValues::~AttributeValues() {
    for (auto& entry : m_values)
        PropVariantClear(&entry.second);
}

// A null value only asks whether the key is present.
HRESULT AttributeValues::Get(REFGUID key, PROPVARIANT* value) const {
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_values)
        if (entry.first == key)
            return value ? PropVariantCopy(value, &entry.second) : S_OK;
    return MF_E_ATTRIBUTENOTFOUND;
}

HRESULT AttributeValues::Set(REFGUID key, const PROPVARIANT& value) {
    PROPVARIANT copy;
    const HRESULT hr = PropVariantCopy(&copy, &value);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_values)
        if (entry.first == key) {
            // The old value moves into copy, to be cleared.
            std::swap(entry.second, copy);
            PropVariantClear(&copy);
            return S_OK;
        }
    // The list takes over what copy holds, so copy must not be cleared here.
    m_values.emplace_back(key, copy);
    return S_OK;
}

HRESULT AttributeValues::Delete(REFGUID key) {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_values.begin(), m_values.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != m_values.end()) {
        PropVariantClear(&found->second);
        m_values.erase(found);
    }
    return S_OK;
}

UINT32 AttributeValues::Count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<UINT32>(m_values.size());
}

}  // namespace platform::media

// The program's registry profile as the application sets it up: the key
// "Vantreol\Orvalen viewer" in the test's own registry folder.
#pragma once

#include "platform/mfc/registry_profile.h"

inline CRegistryProfile ProgramProfile() {
    CRegistryProfile profile;
    profile.SetApplicationName(L"Orvalen viewer");
    profile.SetRegistryKey(L"Vantreol");
    return profile;
}

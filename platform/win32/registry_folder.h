// Where the registry's hive files live, for the class library's
// SetRegistryKey and for tests that start again from the files.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::registry {

// Names the folder of the company key (the class library's SetRegistryKey
// does). Takes effect for hives that are not open yet.
void SetCompanyFolder(std::wstring_view companyKey);

// The folder that holds the hive files.
std::filesystem::path HiveFolder();

// Closes every hive (tests use it to start again from the files).
void CloseHives();

}  // namespace platform::registry

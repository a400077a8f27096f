// Blocks of varying-length samples for the string and blob tests: each
// sample's length as a base-128 number, then its bytes, in a heap buffer that
// ends exactly with the last sample (so that reading past it is caught).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/trace/DecodeVaryingSampleSizes.h"

namespace string_test {

struct VaryingBlock {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;

    explicit VaryingBlock(const std::vector<std::string>& samples) {
        std::vector<std::uint8_t> data;
        for (const std::string& sample : samples) {
            std::uint32_t length = static_cast<std::uint32_t>(sample.size());
            do {
                std::uint8_t group = length & 0x7F;
                length >>= 7;
                data.push_back(length != 0 ? (group | 0x80) : group);
            } while (length != 0);
            data.insert(data.end(), sample.begin(), sample.end());
        }
        bytes = std::make_unique<std::uint8_t[]>(data.size());
        std::memcpy(bytes.get(), data.data(), data.size());
        DecodeVaryingSampleSizes(bytes.get(), static_cast<std::uint32_t>(samples.size()), sizes, offsets);
    }
};

}  // namespace string_test

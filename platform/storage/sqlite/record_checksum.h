// The checksum the settings store keeps beside each stored value, so a value damaged on the disk
// (a flipped byte that still leaves the database readable) is told apart from one that was written.
#pragma once

#include <cstdint>
#include <string_view>

namespace ck {

// CRC-32 over the key's length, the key and the value, so a damaged key fails as well and no two
// different pairs share their input.
std::int64_t recordChecksum(std::string_view key, std::string_view value);

}  // namespace ck

// Record checksums with zlib's CRC-32.

#include "platform/storage/sqlite/record_checksum.h"

#include <zlib.h>

#include <string>

namespace ck {

namespace {

uLong crcOf(uLong crc, std::string_view bytes) {
    // A null buffer asks zlib for the initial value, which would drop what came before; and
    // crc32_z takes a size_t length, so no value is too long for it.
    if (bytes.empty()) return crc;
    return crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

}  // namespace

std::int64_t recordChecksum(std::string_view key, std::string_view value) {
    const std::string length = std::to_string(key.size()) + ":";
    uLong crc = crc32_z(0L, Z_NULL, 0);
    crc = crcOf(crc, length);
    crc = crcOf(crc, key);
    crc = crcOf(crc, value);
    return static_cast<std::int64_t>(crc);
}

}  // namespace ck

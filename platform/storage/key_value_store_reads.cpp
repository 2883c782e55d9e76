// The KeyValueStore reads that every backend (SQLite natively, localStorage in a browser) builds
// the same way on its find().
#include "platform/storage/key_value_store.h"

namespace ck {

std::string KeyValueStore::get(std::string_view key, std::string_view fallback) const {
    std::optional<std::string> value = find(key);
    return value ? std::move(*value) : std::string(fallback);
}

bool KeyValueStore::has(std::string_view key) const {
    return find(key).has_value();
}

}  // namespace ck

// KeyValueStore in a browser: one localStorage entry per setting, written at every set().
//
// localStorage writes are synchronous and kept by the browser as soon as the call returns, so a
// tab closed at any moment loses nothing the game was told was stored, as with the native store.
// The store's "file" names the key prefix ("<file>/<key>"), so several stores (or other pages of
// the same origin) do not see each other's entries. When the page may not use localStorage (a
// privacy setting, a sandboxed frame) the store says so once in the log and keeps the settings
// in memory for this visit. An in-memory store never touches the page's storage.
// setAll() writes its entries in one call into the page, which the browser runs to the end before
// anything else (closing the tab included); when one of them cannot be stored (the quota is full)
// the ones before it are put back as they were. Values carry no checksum here: localStorage is
// not a file whose bytes can be damaged, so read() gives Current or Absent.
#include "platform/storage/key_value_store.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/device/log.h"

namespace {

// Each returns a malloc'd UTF-8 string (the caller frees it) or 0.
// clang-format off
EM_JS(int, ck_storage_available, (), {
    try {
        const probe = "__chromakeep_probe__";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(char*, ck_storage_get, (const char* key), {
    let value = null;
    try { value = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return -1; }
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// Sets every member of a JSON object of key -> value; all or none.
EM_JS(int, ck_storage_set_all, (const char* entriesJson), {
    const entries = JSON.parse(UTF8ToString(entriesJson));
    const keys = Object.keys(entries);
    const before = [];
    try {
        for (let i = 0; i < keys.length; ++i) {
            before.push(window.localStorage.getItem(keys[i]));
            window.localStorage.setItem(keys[i], entries[keys[i]]);
        }
        return 1;
    } catch (e) {
        for (let i = before.length - 1; i >= 0; --i) {
            try {
                if (before[i] === null) window.localStorage.removeItem(keys[i]);
                else window.localStorage.setItem(keys[i], before[i]);
            } catch (e2) {
            }
        }
        return 0;
    }
});

EM_JS(int, ck_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The keys that start with `prefix`, as a JSON array of strings without the prefix.
EM_JS(char*, ck_storage_keys, (const char* prefixPtr), {
    const prefix = UTF8ToString(prefixPtr);
    const keys = [];
    try {
        for (let i = 0; i < window.localStorage.length; ++i) {
            const k = window.localStorage.key(i);
            if (k !== null && k.startsWith(prefix)) keys.push(k.substring(prefix.length));
        }
    } catch (e) {
        return 0;
    }
    const text = JSON.stringify(keys);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// Takes ownership of a string from the functions above.
std::optional<std::string> takeString(char* text) {
    if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

namespace ck {

struct KeyValueStore::Impl {
    Log* log = nullptr;
    std::filesystem::path file;  // empty: in memory
    std::string prefix;
    std::map<std::string, std::string, std::less<>> memory;
    std::uint64_t writes = 0;
    mutable std::uint64_t reads = 0;  // of the page's storage, for queries()
    std::optional<std::string> writeError;
    std::uint64_t failedWrites = 0;

    bool inBrowser() const { return !file.empty(); }
    std::string keyOf(std::string_view key) const { return prefix + std::string(key); }
    void error(const std::string& what) const {
        if (log) log->error(what);
    }
    // A write that did not happen: logged, and the first one is kept for writeError().
    void writeFailed(const std::string& what) {
        error(what);
        ++failedWrites;
        if (!writeError) writeError = what;
    }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::~KeyValueStore() = default;

std::filesystem::path KeyValueStore::defaultFile(const std::filesystem::path& dataDir) {
    return dataDir / "prefs";
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory(Log& log) {
    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::unique_ptr<KeyValueStore> KeyValueStore::openFile(const std::filesystem::path& file,
                                                       Log& log) {
    if (file.empty() || !ck_storage_available()) {
        log.error("could not open prefs store \"" + file.string() +
                  "\" (the page may not use the browser's storage); settings are kept in "
                  "memory for this visit only");
        return openInMemory(log);
    }
    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    impl->file = file;
    impl->prefix = file.string() + "/";
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::optional<std::string> KeyValueStore::find(std::string_view key) const {
    if (!impl_->inBrowser()) {
        auto it = impl_->memory.find(key);
        if (it == impl_->memory.end()) return std::nullopt;
        return it->second;
    }
    ++impl_->reads;
    char* raw = ck_storage_get(impl_->keyOf(key).c_str());
    if (reinterpret_cast<std::intptr_t>(raw) == -1)
        impl_->error("could not read the setting \"" + std::string(key) + "\"");
    return takeString(raw);
}

KeyValueStore::Stored KeyValueStore::read(std::string_view key) const {
    Stored out;
    if (std::optional<std::string> value = find(key)) {
        out.state = StoredState::Current;
        out.text = std::move(*value);
    }
    return out;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
    return setAll({{std::string(key), std::string(value)}});
}

bool KeyValueStore::setAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string what = entries.size() == 1 ? "could not store the setting" : "could not store the settings";
    for (const auto& [key, value] : entries) what += " \"" + key + "\"";
    if (impl_->inBrowser()) {
        nlohmann::json object = nlohmann::json::object();
        bool storable = true;
        for (const auto& [key, value] : entries) {
            // localStorage holds strings; an embedded NUL would cut the value short.
            storable = storable && value.find('\0') == std::string::npos;
            object[impl_->keyOf(key)] = value;
        }
        const std::string text =
            object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!storable || !ck_storage_set_all(text.c_str())) {
            impl_->writeFailed(what + ": the browser refused it");
            return false;
        }
    } else {
        for (const auto& [key, value] : entries) impl_->memory.insert_or_assign(key, value);
    }
    ++impl_->writes;
    return true;
}

bool KeyValueStore::remove(std::string_view key) {
    if (impl_->inBrowser()) {
        if (!ck_storage_remove(impl_->keyOf(key).c_str())) {
            impl_->writeFailed("could not delete the setting \"" + std::string(key) +
                               "\": the browser refused it");
            return false;
        }
    } else if (auto it = impl_->memory.find(key); it != impl_->memory.end()) {
        impl_->memory.erase(it);
    }
    ++impl_->writes;
    return true;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::list() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!impl_->inBrowser()) {
        for (const auto& [k, v] : impl_->memory) out.emplace_back(k, v);
        return out;
    }
    std::optional<std::string> keys = takeString(ck_storage_keys(impl_->prefix.c_str()));
    nlohmann::json names = nlohmann::json::parse(keys.value_or("[]"), nullptr, false);
    if (!names.is_array()) {
        impl_->error("could not list the settings");
        return out;
    }
    for (const auto& name : names) {
        if (!name.is_string()) continue;
        std::string k = name.get<std::string>();
        if (std::optional<std::string> v = find(k)) out.emplace_back(std::move(k), std::move(*v));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::uint64_t KeyValueStore::writeCount() const {
    return impl_->writes;
}

// Another tab's writes are not looked for: the game runs in one tab at a time.
std::uint64_t KeyValueStore::changeCount() const {
    return impl_->writes;
}

std::uint64_t KeyValueStore::lookForOtherWrites() const {
    return impl_->writes;
}

KeyValueStore::Queries KeyValueStore::queries() const {
    return {impl_->reads, 0};
}

bool KeyValueStore::flush(std::chrono::milliseconds) {
    return true;  // every write is done (or refused) before set() returns
}

// The page's storage is never held by another process: no write ever waits.
std::size_t KeyValueStore::waitingWrites() const {
    return 0;
}

std::optional<double> KeyValueStore::waitingSeconds() const {
    return std::nullopt;
}

std::uint64_t KeyValueStore::failedWriteCount() const {
    return impl_->failedWrites;
}

std::optional<std::string> KeyValueStore::writeError() const {
    return impl_->writeError;
}

bool KeyValueStore::persistent() const {
    return impl_->inBrowser();
}

const std::filesystem::path& KeyValueStore::file() const {
    return impl_->file;
}

void KeyValueStore::setLog(Log& log) {
    impl_->log = &log;
}

}  // namespace ck

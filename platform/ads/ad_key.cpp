// Resolving and validating the advertising application key.
#include "platform/ads/ad_key.h"

#include <algorithm>
#include <cstdlib>

// The build passes the key as a string literal; builds that do not know about it get none.
#ifndef CK_AD_KEY
#define CK_AD_KEY ""
#endif

namespace ck {

namespace {
constexpr std::size_t kAdKeyLength = 48;
}

bool isValidAdKey(std::string_view key) {
    return key.size() == kAdKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string_view builtInAdKey() {
    return CK_AD_KEY;
}

std::optional<std::string> pickAdKey(const std::optional<std::string>& fromCommandLine,
                                     const char* fromEnvironment, std::string_view fromBuild) {
    if (fromCommandLine && !fromCommandLine->empty()) return *fromCommandLine;
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return std::string(fromEnvironment);
    if (!fromBuild.empty()) return std::string(fromBuild);
    return std::nullopt;
}

std::optional<std::string> resolveAdKey(std::optional<std::string> fromCommandLine) {
    return pickAdKey(fromCommandLine, std::getenv(kAdKeyEnvironmentVariable), builtInAdKey());
}

}  // namespace ck

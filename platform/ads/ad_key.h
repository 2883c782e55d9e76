// The advertising application key: where it comes from and what a valid one looks like.
//
// The key is a setting, never part of the code: it comes from the command line, else from the
// CHROMAKEEP_AD_KEY environment variable, else from the build (the CK_AD_KEY CMake cache
// variable, empty by default). Without a key, ads are off. Nothing here logs the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ck {

inline constexpr const char* kAdKeyEnvironmentVariable = "CHROMAKEEP_AD_KEY";

// A valid key is exactly 48 lowercase hexadecimal characters.
bool isValidAdKey(std::string_view key);

// The key the build was configured with; empty when none.
std::string_view builtInAdKey();

// The first non-empty one of: the command-line value, the environment value (nullptr when the
// variable is unset), the build value. nullopt when all are missing or empty.
std::optional<std::string> pickAdKey(const std::optional<std::string>& fromCommandLine,
                                     const char* fromEnvironment, std::string_view fromBuild);

// pickAdKey over the command-line value, CHROMAKEEP_AD_KEY and the build value. The result is not
// validated; initialisation refuses an invalid key.
std::optional<std::string> resolveAdKey(std::optional<std::string> fromCommandLine);

}  // namespace ck

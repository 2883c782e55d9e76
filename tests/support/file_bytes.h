// Whole files as bytes, for the tests that plant, damage or compare the files the game writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ck::test {

// Everything in the file; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with `bytes` (creating it).
inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ck::test

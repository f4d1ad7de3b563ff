#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace keldar::fuzz {

/// Writes the input to a file of this process (for readers that take a path) and returns its
/// path; the name ends in `extension`.
inline std::string inputFile(const std::uint8_t *data, std::size_t size, const std::string &extension)
{
    const std::string path =
        "/tmp/keldar-fuzz-" + std::to_string(::getpid()) + "-input" + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace keldar::fuzz

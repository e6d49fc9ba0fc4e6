// The converter's last step: the screen's bytes as a C++ source file for the build.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace ansi {

// The C++ source that defines `const CrunchedScreen NAME` over the bytes.
std::string GenerateScreenSource(const std::string& name, std::span<const uint8_t> bytes,
                                 const std::string& sourceName);

}  // namespace ansi

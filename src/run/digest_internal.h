// SHA-256 digests of the inputs a run read, for the provenance of its
// outputs.
#pragma once

#include <string>
#include <string_view>

namespace pindor {

// The SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The SHA-256 of a regular file's content; false when it is not one or
// cannot be read.
bool sha256_file(const std::string& path, std::string& hex);

}  // namespace pindor

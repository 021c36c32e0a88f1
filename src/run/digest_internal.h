// SHA-256 digests of the inputs a run read, for the provenance of its
// outputs.
#pragma once

#include <string>
#include <string_view>

#include "pindor.h"

namespace pindor {

// The SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace pindor

// Reading a word of the initialization file that is not kept (a file name
// that is not opened).
#pragma once

#include <cstdio>
#include <string>

#include "pindor_routines.h"

namespace pindor_init {

// Reads the next word of init and throws it away; 0 on success, 1 when there
// is none, after scan_value's message and then error.
inline int discard_word(const file& init, const char* error) {
  std::string word;
  if (scan_value(init, &word, 's') == 0)
    return 0;
  std::printf("%s", error);
  return 1;
}

}  // namespace pindor_init

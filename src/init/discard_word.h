// Reading a word of the initialization file that is not kept (a file name
// that is not opened).
#pragma once

#include <string>

#include "pindor_routines.h"

namespace pindor_init {

// Reads the next word of init and throws it away; 0 on success, 1 (after
// scan_value's message) when there is none.
inline int discard_word(const file& init) {
  std::string word;
  return scan_value(init, &word, 's');
}

}  // namespace pindor_init

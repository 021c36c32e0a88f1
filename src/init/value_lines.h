// Reading the value lines of a block in order, one typed value per line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "pindor_routines.h"

namespace pindor_init {

// One line of a block: where its value goes, its scan_value type ('i', 'd'
// or 's') and the message printed when it cannot be read.
struct value_line {
  void* into;
  char type;
  const char* error;
};

// Reads the lines in order; at the first line that fails prints its message
// (after scan_value's own) and returns 1, leaving the later lines unread.
template <std::size_t N>
int scan_lines(const file& init, const value_line (&lines)[N]) {
  for (const value_line& line : lines) {
    if (scan_value(init, line.into, line.type)) {
      std::printf("%s", line.error);
      return 1;
    }
  }
  return 0;
}

// Reads the next word of init and throws it away (a file name that is not
// opened).
inline int discard_word(const file& init) {
  std::string word;
  return scan_value(init, &word, 's');
}

}  // namespace pindor_init

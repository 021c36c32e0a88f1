// Reading the value lines of a block, one value per line, in order.
#include <cstdio>

#include "pindor_routines.h"

int scan_lines(const file& f, std::initializer_list<value_line> lines) {
  for (const value_line& line : lines) {
    if (scan_value(f, line.value, line.type)) {
      std::printf("%s", line.error);
      return 1;
    }
  }
  return 0;
}

// One record of a binary output file: n single-precision values written in
// one block; a short write is reported with the file name and the day.
#include <cstdio>

#include "pindor_routines.h"

int write_output_record(const file& out, const float* record, int n, int simyear, int day) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (out.ptr == nullptr || std::fwrite(record, sizeof(float), count, out.ptr) != count) {
    std::printf("Error writing to %s: simyear = %d, simday = %d\n", out.name.c_str(), simyear, day);
    return 1;
  }
  return 0;
}

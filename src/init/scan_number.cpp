// Reading the next number of a free-format stream of numbers, where line
// ends are white space like any other (the met file and the annual files).
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "pindor_routines.h"

namespace {

// An optionally signed decimal integer that fits an int; conversion stops at
// the first character that cannot continue it.
bool read_integer(std::FILE* fp, int& value) {
  int c;
  do {
    c = std::getc(fp);
  } while (c != EOF && std::isspace(static_cast<unsigned char>(c)));
  const bool negative = c == '-';
  if (c == '+' || c == '-')
    c = std::getc(fp);
  if (!std::isdigit(c)) {
    if (c != EOF)
      std::ungetc(c, fp);
    return false;
  }
  long long v = 0;
  bool too_large = false;
  for (; std::isdigit(c); c = std::getc(fp)) {
    if (!too_large)
      v = v * 10 + (c - '0');
    too_large = too_large || v > -static_cast<long long>(INT_MIN);
  }
  if (c != EOF)
    std::ungetc(c, fp);
  if (negative)
    v = -v;
  if (too_large || v < INT_MIN || v > INT_MAX)
    return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int scan_number(const file& f, void* value, char type) {
  if (type == 'i') {
    int v = 0;
    if (!read_integer(f.ptr, v))
      return 1;
    *static_cast<int*>(value) = v;
    return 0;
  }
  if (type == 'd') {
    double v = 0.0;
    if (std::fscanf(f.ptr, "%lf", &v) != 1 || !std::isfinite(v))
      return 1;
    *static_cast<double*>(value) = v;
    return 0;
  }
  return 1;
}

// Reading one typed value per line: the value is the first word of the line,
// whatever follows it on the line is a free comment.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pindor_routines.h"

namespace {

// Skips white space, line ends included; returns the first other character
// (left unread) or EOF.
int skip_white(std::FILE* fp) {
  int c;
  do {
    c = std::getc(fp);
  } while (c != EOF && std::isspace(static_cast<unsigned char>(c)));
  if (c != EOF)
    std::ungetc(c, fp);
  return c;
}

// Skips the rest of the current line, leaving its line end unread.
void skip_rest_of_line(std::FILE* fp) {
  int c;
  do {
    c = std::getc(fp);
  } while (c != EOF && c != '\n');
  if (c == '\n')
    std::ungetc(c, fp);
}

// A maximal run of non-white characters; false when there is none.
bool read_word(std::FILE* fp, std::string& word) {
  word.clear();
  if (skip_white(fp) == EOF)
    return false;
  int c = std::getc(fp);
  while (c != EOF && !std::isspace(static_cast<unsigned char>(c))) {
    word.push_back(static_cast<char>(c));
    c = std::getc(fp);
  }
  if (c != EOF)
    std::ungetc(c, fp);
  return true;
}

// An optionally signed decimal integer that fits an int. Conversion stops at
// the first character that cannot continue the number ("12abc" gives 12).
bool read_int(std::FILE* fp, int& value) {
  if (skip_white(fp) == EOF)
    return false;
  std::string digits;
  int c = std::getc(fp);
  if (c == '+' || c == '-') {
    digits.push_back(static_cast<char>(c));
    c = std::getc(fp);
  }
  while (c != EOF && std::isdigit(static_cast<unsigned char>(c))) {
    digits.push_back(static_cast<char>(c));
    c = std::getc(fp);
  }
  if (c != EOF)
    std::ungetc(c, fp);
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.back())))
    return false;
  errno = 0;
  const long long v = std::strtoll(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return false;
  value = static_cast<int>(v);
  return true;
}

// A floating-point number in decimal or exponent notation. A value that is
// not finite (nan, inf, or beyond the range of a double) is not a usable
// input of the model and fails the read.
bool read_double(std::FILE* fp, double& value) {
  double v = 0.0;
  if (std::fscanf(fp, "%lf", &v) != 1)
    return false;
  if (!std::isfinite(v))
    return false;
  value = v;
  return true;
}

}  // namespace

int scan_value(const file& f, void* value, char type) {
  bool ok = false;
  switch (type) {
    case 'd':
      ok = read_double(f.ptr, *static_cast<double*>(value));
      if (!ok)
        std::printf("Error reading double value from %s... exiting\n", f.name.c_str());
      break;
    case 'i':
      ok = read_int(f.ptr, *static_cast<int*>(value));
      if (!ok)
        std::printf("Error reading int value from %s ... exiting\n", f.name.c_str());
      break;
    case 's':
      ok = read_word(f.ptr, *static_cast<std::string*>(value));
      if (!ok)
        std::printf("Error reading string value from %s... exiting\n", f.name.c_str());
      break;
    default:
      std::printf("Invalid type specifier for scan_value ... Exiting\n");
      return 1;
  }
  if (!ok)
    return 1;
  skip_rest_of_line(f.ptr);
  return 0;
}

int scan_open_file(const file& init, file& target, char mode) {
  if (scan_value(init, &target.name, 's')) {
    std::printf("Error reading filename from %s... Exiting\n", init.name.c_str());
    return 1;
  }
  return file_open(target, mode);
}

int scan_keyword(const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format) {
  std::string word;
  if (scan_value(f, &word, 's')) {
    std::printf("%s", read_error);
    return 1;
  }
  if (word != keyword) {
    std::printf(mismatch_format, keyword, f.name.c_str());
    return 1;
  }
  return 0;
}

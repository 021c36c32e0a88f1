// The scanners of the readers: numbers, typed values, value lines, keywords and file names.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "init.h"
#include "init_internal.h"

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

// An optionally signed decimal integer that fits an int; conversion stops at
// the first character that cannot continue it.
bool read_integer(std::FILE* fp, int& value) {
  if (skip_white(fp) == EOF)
    return false;
  int c = std::getc(fp);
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

int scan_value(message_sink& msg, const file& f, void* value, char type) {
  bool ok = false;
  switch (type) {
    case 'd':
      ok = scan_number(f, value, 'd') == 0;
      if (!ok)
        msg.print("Error reading double value from %s... exiting\n", f.name.c_str());
      break;
    case 'i':
      ok = scan_number(f, value, 'i') == 0;
      if (!ok)
        msg.print("Error reading int value from %s ... exiting\n", f.name.c_str());
      break;
    case 's':
      ok = read_word(f.ptr, *static_cast<std::string*>(value));
      if (!ok)
        msg.print("Error reading string value from %s... exiting\n", f.name.c_str());
      break;
    default:
      msg.print("Invalid type specifier for scan_value ... Exiting\n");
      return 1;
  }
  if (!ok)
    return 1;
  skip_rest_of_line(f.ptr);
  return 0;
}

int scan_open_file(run_context& ctx, const file& init, file& target, char mode) {
  message_sink& msg = ctx.messages;
  if (scan_value(msg, init, &target.name, 's')) {
    msg.print("Error reading filename from %s... Exiting\n", init.name.c_str());
    return 1;
  }
  return file_open(ctx, target, mode);
}

int scan_keyword(message_sink& msg, const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format) {
  std::string word;
  if (scan_value(msg, f, &word, 's')) {
    msg.print("%s", read_error);
    return 1;
  }
  if (word != keyword) {
    msg.print(mismatch_format, keyword, f.name.c_str());
    return 1;
  }
  return 0;
}

int scan_lines(message_sink& msg, const file& f, std::initializer_list<value_line> lines) {
  for (const value_line& line : lines) {
    if (scan_value(msg, f, line.value, line.type)) {
      msg.print("%s", line.error);
      return 1;
    }
  }
  return 0;
}

namespace pindor_init {

int discard_word(message_sink& msg, const file& init, const char* error) {
  std::string word;
  if (scan_value(msg, init, &word, 's') == 0)
    return 0;
  msg.print("%s", error);
  return 1;
}

}  // namespace pindor_init

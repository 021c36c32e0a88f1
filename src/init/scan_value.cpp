// Reading one typed value per line: the value is the first word of the line,
// whatever follows it on the line is a free comment. Numbers are read as
// scan_number reads them (a value that is not finite fails the read).
#include <cctype>
#include <cstdio>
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

}  // namespace

int scan_value(const file& f, void* value, char type) {
  bool ok = false;
  switch (type) {
    case 'd':
      ok = scan_number(f, value, 'd') == 0;
      if (!ok)
        std::printf("Error reading double value from %s... exiting\n", f.name.c_str());
      break;
    case 'i':
      ok = scan_number(f, value, 'i') == 0;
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

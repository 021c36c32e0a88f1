// The scanners of the readers: numbers, typed values and keywords.
// A number is read from an open file or from text in memory; a double field
// is taken as the C library's "%lf" conversion takes it: the same characters
// are consumed, and the value is the same correctly rounded double.
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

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

// Characters of an open file; the characters of a number are kept aside.
class file_source {
 public:
  explicit file_source(std::FILE* fp) : fp_(fp) {}
  int get() { return std::getc(fp_); }
  void unget(int c) { std::ungetc(c, fp_); }
  void start_token() { token_.clear(); }
  void keep(int c) { token_.push_back(static_cast<char>(c)); }
  std::string_view token() const { return token_; }

 private:
  std::FILE* fp_;
  std::string token_;
};

// Characters of text in memory; a number is the span it was read from.
class text_source {
 public:
  explicit text_source(text_cursor& text) : text_(text) {}
  int get() { return text_.next < text_.end ? static_cast<unsigned char>(*text_.next++) : EOF; }
  void unget(int) { --text_.next; }
  void start_token() { start_ = text_.next - 1; }
  void keep(int) {}
  std::string_view token() const { return {start_, static_cast<std::size_t>(text_.next - start_)}; }

 private:
  text_cursor& text_;
  const char* start_ = nullptr;
};

// White space of the C locale.
bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

bool is_hex_digit(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Skips white space; returns the first other character (read) or EOF.
template <class Source>
int first_after_space(Source& in) {
  int c;
  do {
    c = in.get();
  } while (c != EOF && is_space(c));
  return c;
}

// An optionally signed decimal integer that fits an int; conversion stops at
// the first character that cannot continue it.
template <class Source>
bool read_integer(Source& in, int& value) {
  int c = first_after_space(in);
  const bool negative = c == '-';
  if (c == '+' || c == '-')
    c = in.get();
  if (!is_digit(c)) {
    if (c != EOF)
      in.unget(c);
    return false;
  }
  long long v = 0;
  bool too_large = false;
  for (; is_digit(c); c = in.get()) {
    if (!too_large)
      v = v * 10 + (c - '0');
    too_large = too_large || v > -static_cast<long long>(INT_MIN);
  }
  if (c != EOF)
    in.unget(c);
  if (negative)
    v = -v;
  if (too_large || v < INT_MIN || v > INT_MAX)
    return false;
  value = static_cast<int>(v);
  return true;
}

// Reads the characters that "%lf" takes as its field: an optional sign, then
// "nan", "inf" or "infinity" in any case, or a decimal or hexadecimal
// (0x...) number with an optional point and an optional exponent (e or p, a
// sign only right after it). The field ends before the first character that
// cannot continue it, which is left unread; a mismatch inside nan or inf
// consumes the mismatching character and fails. False when the characters
// read cannot begin a number, after the same characters have been consumed.
template <class Source>
bool read_float_field(Source& in) {
  int c = first_after_space(in);
  if (c == EOF)
    return false;
  in.start_token();
  bool got_sign = false;
  if (c == '-' || c == '+') {
    got_sign = true;
    in.keep(c);
    if ((c = in.get()) == EOF)
      return false;
  }
  // The words nan, inf and infinity; what follows them is left unread.
  const auto word = [&](const char* rest) {
    for (const char* w = rest; *w != '\0'; ++w) {
      if ((c = in.get()) == EOF || lower(c) != *w)
        return false;
      in.keep(c);
    }
    return true;
  };
  if (lower(c) == 'n') {
    in.keep(c);
    return word("an");
  }
  if (lower(c) == 'i') {
    in.keep(c);
    if (!word("nf"))
      return false;
    if ((c = in.get()) != EOF) {
      if (lower(c) != 'i') {
        in.unget(c);
        return true;
      }
      in.keep(c);
      return word("nity");
    }
    return true;
  }

  std::size_t size = got_sign ? 1 : 0;
  bool hex = false;
  bool got_digit = false;
  bool got_dot = false;
  bool got_e = false;
  bool after_e = false;  // the last character kept is the exponent mark
  int exp_char = 'e';
  if (c == '0') {
    in.keep(c);
    ++size;
    c = in.get();
    if (lower(c) == 'x') {
      in.keep(c);
      ++size;
      hex = true;
      exp_char = 'p';
      c = in.get();
    } else {
      got_digit = true;
    }
  }
  while (true) {
    bool was_after_e = after_e;
    after_e = false;
    if (is_digit(c) || (!got_e && hex && is_hex_digit(c))) {
      got_digit = true;
    } else if (was_after_e && (c == '-' || c == '+')) {
    } else if (got_digit && !got_e && lower(c) == exp_char) {
      got_e = got_dot = after_e = true;
    } else if (!got_dot && c == '.') {
      got_dot = true;
    } else {
      if (c != EOF)
        in.unget(c);
      break;
    }
    in.keep(c);
    ++size;
    if ((c = in.get()) == EOF)
      break;
  }
  // A sign alone, or 0x with no digits after it, is no number.
  return size != (got_sign ? 1u : 0u) && !(hex && size == (got_sign ? 3u : 2u));
}

// The double of a field, as the C library converts it: true when a number
// could be taken from the start of the field. std::from_chars rounds exactly
// as strtod does; what it does not take whole (a leading +, hexadecimal,
// infinities and NaNs, values out of range, a dangling exponent mark) goes to
// strtod itself.
bool convert_field(std::string_view field, double& value) {
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if (ec == std::errc() && ptr == end)
    return true;
  const std::string copy(field);
  char* stop = nullptr;
  value = std::strtod(copy.c_str(), &stop);
  return stop != copy.c_str();
}

// The exact powers of ten as doubles, 10^0 to 10^22.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A short unsigned decimal without exponent, digits with at most one point:
// when its digits m form an integer of at most 2^53 and at most 22 of them
// follow the point, both m and 10^k are exact doubles and the one correctly
// rounded division m / 10^k is the value strtod gives. Returns the end of the
// number, or null when it is not of that form (or ends in an exponent mark).
const char* short_decimal(const char* p, const char* end, double& value) {
  constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53;
  std::uint64_t m = 0;  // the digits; wraps beyond 19 of them, which are refused
  const char* const first = p;
  for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    fraction = p - point;
    digits += fraction;
  }
  if (digits == 0 || digits > 19 || m > kMaxExact || fraction > 22 ||
      (p < end && (*p == 'e' || *p == 'E')))
    return nullptr;
  value = static_cast<double>(m) / kPowersOfTen[fraction];
  return p;
}

// A decimal integer of at most 9 digits, the usual year and day fields:
// returns the end of its digits, or null when it has none or more.
const char* short_integer(const char* p, const char* end, int& value) {
  const char* const first = p;
  int v = 0;
  for (; p < end && is_digit(*p) && p - first < 9; ++p) v = v * 10 + (*p - '0');
  if (p == first || (p < end && is_digit(*p)))
    return nullptr;
  value = v;
  return p;
}

template <class Source>
int scan_number_from(Source& in, void* value, char type) {
  if (type == 'i') {
    int v = 0;
    if (!read_integer(in, v))
      return 1;
    *static_cast<int*>(value) = v;
    return 0;
  }
  if (type == 'd') {
    double v = 0.0;
    if (!read_float_field(in) || !convert_field(in.token(), v) || !std::isfinite(v))
      return 1;
    *static_cast<double*>(value) = v;
    return 0;
  }
  return 1;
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

// True when the next character is white space or the end of the file.
bool ends_word(std::FILE* fp) {
  const int c = std::getc(fp);
  if (c == EOF)
    return true;
  std::ungetc(c, fp);
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The reader's line for an integer value line whose value word, at start,
// is not a whole integer: the file, the line and the form expected.
void not_whole_integer(message_sink& msg, const file& f, long start) {
  std::string word;
  if (start < 0 || std::fseek(f.ptr, start, SEEK_SET) != 0 || !read_word(f.ptr, word))
    word.clear();
  const long after = std::ftell(f.ptr);
  const int line = line_of_offset(f.ptr, start);
  if (after >= 0)
    std::fseek(f.ptr, after, SEEK_SET);  // the value word read
  const std::string where = line > 0 ? ", line " + std::to_string(line) : "";
  msg.print(
      "Error: %s%s holds \"%s\", not a whole integer; an integer value line holds a whole "
      "integer, then its comment after white space\n",
      f.name.c_str(), where.c_str(), word.c_str());
}

}  // namespace

int line_of_offset(std::FILE* fp, long offset) {
  if (offset < 0 || std::fseek(fp, 0, SEEK_SET) != 0)
    return 0;
  int line = 1;
  for (long k = 0; k < offset; ++k) {
    const int c = std::getc(fp);
    if (c == EOF)
      return 0;
    line += c == '\n';
  }
  return line;
}

int scan_number(const file& f, void* value, char type) {
  file_source in(f.ptr);
  return scan_number_from(in, value, type);
}

int scan_number(text_cursor& text, void* value, char type) {
  // A plain decimal number (an optional minus, digits and a point, an
  // optional exponent) followed by white space or the end of the text, the
  // form of nearly every field, is converted in one step: "%lf" takes the
  // same characters. So is a short integer, which ends at its last digit.
  const char* p = text.next;
  while (p < text.end && is_space(static_cast<unsigned char>(*p))) ++p;
  const bool minus = p < text.end && *p == '-';
  const bool plus = p < text.end && *p == '+';
  const char* const first = minus || plus ? p + 1 : p;
  if (type == 'd' && !plus && first < text.end && (is_digit(*first) || *first == '.')) {
    double v = 0.0;
    const char* stop = short_decimal(first, text.end, v);
    if (stop == nullptr) {
      const auto [end, ec] = std::from_chars(p, text.end, v);
      stop = ec == std::errc() ? end : nullptr;
    } else if (minus) {
      v = -v;
    }
    if (stop != nullptr && (stop == text.end || is_space(static_cast<unsigned char>(*stop))) &&
        std::isfinite(v)) {
      text.next = stop;
      *static_cast<double*>(value) = v;
      return 0;
    }
  }
  if (type == 'i') {
    int v = 0;
    if (const char* stop = short_integer(first, text.end, v)) {
      text.next = stop;
      *static_cast<int*>(value) = minus ? -v : v;
      return 0;
    }
  }
  text_source in(text);
  return scan_number_from(in, value, type);
}

int scan_value(message_sink& msg, const file& f, void* value, char type) {
  bool ok = false;
  switch (type) {
    case 'd':
      ok = scan_number(f, value, 'd') == 0;
      if (!ok)
        msg.print("Error reading double value from %s... exiting\n", f.name.c_str());
      break;
    case 'i': {
      skip_white(f.ptr);
      const long start = std::ftell(f.ptr);
      int v = 0;
      ok = scan_number(f, &v, 'i') == 0;
      // The integer is the whole word: "1.5", "3x" or "0x10" is none.
      if (ok && !ends_word(f.ptr)) {
        ok = false;
        not_whole_integer(msg, f, start);
      }
      if (ok)
        *static_cast<int*>(value) = v;
      if (!ok)
        msg.print("Error reading int value from %s ... exiting\n", f.name.c_str());
      break;
    }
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

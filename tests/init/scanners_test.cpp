#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "block_reader_support.h"
#include "init.h"
#include "src/init/init_internal.h"
#include "test_support.h"

using block_test::read_block;
using pindor_test::OpenText;
using pindor_test::TempDir;

namespace {

struct ValueCase {
  const char* content;
  char type;
  int status;
  const char* value;   // the value read, printed with %.17g, %d or as the word
  const char* output;  // with @ standing for the file name
};

std::string read_as_text(message_sink& msg, const file& f, char type, int* status) {
  double d = 0.0;
  int i = 0;
  std::string s;
  void* target = type == 'd'   ? static_cast<void*>(&d)
                 : type == 'i' ? static_cast<void*>(&i)
                               : static_cast<void*>(&s);
  *status = scan_value(msg, f, target, type);
  char buf[64];
  if (type == 'd')
    std::snprintf(buf, sizeof buf, "%.17g", d);
  if (type == 'i')
    std::snprintf(buf, sizeof buf, "%d", i);
  return type == 's' ? s : std::string(buf);
}

}  // namespace

TEST(ScanNumber, ReadsNumbersAcrossLineEnds) {
  struct Case {
    const char* content;
    char type;
    int status;
    const char* value;  // the value read (%.17g or %d)
    const char* next;   // the rest of the stream's first word afterwards
  };
  const Case cases[] = {
      {"  2001 1", 'i', 0, "2001", "1"},
      {"\n\n-7\n3", 'i', 0, "-7", "3"},
      {"+12abc", 'i', 0, "12", "abc"},
      {"12.5", 'i', 0, "12", ".5"},
      {"2147483647 x", 'i', 0, "2147483647", "x"},
      {"-2147483648 x", 'i', 0, "-2147483648", "x"},
      {"2147483648 x", 'i', 1, "0", "x"},
      {"123456789012345678901234567890 x", 'i', 1, "0", "x"},
      {"abc", 'i', 1, "0", "abc"},
      {"- 5", 'i', 1, "0", "5"},
      {"", 'i', 1, "0", ""},
      {"\n 12.5e-1\n9", 'd', 0, "1.25", "9"},
      {"-0.25 (comment", 'd', 0, "-0.25", "(comment"},
      {"nan 1", 'd', 1, "0", "1"},
      {"-inf 1", 'd', 1, "0", "1"},
      {"1e999 1", 'd', 1, "0", "1"},
      {"x1", 'd', 1, "0", "x1"},
      {"   ", 'd', 1, "0", ""},
      {"5", 'x', 1, "0", "5"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    OpenText in(dir.write("numbers.txt", c.content));
    int i = 0;
    double d = 0.0;
    pindor_test::Captured cap;
    const int status = scan_number(in.f, c.type == 'd' ? static_cast<void*>(&d) : &i, c.type);
    EXPECT_EQ(cap.sink.messages, "") << c.content;
    EXPECT_EQ(status, c.status) << c.content;
    char buf[64];
    if (c.type == 'd')
      std::snprintf(buf, sizeof buf, "%.17g", d);
    else
      std::snprintf(buf, sizeof buf, "%d", i);
    EXPECT_EQ(std::string(buf), c.value) << c.content;
    char next[64] = "";
    if (std::fscanf(in.f.ptr, "%63s", next) != 1)
      next[0] = '\0';
    EXPECT_EQ(std::string(next), c.next) << c.content;
  }
}

namespace {

// What "%lf" makes of a text, the reference the number reader follows: the
// status of scan_number (0 for a finite number), the value's bits and how
// many characters were consumed.
struct Taken {
  int status = 1;
  double value = 0.0;
  long consumed = 0;
};

bool same(const Taken& a, const Taken& b) {
  return a.status == b.status && a.consumed == b.consumed &&
         (a.status != 0 || std::memcmp(&a.value, &b.value, sizeof(double)) == 0);
}

// A stream over a text (of at least one character).
std::FILE* open_memory(std::string& text) {
  return fmemopen(text.data(), text.size(), "r");
}

Taken by_fscanf(std::string text) {
  Taken t;
  std::FILE* fp = open_memory(text);
  double v = 0.0;
  if (std::fscanf(fp, "%lf", &v) == 1 && std::isfinite(v)) {
    t.status = 0;
    t.value = v;
  }
  t.consumed = std::ftell(fp);
  std::fclose(fp);
  return t;
}

Taken by_file_reader(std::string text) {
  Taken t;
  file f{"memory", open_memory(text)};
  t.status = scan_number(f, &t.value, 'd');
  t.consumed = std::ftell(f.ptr);
  std::fclose(f.ptr);
  return t;
}

Taken by_text_reader(const std::string& text) {
  Taken t;
  text_cursor cursor{text.data(), text.data() + text.size()};
  t.status = scan_number(cursor, &t.value, 'd');
  t.consumed = cursor.next - text.data();
  return t;
}

// A text of 1 to max_length characters drawn from alphabet.
std::string random_text(std::mt19937& rng, const std::string& alphabet, int max_length) {
  std::string text;
  for (int n = 1 + static_cast<int>(rng() % max_length); n > 0; --n)
    text += alphabet[rng() % alphabet.size()];
  return text;
}

// Both readers against fscanf.
void expect_as_fscanf(const std::string& text) {
  const Taken ref = by_fscanf(text);
  const Taken from_file = by_file_reader(text);
  const Taken from_text = by_text_reader(text);
  EXPECT_TRUE(same(from_file, ref))
      << "file reader on '" << text << "': status " << from_file.status << " value "
      << from_file.value << " consumed " << from_file.consumed << ", fscanf " << ref.status << " "
      << ref.value << " " << ref.consumed;
  EXPECT_TRUE(same(from_text, ref))
      << "text reader on '" << text << "': status " << from_text.status << " value "
      << from_text.value << " consumed " << from_text.consumed << ", fscanf " << ref.status << " "
      << ref.value << " " << ref.consumed;
}

}  // namespace

// A double field is what "%lf" takes: the same characters consumed (a
// dangling exponent mark, a hexadecimal prefix with or without digits, a
// broken "infinity"), the same value bits, the same failures.
TEST(ScanNumber, DoublesAreReadAsFscanfReadsThem) {
  const char* const fields[] = {
      "17.00 ",
      "-2.50\n",
      "34560.0",
      ".5 ",
      "-.5 ",
      "1. ",
      "00012 ",
      "-0.0 ",
      "1e5 ",
      "1E-5 ",
      "1e ",
      "1e+ ",
      "1e+-5",
      "1e.5",
      "1e5e3",
      "1.5.3",
      "1..2",
      "..",
      "-",
      "- 5",
      "--5",
      "+5 ",
      "+.e5",
      ".e5",
      "e5",
      "5-",
      "1,5",
      "0x",
      "-0x ",
      "0x1p3 ",
      "0x.",
      "-0x.",
      "0xp1",
      "0xg",
      "0x1.8p",
      "0x1e2p3",
      "00x",
      "inf",
      "-infinity",
      "infx",
      "infin 1",
      "in 1",
      "i",
      "nan(12)",
      "NaN",
      "no 1",
      "1e-400 ",
      "4.9e-324 ",
      "1e400 ",
      "9007199254740993 ",
      "9007199254740992.5 ",
      "0.1000000000000000055511151231257827 ",
      "123456789012345678901234567890 ",
      "1.0000000000000000000001 ",
      "   ",
      "\t\n 7\n",
  };
  for (const char* field : fields) expect_as_fscanf(field);

  // Random texts over the characters that matter.
  std::mt19937 rng(20240601);
  for (int k = 0; k < 20000; ++k)
    expect_as_fscanf(random_text(rng, "0123456789012345.eE+-xXpPaAfFiInNtTyY \n\t,(", 12));
}

// Plain decimals, the fields of a met file, come out of the text reader as the
// double strtod gives, at the edges of the one-division conversion too (2^53
// in the digits, 22 digits after the point).
TEST(ScanNumber, PlainDecimalsRoundAsStrtod) {
  std::mt19937_64 rng(53);
  for (int k = 0; k < 200000; ++k) {
    std::uint64_t m = rng() >> (rng() % 64);
    if (k % 4 == 0)
      m = (std::uint64_t{1} << 53) - 2 + rng() % 5;
    std::string text = std::to_string(m);
    const std::size_t after_point = rng() % 26;
    if (text.size() <= after_point)
      text.insert(0, after_point + 1 - text.size(), '0');
    if (after_point > 0)
      text.insert(text.size() - after_point, ".");
    if (rng() % 2)
      text.insert(0, "-");
    text += ' ';
    const double expected = std::strtod(text.c_str(), nullptr);
    const Taken t = by_text_reader(text);
    ASSERT_EQ(t.status, 0) << text;
    ASSERT_EQ(t.consumed, static_cast<long>(text.size()) - 1) << text;
    ASSERT_EQ(std::memcmp(&t.value, &expected, sizeof(double)), 0)
        << text << ": " << t.value << " instead of " << expected;
  }
}

// An integer field comes out of text in memory as it comes out of a file: the
// same value and status, the same characters consumed.
TEST(ScanNumber, IntegersFromTextAsFromAFile) {
  std::mt19937 rng(365);
  for (int k = 0; k < 20000; ++k) {
    std::string text = random_text(rng, "0123456789012345678901234567890123456789.+- \n\tex", 14);
    file f{"memory", open_memory(text)};
    int from_file = 0;
    const int file_status = scan_number(f, &from_file, 'i');
    const long file_consumed = std::ftell(f.ptr);
    std::fclose(f.ptr);
    text_cursor cursor{text.data(), text.data() + text.size()};
    int from_text = 0;
    const int text_status = scan_number(cursor, &from_text, 'i');
    ASSERT_EQ(text_status, file_status) << "'" << text << "'";
    ASSERT_EQ(cursor.next - text.data(), file_consumed) << "'" << text << "'";
    if (file_status == 0) {
      ASSERT_EQ(from_text, from_file) << "'" << text << "'";
    }
  }
}

TEST(ScanValue, ReadsOneValuePerLine) {
  const ValueCase cases[] = {
      {"365    number of days\nnext", 'i', 0, "365", ""},
      {"\n\n  -42\n", 'i', 0, "-42", ""},
      {"12\t(comment)\n", 'i', 0, "12", ""},
      {"12abc\n", 'i', 1, "0",
       "Error: @, line 1 holds \"12abc\", not a whole integer; an integer value line holds a "
       "whole integer, then its comment after white space\n"
       "Error reading int value from @ ... exiting\n"},
      {"7", 'i', 0, "7", ""},  // end of file without a line end
      {"abc\n", 'i', 1, "0", "Error reading int value from @ ... exiting\n"},
      {"", 'i', 1, "0", "Error reading int value from @ ... exiting\n"},
      {"99999999999\n", 'i', 1, "0", "Error reading int value from @ ... exiting\n"},
      {"-\n", 'i', 1, "0", "Error reading int value from @ ... exiting\n"},
      {"2.5e-3 (kgN/m2)\n", 'd', 0, "0.0025000000000000001", ""},
      {"-1.25\n", 'd', 0, "-1.25", ""},
      {"1e400\n", 'd', 1, "0", "Error reading double value from @... exiting\n"},
      {"nan\n", 'd', 1, "0", "Error reading double value from @... exiting\n"},
      {"inf\n", 'd', 1, "0", "Error reading double value from @... exiting\n"},
      {"x1.0\n", 'd', 1, "0", "Error reading double value from @... exiting\n"},
      {"metdata/site.mtc   the met file\n", 's', 0, "metdata/site.mtc", ""},
      {"   \n\n", 's', 1, "", "Error reading string value from @... exiting\n"},
  };
  TempDir dir;
  for (const ValueCase& c : cases) {
    OpenText in(dir.write("values.txt", c.content));
    pindor_test::Captured cap;
    int status = -1;
    const std::string value = read_as_text(cap.sink, in.f, c.type, &status);
    const std::string out = cap.sink.messages;
    EXPECT_EQ(status, c.status) << c.content;
    EXPECT_EQ(value, c.value) << c.content;
    EXPECT_EQ(out, block_test::replace_all(c.output, "@", in.f.name)) << c.content;
  }
}

TEST(ScanValue, SkipsTheRestOfTheLineAndBlankLines) {
  pindor_test::Captured cap;
  TempDir dir;
  OpenText in(dir.write("v.txt", "1 first comment\n\n\n2.5 second\nword third\n"));
  int i = 0;
  double d = 0.0;
  std::string s;
  ASSERT_EQ(scan_value(cap.sink, in.f, &i, 'i'), 0);
  ASSERT_EQ(scan_value(cap.sink, in.f, &d, 'd'), 0);
  ASSERT_EQ(scan_value(cap.sink, in.f, &s, 's'), 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s, "word");
}

TEST(ScanValue, ReadsLongWordsWholeAndRefusesUnknownTypes) {
  pindor_test::Captured cap;
  TempDir dir;
  const std::string longword(300, 'a');
  OpenText in(dir.write("v.txt", longword + " comment\n"));
  std::string s;
  ASSERT_EQ(scan_value(cap.sink, in.f, &s, 's'), 0);
  EXPECT_EQ(s, longword);
  cap.sink.messages.clear();
  EXPECT_EQ(scan_value(cap.sink, in.f, &s, 'x'), 1);
  EXPECT_EQ(cap.sink.messages, "Invalid type specifier for scan_value ... Exiting\n");
}

TEST(ScanKeyword, MatchesWholeWordsCaseSensitively) {
  TempDir dir;
  OpenText in(dir.write("k.txt", "MET_INPUT\nmet_input\nMET_INPUTS\n"));
  const char* form = "Expecting keyword --> %s in file %s\n";
  pindor_test::Captured cap;
  EXPECT_EQ(scan_keyword(cap.sink, in.f, "MET_INPUT", "read error\n", form), 0);
  EXPECT_EQ(scan_keyword(cap.sink, in.f, "MET_INPUT", "read error\n", form), 1);
  EXPECT_EQ(scan_keyword(cap.sink, in.f, "MET_INPUT", "read error\n", form), 1);
  EXPECT_EQ(scan_keyword(cap.sink, in.f, "MET_INPUT", "read error\n", form), 1);
  const std::string mismatch = "Expecting keyword --> MET_INPUT in file " + in.f.name + "\n";
  EXPECT_EQ(cap.sink.messages, mismatch + mismatch + "Error reading string value from " +
                                   in.f.name + "... exiting\nread error\n");
}

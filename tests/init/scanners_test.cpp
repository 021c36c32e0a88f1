#include <gtest/gtest.h>

#include <cstdio>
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

TEST(ScanValue, ReadsOneValuePerLine) {
  const ValueCase cases[] = {
      {"365    number of days\nnext", 'i', 0, "365", ""},
      {"\n\n  -42\n", 'i', 0, "-42", ""},
      {"12abc\n", 'i', 0, "12", ""},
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

TEST(ScanOpenFile, ReadsTheNameThenOpens) {
  pindor_test::Captured cap;
  TempDir dir;
  const std::string target_path = dir.write("target.txt", "content\n");
  OpenText init(dir.write("init.txt", target_path + "  the target\n"));
  file target;
  ASSERT_EQ(scan_open_file(cap.ctx, init.f, target, 'i'), 0);
  EXPECT_EQ(target.name, target_path);
  std::fclose(target.ptr);

  cap.sink.messages.clear();
  EXPECT_EQ(scan_open_file(cap.ctx, init.f, target, 'i'), 1);  // end of file: no name left
  EXPECT_EQ(cap.sink.messages, "Error reading string value from " + init.f.name + "... exiting\n" +
                                   "Error reading filename from " + init.f.name + "... Exiting\n");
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

TEST(ScanLines, ReadsInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  int n = 0;
  double x = 0.0;
  std::string word;
  const auto ok =
      read_block(dir, "3 count\n2.5 value\nname rest\n", [&](run_context& ctx, const file& f) {
        return scan_lines(ctx.messages, f,
                          {{&n, 'i', "n\n"}, {&x, 'd', "x\n"}, {&word, 's', "word\n"}});
      });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.output, "");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(word, "name");

  double after = -1.0;
  const auto bad = read_block(dir, "4\nbad\n7.0\n", [&](run_context& ctx, const file& f) {
    return scan_lines(ctx.messages, f,
                      {{&n, 'i', "n\n"}, {&x, 'd', "no x\n"}, {&after, 'd', "after\n"}});
  });
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "Error reading double value from @init... exiting\nno x\n");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(after, -1.0);  // nothing read after the failing line
}

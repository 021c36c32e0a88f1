/*
 * Runs the readers that print to stdout on small temporary files and compares status, value and
 * printed text. A successful scan_value takes one value and drops the rest of its line, so
 * successive calls on one stream walk down the file. The file name and keyword readers advance the
 * same way, and when no word is left they add their own message after the one about the string
 * value. file_open is tried in four modes, each with a path that opens and one that doesn't, and
 * in an unknown mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "block_reader_support.h"
#include "pindor_routines.h"
#include "test_support.h"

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

// Reads into a local of the wanted type and returns it as text, so one table can hold ints,
// doubles and words. The locals start at zero or empty, which is what failing rows expect back.
// The type must be 'd', 'i' or 's', since buf is filled for the first two and s is returned for
// the third.
std::string read_as_text(const file& f, char type, int* status) {
  double d = 0.0;
  int i = 0;
  std::string s;
  void* target = type == 'd'   ? static_cast<void*>(&d)
                 : type == 'i' ? static_cast<void*>(&i)
                               : static_cast<void*>(&s);
  *status = scan_value(f, target, type);
  char buf[64];
  // Seventeen significant digits tell any two doubles apart, which is why 2.5e-3 appears as
  // 0.0025000000000000001 in the table.
  if (type == 'd')
    std::snprintf(buf, sizeof buf, "%.17g", d);
  if (type == 'i')
    std::snprintf(buf, sizeof buf, "%d", i);
  return type == 's' ? s : std::string(buf);
}

}  // namespace

TEST(ScanValue, ReadsOneValuePerLine) {
  // An int here may be followed directly by other characters: "12abc" gives 12 and the rest of the
  // line is dropped. 99999999999 doesn't fit an int and 1e400 overflows a double, so both are
  // refused and the target stays 0. Blank lines are skipped, so a file holding nothing else fails
  // as an empty one does.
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
    testing::internal::CaptureStdout();
    int status = -1;
    const std::string value = read_as_text(in.f, c.type, &status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.content;
    EXPECT_EQ(value, c.value) << c.content;
    EXPECT_EQ(out, block_test::replace_all(c.output, "@", in.f.name)) << c.content;
  }
}

TEST(ScanValue, SkipsTheRestOfTheLineAndBlankLines) {
  TempDir dir;
  OpenText in(dir.write("v.txt", "1 first comment\n\n\n2.5 second\nword third\n"));
  int i = 0;
  double d = 0.0;
  std::string s;
  // ASSERT is used because each read starts where the one before it stopped; after a failure the
  // later values would mean nothing.
  ASSERT_EQ(scan_value(in.f, &i, 'i'), 0);
  ASSERT_EQ(scan_value(in.f, &d, 'd'), 0);
  ASSERT_EQ(scan_value(in.f, &s, 's'), 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s, "word");
}

TEST(ScanValue, ReadsLongWordsWholeAndRefusesUnknownTypes) {
  TempDir dir;
  const std::string longword(300, 'a');
  OpenText in(dir.write("v.txt", longword + " comment\n"));
  std::string s;
  ASSERT_EQ(scan_value(in.f, &s, 's'), 0);
  EXPECT_EQ(s, longword);
  testing::internal::CaptureStdout();
  EXPECT_EQ(scan_value(in.f, &s, 'x'), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Invalid type specifier for scan_value ... Exiting\n");
}

TEST(FileOpen, OpensInEachModeOrSaysWhy) {
  TempDir dir;
  const std::string exists = dir.write("exists.txt", "x\n");
  // The directory "no" isn't created, so the write modes fail too; in an existing directory they
  // would simply create the file.
  const std::string missing = (dir.path() / "no" / "such.txt").string();
  struct Case {
    char mode;
    std::string name;
    int status;
    std::string output;
  } cases[] = {
      {'r', exists, 0, ""},
      {'i', exists, 0, ""},
      {'w', (dir.path() / "new.bin").string(), 0, ""},
      {'o', (dir.path() / "new.txt").string(), 0, ""},
      {'r', missing, 1, "Can't open " + missing + " for binary read ... Exiting\n"},
      {'i', missing, 1, "Can't open " + missing + " for ascii read ... Exiting\n"},
      {'w', missing, 1, "Can't open " + missing + " for binary write ... Exiting\n"},
      {'o', missing, 1, "Can't open " + missing + " for ascii write ... Exiting\n"},
      {'x', exists, 1, "Invalid file mode for file_open ... Exiting\n"},
  };
  for (const Case& c : cases) {
    file f;
    f.name = c.name;
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_open(f, c.mode), c.status) << c.mode;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.mode;
    // The pointer must be null after a failure, also for the unknown mode, and set after a
    // success, when the test closes it.
    EXPECT_EQ(f.ptr != nullptr, c.status == 0) << c.mode;
    if (f.ptr)
      std::fclose(f.ptr);
  }
}

TEST(ScanOpenFile, ReadsTheNameThenOpens) {
  TempDir dir;
  const std::string target_path = dir.write("target.txt", "content\n");
  OpenText init(dir.write("init.txt", target_path + "  the target\n"));
  file target;
  ASSERT_EQ(scan_open_file(init.f, target, 'i'), 0);
  EXPECT_EQ(target.name, target_path);
  // The opened stream belongs to the caller, so the test closes it before target is used again.
  std::fclose(target.ptr);

  testing::internal::CaptureStdout();
  EXPECT_EQ(scan_open_file(init.f, target, 'i'), 1);  // end of file: no name left
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error reading string value from " + init.f.name + "... exiting\n" +
                "Error reading filename from " + init.f.name + "... Exiting\n");
}

TEST(ScanKeyword, MatchesWholeWordsCaseSensitively) {
  TempDir dir;
  OpenText in(dir.write("k.txt", "MET_INPUT\nmet_input\nMET_INPUTS\n"));
  const char* form = "Expecting keyword --> %s in file %s\n";
  testing::internal::CaptureStdout();
  // Each call uses up one line, even on a mismatch. The four calls therefore meet the exact word,
  // the lower case word, a longer word that merely begins with the keyword, and the end of the
  // file, which gives the read error instead of the form.
  EXPECT_EQ(scan_keyword(in.f, "MET_INPUT", "read error\n", form), 0);
  EXPECT_EQ(scan_keyword(in.f, "MET_INPUT", "read error\n", form), 1);
  EXPECT_EQ(scan_keyword(in.f, "MET_INPUT", "read error\n", form), 1);
  EXPECT_EQ(scan_keyword(in.f, "MET_INPUT", "read error\n", form), 1);
  const std::string mismatch = "Expecting keyword --> MET_INPUT in file " + in.f.name + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), mismatch + mismatch +
                                                        "Error reading string value from " +
                                                        in.f.name + "... exiting\nread error\n");
}

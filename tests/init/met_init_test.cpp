/*
 * Checks met_init on small fixture files: how it reads the MET_INPUT block (keyword, met file
 * name, header line count) and where it leaves both the met file and the init file. Good blocks go
 * through read_block directly, and the word it returns shows how many header lines were skipped.
 * Failing blocks go through expect_reader_cases, which compares messages, status and the next
 * unread word. Both paths close the met file in read_block, so a test can run many cases without
 * keeping streams open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

namespace {

// Runs met_init and returns the first word of the met file after it, closing
// the met file again.
std::string read_block(run_context& ctx, const file& init, int* status) {
  point pt;
  *status = met_init(ctx, init, pt);
  std::string word;
  // With ptr null there is nothing to read or close, and the word stays empty, as it does when the
  // met file has nothing left.
  if (pt.metf.ptr) {
    char buf[64] = "";
    if (std::fscanf(pt.metf.ptr, "%63s", buf) == 1)
      word = buf;
    std::fclose(pt.metf.ptr);
  }
  return word;
}

}  // namespace

TEST(MetInit, ReadsTheBlockAndSkipsTheHeader) {
  TempDir dir;
  // Three header lines, one of them after a blank line, which does not count.
  dir.write("site.mtc", "site header\n\nyear yday tmax\n   units line\n2001 1 10.0\n");
  struct Case {
    const char* init;
    const char* first_word;  // of the met file after the block
  };
  // A count of 3 skips "site header", "year yday tmax" and "units line", so 2001 comes next; a
  // count of 1 stops before "year". Zero and negative counts skip nothing. Words after the value
  // on a block line are ignored.
  const Case cases[] = {
      {"MET_INPUT\n$D/site.mtc  met file\n3  header lines\nRESTART\n", "2001"},
      {"MET_INPUT\n$D/site.mtc\n0\nRESTART\n", "site"},
      {"MET_INPUT\n$D/site.mtc\n-2\nRESTART\n", "site"},
      {"MET_INPUT\n$D/site.mtc\n1\nRESTART\n", "year"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir.path() / "init.txt").string();
    pindor_test::OpenText in(dir.write("init.txt", pindor_test::expand(c.init, dir, path)));
    pindor_test::Captured cap;
    int status = -1;
    EXPECT_EQ(read_block(cap.ctx, in.f, &status), c.first_word) << c.init;
    EXPECT_EQ(cap.sink.messages, "") << c.init;
    EXPECT_EQ(status, 0) << c.init;
  }
}

TEST(MetInit, FailureRows) {
  TempDir dir;
  dir.write("short.mtc", "one\n\ntwo\nthree\n");
  // The last field shows where reading stopped: a wrong keyword leaves the file name unread, and a
  // missing met file leaves the count unread. short.mtc has three lines that count, so 5 and
  // 2147483647 both fail at header line #4, numbered from 1.
  const std::vector<ReaderCase> cases = {
      {"empty file", "",
       "Error reading string value from @... exiting\n"
       "Error reading keyword for met file: met_init()\n",
       1, ""},
      {"misspelt keyword", "MET_INPUTS\n$D/short.mtc\n0\n",
       "Expecting keyword --> MET_INPUT in file @\n", 1, "$D/short.mtc"},
      {"keyword in lower case", "met_input\n$D/short.mtc\n0\n",
       "Expecting keyword --> MET_INPUT in file @\n", 1, "$D/short.mtc"},
      {"no file name", "MET_INPUT\n",
       "Error reading string value from @... exiting\n"
       "Error reading filename from @... Exiting\n"
       "Error opening met data file: met_init()\n",
       1, ""},
      {"met file missing", "MET_INPUT\n$D/none.mtc\n0\n",
       "Can't open $D/none.mtc for ascii read ... Exiting\n"
       "Error opening met data file: met_init()\n",
       1, "0"},
      {"header count not a number", "MET_INPUT\n$D/short.mtc\nfour\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading number of met file header lines: met_init()\n",
       1, "four"},
      {"header count missing", "MET_INPUT\n$D/short.mtc\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading number of met file header lines: met_init()\n",
       1, ""},
      {"more header lines than the file holds", "MET_INPUT\n$D/short.mtc\n5\nRESTART\n",
       "Error reading string value from $D/short.mtc... exiting\n"
       "Error reading met file header line #4\n",
       1, "RESTART"},
      {"a huge header count", "MET_INPUT\n$D/short.mtc\n2147483647\n",
       "Error reading string value from $D/short.mtc... exiting\n"
       "Error reading met file header line #4\n",
       1, ""},
  };
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    int status = -1;
    read_block(ctx, init, &status);
    return status;
  });
}

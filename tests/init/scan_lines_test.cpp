/*
 * Checks that scan_lines fills its targets in list order, one line each, and that a failing line
 * ends the scan with status 1, the reader's message and then the message paired with that target.
 */
#include <gtest/gtest.h>

#include <string>

#include "block_reader_support.h"
#include "pindor_routines.h"
#include "test_support.h"

using block_test::read_block;
using pindor_test::TempDir;

TEST(ScanLines, ReadsInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  int n = 0;
  double x = 0.0;
  std::string word;
  const auto ok = read_block(dir, "3 count\n2.5 value\nname rest\n", [&](const file& f) {
    return scan_lines(f, {{&n, 'i', "n\n"}, {&x, 'd', "x\n"}, {&word, 's', "word\n"}});
  });
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.output, "");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(word, "name");

  // The start value -1.0 differs from the 7.0 on the third line, so a scan that went on past "bad"
  // would change it.
  double after = -1.0;
  const auto bad = read_block(dir, "4\nbad\n7.0\n", [&](const file& f) {
    return scan_lines(f, {{&n, 'i', "n\n"}, {&x, 'd', "no x\n"}, {&after, 'd', "after\n"}});
  });
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "Error reading double value from @init... exiting\nno x\n");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(after, -1.0);  // nothing read after the failing line
}

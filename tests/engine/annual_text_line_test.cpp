/*
 * Writes two yearly records to a temporary file, closes it and compares the whole text with the
 * expected fixed-width columns.
 */
#include <gtest/gtest.h>

#include "pindor_routines.h"
#include "test_support.h"

using pindor_test::TempDir;

TEST(AnnualTextLine, FixedColumnsWithPrecipitationInCentimetres) {
  TempDir dir;
  file anntext;
  anntext.name = (dir.path() / "r_ann.txt").string();
  anntext.ptr = std::fopen(anntext.name.c_str(), "w");
  annual_text_sums sums;
  // Precipitation is printed in centimetres, so 1234.0 becomes 123.4; the other sums keep their
  // scale and are rounded to one decimal.
  sums.ann_prcp = 1234.0;  // mm
  sums.ann_tavg = 11.26;
  sums.ann_maxlai = 4.04;
  sums.ann_et = 456.7;
  sums.ann_of = 0.0;
  sums.ann_npp = 612.35;
  sums.ann_nbp = -25.96;
  EXPECT_EQ(annual_text_line(anntext, 2001, sums), 0);
  EXPECT_EQ(annual_text_line(anntext, -5, annual_text_sums{}), 0);
  // Closing flushes buffered output, which read_file could otherwise miss.
  std::fclose(anntext.ptr);
  EXPECT_EQ(pindor_test::read_file(anntext.name),
            "  2001     123.4      11.3       4.0     456.7       0.0     612.4     -26.0\n"
            "    -5       0.0       0.0       0.0       0.0       0.0       0.0       0.0\n");

  file closed;  // no stream: nothing to write to, and no crash
  EXPECT_EQ(annual_text_line(closed, 2001, sums), 0);
}

/*
 * Checks monthly averages built from daily values: each call adds the day array to a running sum,
 * and the last day of a month divides by its length, writes one record, clears the sums and
 * advances the month counter. The caller owns the sums and the counter, and passes them again
 * every day in order.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

TEST(MonavgOutput, TwelveRecordsAveragingTheDaysOfEachMonthInFloat) {
  TempDir dir;
  OutFile out(dir, "r.monavgout");
  control ctrl;
  ctrl.domonavg = 1;
  ctrl.ndayout = 2;
  float dayarr[2];
  float monavgarr[2] = {0.0f, 0.0f};
  int month = 0;
  // Every year has 365 days, so February is fixed at 28.
  const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<float> expected;
  float sum0 = 0.0f, sum1 = 0.0f;
  int m = 0, in_month = 0;
  for (int yday = 0; yday < 365; ++yday) {
    dayarr[0] = static_cast<float>(yday);
    dayarr[1] = 0.1f * static_cast<float>(yday % 7);
    ASSERT_EQ(monavg_output(ctrl, dayarr, monavgarr, out.f, 0, yday, &month), 0);
    // The reference also adds in float and in day order, since rounding depends on both and the
    // results are compared exactly.
    sum0 += dayarr[0];
    sum1 += dayarr[1];
    if (++in_month == month_days[m]) {
      expected.push_back(sum0 / month_days[m]);
      expected.push_back(sum1 / month_days[m]);
      sum0 = sum1 = 0.0f;
      in_month = 0;
      ++m;
    }
  }
  EXPECT_EQ(month, 12);
  const std::vector<float> v = out.floats();
  // Twelve months of two variables, stored record by record, so even indices hold the first
  // variable.
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(v, expected);
  EXPECT_EQ(v[0], 15.0f);    // January: days 0 to 30
  EXPECT_EQ(v[2], 44.5f);    // February: days 31 to 58, 28 of them
  EXPECT_EQ(v[22], 349.0f);  // December: days 334 to 364
}

TEST(MonavgOutput, FailedWriteStillResetsTheSumsAndAdvancesTheMonth) {
  TempDir dir;
  OutFile unwritable = OutFile::unwritable(dir, "ro.monavgout");
  const file& ro = unwritable.f;
  const std::string& path = ro.name;
  control ctrl;
  ctrl.domonavg = 1;
  ctrl.ndayout = 1;
  float dayarr[1] = {3.0f};
  float monavgarr[1] = {90.0f};
  int month = 0;
  testing::internal::CaptureStdout();
  // Day 30 counts from zero and is the last of January, so this call closes the month and attempts
  // the write.
  EXPECT_EQ(monavg_output(ctrl, dayarr, monavgarr, ro, 2, 30, &month), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to " + path + ": simyear = 2, simday = 30\n");
  // The sum of 90 + 3 is cleared despite the failure, so it cannot leak into February.
  EXPECT_EQ(monavgarr[0], 0.0f);
  EXPECT_EQ(month, 1);

  ctrl.domonavg = 0;  // switched off: nothing is summed
  EXPECT_EQ(monavg_output(ctrl, dayarr, monavgarr, ro, 2, 31, &month), 0);
  EXPECT_EQ(monavgarr[0], 0.0f);
}

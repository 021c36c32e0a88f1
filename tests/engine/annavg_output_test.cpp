/*
 * Checks the yearly mean output: annavg_output adds each day's values to a float sum that the
 * caller keeps between calls, and on day 364 writes the scaled sum and sets it back to zero.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

TEST(AnnavgOutput, OneRecordPerYearOfTheFloatSumTimesOneOver365) {
  TempDir dir;
  OutFile out(dir, "r.annavgout");
  control ctrl;
  ctrl.doannavg = 1;
  ctrl.ndayout = 1;
  float dayarr[1];
  float annavgarr[1] = {0.0f};
  float sum = 0.0f;
  for (int year = 0; year < 2; ++year) {
    for (int yday = 0; yday < 365; ++yday) {
      dayarr[0] = 0.37f * static_cast<float>(yday) + static_cast<float>(year);
      if (year == 0)
        sum += dayarr[0];
      ASSERT_EQ(annavg_output(ctrl, dayarr, annavgarr, out.f, year, yday), 0);
    }
    EXPECT_EQ(annavgarr[0], 0.0f);
  }
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], static_cast<float>(sum * 0.0027397260273972603));
  // Each day of the second year is 1 higher, so its mean is too; a sum carried over from the first
  // year would roughly double it. The tolerance covers float rounding.
  EXPECT_NEAR(v[1], v[0] + 1.0f, 1e-3);
}

TEST(AnnavgOutput, ShortWriteNamesDay364) {
  TempDir dir;
  OutFile unwritable = OutFile::unwritable(dir, "ro.annavgout");
  const file& ro = unwritable.f;
  const std::string& path = ro.name;
  control ctrl;
  ctrl.doannavg = 1;
  ctrl.ndayout = 1;
  float dayarr[1] = {1.0f};
  float annavgarr[1] = {5.0f};
  testing::internal::CaptureStdout();
  EXPECT_EQ(annavg_output(ctrl, dayarr, annavgarr, ro, 6, 364), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to " + path + ": simyear = 6, simday = 364\n");
  // The sum is cleared even when the write fails.
  EXPECT_EQ(annavgarr[0], 0.0f);
}

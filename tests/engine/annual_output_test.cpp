/*
 * Checks the annual record: annual_output follows each annual code to a double through the output
 * map, narrows it to float and writes the values in one record. A failed write returns 1 and
 * prints a message.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

TEST(AnnualOutput, WritesTheYearEndValuesOfTheAnnualCodes) {
  TempDir dir;
  OutFile out(dir, "r.annout");
  double leafc = 0.3, soilc = 12.75;
  output_map map{};
  map[50] = &leafc;
  map[638] = &soilc;
  // The codes are not in ascending order, which shows that the record follows this list and not
  // the map: 12.75 comes first.
  const int codes[2] = {638, 50};
  control ctrl;
  ctrl.doannual = 1;
  ctrl.nannout = 2;
  ctrl.anncodes = codes;
  float annarr[2];
  EXPECT_EQ(annual_output(ctrl, map, annarr, out.f, 0), 0);
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 12.75f);
  EXPECT_EQ(v[1], 0.3f);
}

TEST(AnnualOutput, OffWritesNothingAndShortWriteNamesDay365) {
  TempDir dir;
  OutFile unwritable = OutFile::unwritable(dir, "ro.annout");
  const file& ro = unwritable.f;
  const std::string& path = ro.name;
  double x = 1.0;
  output_map map{};
  map[0] = &x;
  const int codes[1] = {0};
  control ctrl;
  ctrl.nannout = 1;
  ctrl.anncodes = codes;
  float annarr[1] = {0.0f};
  // doannual is still at its default here, and success on an unwritable file shows that no write
  // was tried.
  EXPECT_EQ(annual_output(ctrl, map, annarr, ro, 3), 0);
  ctrl.doannual = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(annual_output(ctrl, map, annarr, ro, 3), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing to " + path + ": simyear = 3, simday = 365\n");
}

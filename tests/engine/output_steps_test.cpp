/*
 * Drives the output steps one call at a time, with hand-made control settings, pointer maps and
 * arrays in place of a full run. The binary output tests let a step write to a file in a temporary
 * directory, then close it and read the floats back to compare them with values worked out in the
 * test. Write failures are provoked with a file opened for reading only, and the message is
 * compared in full. Running sums and the month counter belong to the caller and carry over between
 * calls, so the averaging tests pass the days in order.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "src/engine/engine_internal.h"
#include "test_support.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

namespace {

// The map and the control point at members of this object, so it has to stay where it was built.
// No output switch is set here; a test turns on the one it needs.
struct DailyFixture {
  double a = 0.1;  // needs more than 24 significant bits
  double b = -1234.5;
  output_map map{};
  // Code 7 comes twice and before the lower code 3, so a record must follow this list and not the
  // map: a, b, a.
  int codes[3] = {7, 3, 7};
  control ctrl;
  // No mapped value is -9, so an element that still holds it was not written.
  float dayarr[3] = {-9.0f, -9.0f, -9.0f};
  DailyFixture() {
    map[3] = &b;
    map[7] = &a;
    ctrl.ndayout = 3;
    ctrl.daycodes = codes;
  }
};

}  // namespace

TEST(WriteOutputRecord, WritesTheFloatsInNativeOrder) {
  pindor_test::Captured cap;
  TempDir dir;
  OutFile out(dir, "a.dayout");
  const float values[3] = {1.5f, -2.25f, 3.0e-7f};
  EXPECT_EQ(write_output_record(cap.sink, out.f, values, 3, 0, 0), 0);
  EXPECT_EQ(write_output_record(cap.sink, out.f, values, 0, 0, 1),
            0);  // an empty record writes nothing
  EXPECT_EQ(out.floats(), std::vector<float>(values, values + 3));
}

TEST(WriteOutputRecord, ShortWriteIsReportedWithFileYearAndDay) {
  TempDir dir;
  OutFile ro = OutFile::unwritable(dir, "ro.dayout");
  const float values[2] = {1.0f, 2.0f};
  pindor_test::Captured cap;
  EXPECT_EQ(write_output_record(cap.sink, ro.f, values, 2, 4, 17), 1);
  EXPECT_EQ(cap.sink.messages, "Error writing to " + ro.f.name + ": simyear = 4, simday = 17\n");

  // A file record without a stream takes the same path as a failed write: status 1 and a message
  // with its name.
  file closed;
  closed.name = "never_opened";
  cap.sink.messages.clear();
  EXPECT_EQ(write_output_record(cap.sink, closed, values, 2, 0, 365), 1);
  EXPECT_EQ(cap.sink.messages, "Error writing to never_opened: simyear = 0, simday = 365\n");
}

TEST(DailyOutput, ValuesAreRoundedToFloatInCodeOrderAndWritten) {
  pindor_test::Captured cap;
  TempDir dir;
  OutFile out(dir, "r.dayout");
  DailyFixture fx;
  fx.ctrl.dodaily = 1;
  EXPECT_EQ(daily_output(cap.sink, fx.ctrl, fx.map, fx.dayarr, out.f, 0, 0), 0);
  // Changed behind the pointer between two days, so the second record, which starts at v[3], shows
  // that each call reads the values anew.
  fx.a = 2.0;
  EXPECT_EQ(daily_output(cap.sink, fx.ctrl, fx.map, fx.dayarr, out.f, 0, 1), 0);
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], 0.1f);
  // Widened back to double, 0.1f is about 0.1000000015, so this value can tell a rounded result
  // from the original double.
  EXPECT_NE(static_cast<double>(v[0]), 0.1);
  EXPECT_EQ(v[1], -1234.5f);
  EXPECT_EQ(v[2], 0.1f);
  EXPECT_EQ(v[3], 2.0f);
}

TEST(DailyOutput, FillsTheDayArrayForAveragesWithoutWritingTheDailyFile) {
  pindor_test::Captured cap;
  TempDir dir;
  OutFile out(dir, "r.dayout");
  DailyFixture fx;
  fx.ctrl.domonavg = 1;
  EXPECT_EQ(daily_output(cap.sink, fx.ctrl, fx.map, fx.dayarr, out.f, 0, 0), 0);
  EXPECT_EQ(fx.dayarr[1], -1234.5f);
  EXPECT_TRUE(out.floats().empty());

  DailyFixture off;  // no daily-based file: the day array is not touched
  EXPECT_EQ(daily_output(cap.sink, off.ctrl, off.map, off.dayarr, out.f, 0, 0), 0);
  EXPECT_EQ(off.dayarr[0], -9.0f);
}

TEST(MonavgOutput, TwelveRecordsAveragingTheDaysOfEachMonthInFloat) {
  pindor_test::Captured cap;
  TempDir dir;
  OutFile out(dir, "r.monavgout");
  control ctrl;
  ctrl.domonavg = 1;
  ctrl.ndayout = 2;
  float dayarr[2];
  // Has to be zero before the first day; after that the step itself clears it once a month's
  // record is done.
  float monavgarr[2] = {0.0f, 0.0f};
  int month = 0;
  // February has 28 days, as the simulated year has 365.
  const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<float> expected;
  // Summed in float and in day order like the step's own sums, because the results are compared
  // exactly and a double sum could round differently.
  float sum0 = 0.0f, sum1 = 0.0f;
  int m = 0, in_month = 0;
  for (int yday = 0; yday < 365; ++yday) {
    dayarr[0] = static_cast<float>(yday);
    dayarr[1] = 0.1f * static_cast<float>(yday % 7);
    ASSERT_EQ(monavg_output(cap.sink, ctrl, dayarr, monavgarr, out.f, 0, yday, &month), 0);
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
  // The counter goes up once per finished month, so after December it stands one past the last
  // month index, 11.
  EXPECT_EQ(month, 12);
  const std::vector<float> v = out.floats();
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
  // Stands for the sum of earlier days; being non-zero, it can reach 0 only through the reset.
  float monavgarr[1] = {90.0f};
  int month = 0;
  pindor_test::Captured cap;
  // Day 30, counted from 0, ends January, so this call brings the sum to 93 and tries to write the
  // mean. The reset must not depend on that write, or January's sum would leak into February.
  EXPECT_EQ(monavg_output(cap.sink, ctrl, dayarr, monavgarr, ro, 2, 30, &month), 1);
  EXPECT_EQ(cap.sink.messages, "Error writing to " + path + ": simyear = 2, simday = 30\n");
  EXPECT_EQ(monavgarr[0], 0.0f);
  EXPECT_EQ(month, 1);

  ctrl.domonavg = 0;  // switched off: nothing is summed
  // dayarr still holds 3, so a step that went on summing would leave 3 here instead of 0.
  EXPECT_EQ(monavg_output(cap.sink, ctrl, dayarr, monavgarr, ro, 2, 31, &month), 0);
  EXPECT_EQ(monavgarr[0], 0.0f);
}

TEST(AnnavgOutput, OneRecordPerYearOfTheFloatSumTimesOneOver365) {
  pindor_test::Captured cap;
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
      // Every day of year 1 lies 1 above the same day of year 0, so its mean must be 1 higher too.
      dayarr[0] = 0.37f * static_cast<float>(yday) + static_cast<float>(year);
      if (year == 0)
        sum += dayarr[0];
      ASSERT_EQ(annavg_output(cap.sink, ctrl, dayarr, annavgarr, out.f, year, yday), 0);
    }
    // The sum has to be back at 0 by the end of day 364, or the next year would start with this
    // year's total.
    EXPECT_EQ(annavgarr[0], 0.0f);
  }
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 2u);
  // The float sum is widened to double for the product and rounded to float once; another order of
  // rounding could change the last bit and fail this exact comparison.
  EXPECT_EQ(v[0], static_cast<float>(sum * 0.0027397260273972603));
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
  pindor_test::Captured cap;
  // One call is enough: day 364 is the last of the year, so it adds 1 to the 5 already summed,
  // tries to write and clears the sum.
  EXPECT_EQ(annavg_output(cap.sink, ctrl, dayarr, annavgarr, ro, 6, 364), 1);
  EXPECT_EQ(cap.sink.messages, "Error writing to " + path + ": simyear = 6, simday = 364\n");
  EXPECT_EQ(annavgarr[0], 0.0f);
}

TEST(AnnualOutput, WritesTheYearEndValuesOfTheAnnualCodes) {
  pindor_test::Captured cap;
  TempDir dir;
  OutFile out(dir, "r.annout");
  double leafc = 0.3, soilc = 12.75;
  output_map map{};
  map[50] = &leafc;
  map[638] = &soilc;
  // Listed high code first, so the record must hold soilc before leafc.
  const int codes[2] = {638, 50};
  control ctrl;
  ctrl.doannual = 1;
  ctrl.nannout = 2;
  ctrl.anncodes = codes;
  float annarr[2];
  EXPECT_EQ(annual_output(cap.sink, ctrl, map, annarr, out.f, 0), 0);
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 12.75f);
  EXPECT_EQ(v[1], 0.3f);
}

TEST(AnnualOutput, OffWritesNothingAndShortWriteNamesDay365) {
  pindor_test::Captured cap;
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
  // With doannual unset the result is 0 even on a file that takes no writes, where an attempt
  // would have returned 1.
  EXPECT_EQ(annual_output(cap.sink, ctrl, map, annarr, ro, 3), 0);
  ctrl.doannual = 1;
  cap.sink.messages.clear();
  EXPECT_EQ(annual_output(cap.sink, ctrl, map, annarr, ro, 3), 1);
  // annual_output is given the year but no day; the 365 in its message is one past the last day
  // index, 364.
  EXPECT_EQ(cap.sink.messages, "Error writing to " + path + ": simyear = 3, simday = 365\n");
}

TEST(AnnualTextAccumulate, SumsTheDaysAndKeepsTheLargestLeafArea) {
  metvar metv;
  wflux wf;
  epvar epv;
  struct summary summary;
  annual_text_sums sums;
  // The largest value comes twice, so a tie must leave the maximum as it is.
  const double lai[3] = {1.0, 3.0, 3.0};
  for (int day = 0; day < 3; ++day) {
    // Gives 2, 3 and 4, which add up to 9.
    metv.prcp = 2.0 + day;
    metv.tavg = 10.0;
    wf.soilw_trans = 0.5;
    wf.soilw_evap = 0.25;
    wf.snoww_subl = 0.125;
    wf.canopyw_evap = 1.0;
    wf.soilw_outflow = 0.75;
    epv.proj_lai = lai[day];
    summary.daily_npp = 0.002;
    summary.daily_nbp = -0.001;
    annual_text_accumulate(metv, wf, epv, summary, sums);
  }
  EXPECT_EQ(sums.ann_prcp, 9.0);
  // Each day adds its temperature times 1/365. The additions are spelled out in the same order
  // because the comparison is exact and rounding depends on order.
  EXPECT_EQ(sums.ann_tavg, ((10.0 * 0.0027397260273972603) + 10.0 * 0.0027397260273972603) +
                               10.0 * 0.0027397260273972603);
  EXPECT_EQ(sums.ann_maxlai, 3.0);
  // One day's evapotranspiration is 0.5 + 0.25 + 0.125 + 1.0 = 1.875; the outflow is kept out of
  // it and summed on its own.
  EXPECT_EQ(sums.ann_et, 3 * 1.875);
  EXPECT_EQ(sums.ann_of, 2.25);
  // The daily fluxes are scaled by 1000 in the sum: 3 x 0.002 becomes 6. As 0.002 has no exact
  // binary form, the comparison allows a few units in the last place.
  EXPECT_DOUBLE_EQ(sums.ann_npp, 6.0);
  EXPECT_DOUBLE_EQ(sums.ann_nbp, -3.0);

  // A negative leaf area never raises the maximum above its start of 0.
  annual_text_sums fresh;
  epv.proj_lai = -1.0;
  annual_text_accumulate(metv, wf, epv, summary, fresh);
  EXPECT_EQ(fresh.ann_maxlai, 0.0);
}

TEST(AnnualTextLine, FixedColumnsWithPrecipitationInCentimetres) {
  TempDir dir;
  file anntext;
  anntext.name = (dir.path() / "r_ann.txt").string();
  anntext.ptr = std::fopen(anntext.name.c_str(), "w");
  annual_text_sums sums;
  sums.ann_prcp = 1234.0;  // mm
  sums.ann_tavg = 11.26;
  sums.ann_maxlai = 4.04;
  sums.ann_et = 456.7;
  sums.ann_of = 0.0;
  sums.ann_npp = 612.35;
  sums.ann_nbp = -25.96;
  EXPECT_EQ(annual_text_line(anntext, 2001, sums), 0);
  // A negative year and untouched sums check the padding and that a fresh record starts at zero.
  EXPECT_EQ(annual_text_line(anntext, -5, annual_text_sums{}), 0);
  // Buffered text may reach the file only on closing, so this comes before the read.
  std::fclose(anntext.ptr);
  // A line has 6 characters for the year, seven columns of 10 and the newline, 77 in all.
  // Precipitation is divided by 10, so 1234 mm prints as 123.4; the other columns are only rounded
  // to one decimal.
  EXPECT_EQ(pindor_test::read_file(anntext.name),
            "  2001     123.4      11.3       4.0     456.7       0.0     612.4     -26.0\n"
            "    -5       0.0       0.0       0.0       0.0       0.0       0.0       0.0\n");

  file closed;  // no stream: nothing to write to, and no crash
  EXPECT_EQ(annual_text_line(closed, 2001, sums), 0);
}

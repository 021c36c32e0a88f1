/*
 * Covers the steps that come before an export: working out the year, period and time of a record,
 * choosing unique variable names, and loading a raw output file into an output_series. The loading
 * tests take a run from setup(), put a file of chosen size under the name it gives for one output
 * kind, and call load_output_series. That call returns 0 or 1 and reports errors on standard
 * output, which is captured around it. The file's size is what decides between most of the
 * outcomes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pindor_output_table.h"
#include "run_outputs.h"
#include "test_support.h"

using pindor_export::kOutputKinds;
using pindor_export::output_kind_info;
using pindor_export::output_series;
using pindor_export::run_setup;
using pindor_test::TempDir;

namespace {

// Sets just the kind, the length and the year labels. Codes and values stay empty, since the time
// of a record is worked out without them.
output_series series_of(int kind, int years, bool spinup) {
  output_series s;
  s.info = &kOutputKinds[kind];
  s.years = years;
  s.spinup = spinup;
  s.first_year = spinup ? 0 : 1990;
  return s;
}

// A normal two-year run from 1990 with three daily and two annual codes.
run_setup setup(const TempDir& dir, int spinup = 0) {
  // Each output kind gets its own path in dir, "r" plus its suffix, set through the member pointer
  // info.source. No file exists until a test writes one.
  run_setup run;
  run.ctrl.simyears = 2;
  run.ctrl.simstartyear = 1990;
  run.ctrl.spinup = spinup;
  // The number of codes fixes the record size at four bytes a value: 12 bytes for daily and
  // monthly records, 8 for annual ones.
  run.output.daycodes = {20, 509, 620};
  run.output.anncodes = {636, 639};
  for (const output_kind_info& info : kOutputKinds)
    (run.output.*info.source).name = (dir.path() / (std::string("r") + info.suffix)).string();
  return run;
}

// Raw floats with no header, as the loader expects them. Steps of 0.25 are exact in a float at the
// sizes used here, so the last value can be compared for equality.
void write_floats(const std::string& path, std::size_t count) {
  std::vector<float> v(count);
  for (std::size_t i = 0; i < count; i++) v[i] = static_cast<float>(i) * 0.25f;
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(v.data(), sizeof(float), count, fp);
  std::fclose(fp);
}

}  // namespace

// Daily records are days 1-365 centred on their day, months keep the
// 365-day calendar (February is days 31 to 59), annual averages are centred
// on their year, and annual values are those of the year's last day, which
// they are stamped on.
TEST(OutputSeries, EachRecordHasItsYearPeriodAndTime) {
  struct Case {
    int kind;
    bool spinup;
    std::int64_t record;
    // The fields are year, period, time, start and end. Monthly record 23 is 23 / 12 = 1 year
    // after 1990 and month 23 % 12 + 1 = 12, with bounds 365 + 334 = 699 and 730 and their middle
    // 714.5. The period is 0 for both annual kinds.
    pindor_export::record_time want;
  } cases[] = {
      {0, false, 0, {1990, 1, 0.5, 0.0, 1.0}},
      {0, false, 364, {1990, 365, 364.5, 364.0, 365.0}},
      {0, false, 365, {1991, 1, 365.5, 365.0, 366.0}},
      {1, false, 1, {1990, 2, 45.0, 31.0, 59.0}},
      {1, false, 23, {1991, 12, 714.5, 699.0, 730.0}},
      {2, false, 1, {1991, 0, 547.5, 365.0, 730.0}},
      {3, false, 0, {1990, 0, 364.5, 364.0, 365.0}},
      {3, true, 2, {2, 0, 1094.5, 1094.0, 1095.0}},
      {0, true, 365, {1, 1, 365.5, 365.0, 366.0}},
  };
  for (const Case& c : cases) {
    // Three years are enough to hold the latest record in the table, annual record 2.
    const output_series s = series_of(c.kind, 3, c.spinup);
    const pindor_export::record_time t = pindor_export::time_of_record(s, c.record);
    EXPECT_EQ(t.year, c.want.year) << c.kind << " " << c.record;
    EXPECT_EQ(t.period, c.want.period) << c.kind << " " << c.record;
    EXPECT_EQ(t.time, c.want.time) << c.kind << " " << c.record;
    EXPECT_EQ(t.start, c.want.start) << c.kind << " " << c.record;
    EXPECT_EQ(t.end, c.want.end) << c.kind << " " << c.record;
  }
}

// A code listed twice gets a numbered second name that no other variable
// or coordinate of the file has; shared field names carry their record.
TEST(OutputSeries, VariableNamesAreUnique) {
  EXPECT_EQ(pindor_export::variable_names({20, 17, 560, 20, 20}, {"year"}),
            (std::vector<std::string>{"soilwater", "metv_pa", "psn_sun_pa", "soilwater_2",
                                      "soilwater_3"}));
  // The second list holds names already taken. With soilwater_2 among them, the repeated code
  // moves on to soilwater_3, while the first use keeps the plain name.
  EXPECT_EQ(pindor_export::variable_names({20, 20}, {"soilwater_2"}),
            (std::vector<std::string>{"soilwater", "soilwater_3"}));
}

TEST(OutputSeries, LoadsACompleteFileAndCountsTheYearsOfASpinup) {
  // The size is years * records per year * codes. A spinup takes its length from the file and not
  // from the two years in setup(): 5 * 365 * 3 floats are 1825 daily records, hence 5 years.
  struct Case {
    int kind;
    int spinup;
    std::size_t floats;
    int years;
  } cases[] = {
      {0, 0, 2 * 365 * 3, 2}, {1, 0, 2 * 12 * 3, 2}, {3, 0, 2 * 2, 2},
      {0, 1, 5 * 365 * 3, 5}, {3, 1, 300 * 2, 300},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const run_setup run = setup(dir, c.spinup);
    const output_kind_info& info = kOutputKinds[c.kind];
    write_floats((run.output.*info.source).name, c.floats);
    output_series s;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pindor_export::load_output_series(run, info, s), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.years, c.years) << info.suffix;
    EXPECT_EQ(s.first_year, c.spinup ? 0 : 1990);
    EXPECT_EQ(s.time_origin_year, c.spinup ? 1 : 1990);
    EXPECT_EQ(s.codes, run.output.*info.codes);
    ASSERT_EQ(s.values.size(), c.floats);
    // The last value shows that the file was read through to its end: with 4 floats it is 3 * 0.25
    // = 0.75.
    EXPECT_EQ(s.values.back(), static_cast<float>(c.floats - 1) * 0.25f);
  }
}

TEST(OutputSeries, RefusesAFileThatIsNotTheRunsRecords) {
  // A size must first be a whole number of records, then not zero, then fit the run. A normal run
  // needs its exact count, so 25 monthly records are refused just as too few would be. A spinup
  // needs only whole years: 400 daily records leave 35 over.
  struct Case {
    int kind;
    int spinup;
    std::size_t bytes;
    const char* output;  // @ stands for the file
  } cases[] = {
      {0, 0, 2 * 365 * 12 + 2,
       "Error: @ holds 8762 bytes, not a whole number of 12-byte records (3 codes)\n"},
      {3, 0, 12, "Error: @ holds 12 bytes, not a whole number of 8-byte records (2 codes)\n"},
      {0, 0, 365 * 12,
       "Error: @ holds 365 records, while a complete run of 2 years writes 730: the run did not "
       "end or the file is not from this run\n"},
      {1, 0, 25 * 12,
       "Error: @ holds 25 records, while a complete run of 2 years writes 24: the run did not "
       "end or the file is not from this run\n"},
      {0, 0, 0, "Error: @ holds no records\n"},
      {0, 1, 0, "Error: @ holds no records\n"},
      {0, 1, 400 * 12,
       "Error: @ holds 400 records, not a whole number of years of 365 records: the spinup did "
       "not end\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const run_setup run = setup(dir, c.spinup);
    const output_kind_info& info = kOutputKinds[c.kind];
    const std::string name = (run.output.*info.source).name;
    // This is the same path that setup() stored in the run. The content does not matter, only the
    // number of bytes.
    dir.write(std::string("r") + info.suffix, std::string(c.bytes, '\0'));
    output_series s;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pindor_export::load_output_series(run, info, s), 1);
    std::string want = c.output;
    // Each message has one @, so replacing the first is enough.
    want.replace(want.find('@'), 1, name);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
  }
}

TEST(OutputSeries, RefusesAMissingFileAndAnEmptyCodeList) {
  TempDir dir;
  run_setup run = setup(dir);
  output_series s;
  // One capture spans both failing loads, so the two messages are expected together and in this
  // order.
  testing::internal::CaptureStdout();
  EXPECT_EQ(pindor_export::load_output_series(run, kOutputKinds[0], s), 1);
  // The annual file does not exist either, yet the expected message is about the codes: an empty
  // list is reported before the file is looked for.
  run.output.anncodes.clear();
  EXPECT_EQ(pindor_export::load_output_series(run, kOutputKinds[3], s), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error reading " + run.output.dayout.name +
                ": No such file or directory\nError: " + run.output.annout.name +
                " has no values to export: ANNUAL_OUTPUT lists no codes\n");
}

// The year labels of a run whose last year would pass the largest int are
// refused; a run that ends in that year is exported. Found: the first year
// plus the simulation year overflowed int (a sanitizer report) for a start
// year near 2^31.
TEST(OutputSeries, RefusesYearsBeyondTheIntRange) {
  // Two years from 2147483646 end exactly on the largest int and pass; one year later the second
  // label would go beyond it.
  for (const int first_year : {2147483646, 2147483647}) {
    TempDir dir;
    run_setup run = setup(dir);
    run.ctrl.simstartyear = first_year;
    const output_kind_info& info = kOutputKinds[3];
    // Two annual records of two codes make a complete file, so its size gives no reason for
    // refusal and only the years can.
    write_floats((run.output.*info.source).name, 2 * 2);
    output_series s;
    testing::internal::CaptureStdout();
    const int status = pindor_export::load_output_series(run, info, s);
    const std::string out = testing::internal::GetCapturedStdout();
    if (first_year == 2147483646) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(pindor_export::time_of_record(s, 1).year, 2147483647);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out, "Error: " + (run.output.*info.source).name +
                         ": the years from 2147483647 over 2 years pass the year 2147483647\n");
    }
  }
}

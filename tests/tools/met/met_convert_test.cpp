#include "met_convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "met_support.h"

namespace {

// FAO-56 example 8: at 20 degrees south on 3 September (day 246) the
// daylength is 11.7 hours; 12 hours on the equator all year; none in the
// polar night, all day in the polar day.
TEST(MetConvert, DaylengthFromLatitudeAndDayOfYear) {
  EXPECT_NEAR(pindor_met::daylength(-20.0, 246) / 3600.0, 11.7, 0.05);
  for (const int j : {1, 80, 172, 266, 355, 366})
    EXPECT_DOUBLE_EQ(pindor_met::daylength(0.0, j), 43200.0) << j;
  EXPECT_EQ(pindor_met::daylength(80.0, 1), 0.0);
  EXPECT_EQ(pindor_met::daylength(80.0, 172), 86400.0);
  EXPECT_EQ(pindor_met::daylength(-80.0, 1), 86400.0);
}

// FAO-56 table 2.3: 0.611 kPa at 0 degC, 2.338 at 20, 4.243 at 30.
TEST(MetConvert, SaturationVapourPressure) {
  EXPECT_DOUBLE_EQ(pindor_met::saturation_vapour_pressure(0.0), 610.8);
  EXPECT_NEAR(pindor_met::saturation_vapour_pressure(20.0), 2338.0, 0.5);
  EXPECT_NEAR(pindor_met::saturation_vapour_pressure(30.0), 4243.0, 0.5);
}

// A year of days whose tmax tells the calendar day: tmax = day / 10.
pindor_met::met_source one_year(pindor_met::calendar cal, int days) {
  pindor_met::met_source src;
  src.name = "s";
  src.cal = cal;
  src.sw_total = true;
  src.lat = 45.0;
  src.lon = 7.0;
  src.site = "Somewhere";
  src.data = "made up";
  src.conversion = "notes";
  for (int j = 1; j <= days; j++) {
    pindor_met::source_day d;
    d.line = j;
    d.year = 2020;
    d.yday = j;
    d.read = true;
    d.tmax = j / 10.0;
    d.ea = j == 10 ? 5000.0 : 500.0;
    d.sw = 20e6;
    src.days.push_back(d);
  }
  return src;
}

// In a calendar year 29 February (day 60) is left out and the days after it
// numbered one less, each keeping the daylength of its calendar day; a
// 365-day year is taken as it is.
TEST(MetConvert, LeapYearsBecome365DayYears) {
  struct Case {
    pindor_met::calendar cal;
    int days;
    int day60_calendar_day;  // the calendar day written as day 60
  };
  const Case cases[] = {
      {pindor_met::calendar::gregorian, 366, 61},
      {pindor_met::calendar::noleap, 365, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    pindor_met::met_file met;
    std::vector<std::string> warnings;
    std::string error;
    pindor_met::convert_options options;
    options.command = "pindor-met test";
    ASSERT_EQ(pindor_met::convert(one_year(c.cal, c.days), options, met, warnings, error), 0)
        << error;
    EXPECT_EQ(met.days, 365);
    const std::vector<std::string> lines = met_test::lines_of(met.text);
    ASSERT_EQ(lines.size(), 4u + 365u);
    EXPECT_EQ(lines[4 + 58].substr(0, 16), "2020  59    5.90");
    char day60[32];
    std::snprintf(day60, sizeof day60, "2020  60 %7.2f", c.day60_calendar_day / 10.0);
    EXPECT_EQ(lines[4 + 59].substr(0, 16), day60);
    char dayl[16];
    std::snprintf(dayl, sizeof dayl, "%8.1f", pindor_met::daylength(45.0, c.day60_calendar_day));
    EXPECT_EQ(lines[4 + 59].substr(lines[4 + 59].size() - 8), dayl);
    EXPECT_EQ(lines[4 + 364].substr(0, 8), "2020 365");
  }
}

// The four header lines, and a vapour pressure above saturation giving no
// negative deficit.
TEST(MetConvert, HeaderLinesAndNoNegativeDeficit) {
  pindor_met::met_file met;
  std::vector<std::string> warnings;
  std::string error;
  pindor_met::convert_options options;
  options.command = "pindor-met csv s --columns ...";
  ASSERT_EQ(pindor_met::convert(one_year(pindor_met::calendar::noleap, 365), options, met, warnings,
                                error),
            0);
  const std::vector<std::string> lines = met_test::lines_of(met.text);
  EXPECT_EQ(
      lines[0],
      "SITE: Somewhere (lat 45.0000 lon 7.0000), years 2020-2020, 365-day years; data: made up");
  EXPECT_EQ(lines[1],
            "MADE_BY: pindor-met csv s --columns ...; tday=0.212*(tmax-tavg)+tavg, "
            "vpd=max(0,es(tday)-ea) with the FAO-56 es, notes");
  EXPECT_EQ(lines[2], "COLUMNS: year yday tmax tmin tday prcp vpd swavgfd dayl");
  EXPECT_EQ(lines[3], "UNITS: - - degC degC degC cm Pa W/m2 s");
  EXPECT_EQ(lines[4 + 9].substr(0, 48), "2020  10    1.00    0.00    0.61   0.00      0.0");
  EXPECT_TRUE(warnings.empty());
}

}  // namespace

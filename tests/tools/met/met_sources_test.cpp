#include <gtest/gtest.h>

#include <map>
#include <string>

#include "met_support.h"

using met_test::run_met;
using met_test::with_lines;
using pindor_test::read_file;
using pindor_test::TempDir;

namespace {

// Line 10 of the Lisle Daymet file, 2018 day 9.
const std::string kLisleDay9 = "2018,9,32832,0,153.600006103516,0,1.5,-4.5,440,41.81405,-88.05032";
// Line 30 of the Hamilton SILO file, 2020 day 7.
const std::string kHamiltonDay7 = "2020   7   29.2  27.9   9.5   0.0   5.0  12.9 400020";

struct BrokenSource {
  const char* what;
  const char* source;  // daymet or silo
  std::map<int, std::string> edits;
  const char* options;
  const char* message;  // everything on standard error
};

std::string replaced(std::string line, const std::string& from, const std::string& to) {
  return line.replace(line.find(from), from.size(), to);
}

// A raw file with a few lines edited is refused with its line and what was
// expected; nothing reaches standard output.
TEST(MetSources, RefusesBrokenDownloadsNamingTheLine) {
  const std::string lisle = read_file(met_test::kDaymetLisle);
  const std::string hamilton = read_file(met_test::kSiloHamilton);
  const std::string lisle_header = met_test::line_of(lisle, 1);
  const BrokenSource cases[] = {
      {"a missing day",
       "daymet",
       {{10, ""}},
       "",
       "Error: broken:10: 2018 day 10 after 2018 day 8 (line 9): 2018 day 9 is missing\n"},
      {"a repeated day",
       "daymet",
       {{10, kLisleDay9 + "\n" + kLisleDay9}},
       "",
       "Error: broken:11: 2018 day 9 again (first on line 10)\n"},
      {"two days swapped",
       "daymet",
       {{10, met_test::line_of(lisle, 11)}, {11, kLisleDay9}},
       "",
       "Error: broken:10: 2018 day 10 before 2018 day 9 (line 11): the days are out of order\n"},
      {"an empty field",
       "daymet",
       {{10, replaced(kLisleDay9, ",-4.5,", ",,")}},
       "",
       "Error: broken:10: tmin: missing value\n"},
      {"NA",
       "daymet",
       {{10, replaced(kLisleDay9, ",-4.5,", ",NA,")}},
       "",
       "Error: broken:10: tmin: missing value\n"},
      {"not a number",
       "daymet",
       {{10, replaced(kLisleDay9, ",440,", ",44O,")}},
       "",
       "Error: broken:10: vp: '44O' is not a number\n"},
      {"infinite",
       "daymet",
       {{10, replaced(kLisleDay9, ",1.5,", ",inf,")}},
       "",
       "Error: broken:10: tmax: 'inf' is not a number\n"},
      {"a field too few",
       "daymet",
       {{10, replaced(kLisleDay9, ",-88.05032", "")}},
       "",
       "Error: broken:10: 10 fields, expected 11\n"},
      {"a year that is not whole",
       "daymet",
       {{10, replaced(kLisleDay9, "2018,", "2018.5,")}},
       "",
       "Error: broken:10: year: 2018.5 is not a year (1 to 9999)\n"},
      {"negative precipitation",
       "daymet",
       {{10, replaced(kLisleDay9, ",32832,0,", ",32832,-1,")}},
       "",
       "Error: broken:10: prcp: -1 mm is negative\n"},
      {"a temperature in kelvin",
       "daymet",
       {{10, replaced(kLisleDay9, ",1.5,", ",274.65,")}},
       "",
       "Error: broken:10: tmax: 274.65 degC is not a possible air temperature (-100 to 70 "
       "degC)\n"},
      {"a daylength over a day",
       "daymet",
       {{10, replaced(kLisleDay9, ",32832,", ",90000,")}},
       "",
       "Error: broken:10: dayl: 90000 s is not a daylength (0 to 86400 s)\n"},
      {"a second site",
       "daymet",
       {{10, replaced(kLisleDay9, ",41.81405,", ",41.9,")}},
       "",
       "Error: broken:10: latitude: 41.9 differs from 41.81405 given before: one site a file\n"},
      {"a day 366",
       "daymet",
       {{366, replaced(met_test::line_of(lisle, 366), "2018,365,", "2018,366,")}},
       "",
       "Error: broken:366: 2018 day 366: the file's years have 365 days\n"},
      {"a partial first year",
       "daymet",
       {{2, ""}},
       "",
       "Error: broken:2: the days start at 2018 day 2: 2018 is a partial year (keep the whole "
       "years with --years 2019-2019)\n"},
      {"another unit",
       "daymet",
       {{1, replaced(lisle_header, "vp..Pa.", "vp..hPa.")}},
       "",
       "Error: broken:1: column vp..hPa.: vp is expected in Pa\n"},
      {"no vp column",
       "daymet",
       {{1, replaced(lisle_header, "\"vp..Pa.\",", "")}},
       "",
       "Error: broken:1: no vp column (a Daymet file has year, yday, dayl, prcp, srad, tmax, "
       "tmin and vp)\n"},
      {"no header row",
       "daymet",
       {{1, ""}},
       "",
       "Error: broken: no header row starting with year (year,yday,dayl,prcp,srad,tmax,tmin,vp): "
       "not a Daymet single-pixel CSV file\n"},
      {"a missing day",
       "silo",
       {{30, ""}},
       "--years 2020",
       "Error: broken:30: 2020 day 8 after 2020 day 6 (line 29): 2020 day 7 is missing\n"},
      {"a leap year without 29 February",
       "silo",
       {{83, ""}},
       "--years 2020",
       "Error: broken:83: 2020 day 61 after 2020 day 59 (line 82): 2020 day 60 is missing\n"},
      {"a leap year without 31 December",
       "silo",
       {{389, ""}},
       "--years 2020",
       "Error: broken:389: 2021 day 1 after 2020 day 365 (line 388): 2020 day 366 is missing\n"},
      {"a day 366 in a common year",
       "silo",
       {{754,
         "2021 365 27.4 38.7 14.5 0.0 10.6 9.2 0\n"
         "2021 366 27.4 38.7 14.5 0.0 10.6 9.2 0"}},
       "--years 2020-2021",
       "Error: broken:755: 2021 day 366: 2021 has 365 days\n"},
      {"negative rain",
       "silo",
       {{30, replaced(kHamiltonDay7, "   0.0 ", "  -0.2 ")}},
       "--years 2020",
       "Error: broken:30: rain: -0.2 mm is negative\n"},
      {"a field too many",
       "silo",
       {{30, kHamiltonDay7 + " 1"}},
       "--years 2020",
       "Error: broken:30: 10 fields, expected 9\n"},
      {"no latitude",
       "silo",
       {{4, ""}},
       "--years 2020",
       "Error: broken: the file gives no latitude: give it with --lat DEGREES\n"},
      {"a radiation flux",
       "silo",
       {{23, replaced(met_test::line_of(hamilton, 23), "(MJ/m^2)", "(W/m^2)")}},
       "--years 2020",
       "Error: broken:23: W/m^2 is not a unit of radn (MJ/m2, kJ/m2, J/m2); a flux in W/m2 is "
       "swmean (24-hour mean) or swavgfd (daylight average)\n"},
      {"no row of units",
       "silo",
       {{23, ""}},
       "--years 2020",
       "Error: broken:23: expected the row of units, one in parentheses under each of the 9 "
       "column names\n"},
      {"no vp column",
       "silo",
       {{22, "year  day radn  maxt   mint  rain  evap    vap   code"}},
       "--years 2020",
       "Error: broken:22: no vp column (a SILO file has year, day, radn, maxt, mint, rain and "
       "vp)\n"},
      {"a stray line in the head",
       "silo",
       {{8, "Data Extracted from SILO"}},
       "",
       "Error: broken:8: expected a \"name = value\" line, a \"!\" comment or the row of column "
       "names (year day radn maxt mint rain vp ...)\n"},
      {"a download ending in a partial year",
       "silo",
       {},
       "",
       "Error: broken:2048: the days end at 2025 day 198 of 365: 2025 is a partial year (keep "
       "the whole years with --years 2020-2024)\n"},
  };
  for (const BrokenSource& c : cases) {
    SCOPED_TRACE(std::string(c.source) + ": " + c.what);
    TempDir dir;
    const bool daymet = std::string(c.source) == "daymet";
    dir.write("broken", with_lines(daymet ? lisle : hamilton, c.edits));
    const met_test::MetRun r =
        run_met(std::string(c.source) + " broken " + c.options, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

// Days of tmin above tmax happen in station data: kept as given, each named
// in a warning, the first ten of them, then their number.
TEST(MetSources, TminAboveTmaxIsKeptWithAWarning) {
  const std::string lisle = read_file(met_test::kDaymetLisle);
  std::map<int, std::string> swapped;
  for (int line = 10; line < 22; line++) {
    // tmax and tmin are the 7th and 8th fields.
    std::vector<std::string> f;
    std::string field;
    std::istringstream in(met_test::line_of(lisle, line));
    while (std::getline(in, field, ',')) f.push_back(field);
    std::swap(f[6], f[7]);
    std::string row;
    for (const std::string& x : f) row += (row.empty() ? "" : ",") + x;
    swapped[line] = row;
  }
  TempDir dir;
  dir.write("swapped.csv", with_lines(lisle, swapped));
  const met_test::MetRun r = run_met("daymet swapped.csv", dir.path().string());
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> warnings = met_test::lines_of(r.err);
  ASSERT_EQ(warnings.size(), 11u) << r.err;
  EXPECT_EQ(warnings[0],
            "warning: swapped.csv:10: tmin 1.50 degC is above tmax -4.50 degC (kept as given)");
  EXPECT_EQ(warnings[10], "warning: swapped.csv: 12 days in all with tmin above tmax");
  EXPECT_EQ(met_test::line_of(r.out, 4 + 9),
            "2018   9   -4.50    1.50   -2.14   0.00     82.1   153.6  32832.0");
}

// The site of a Daymet file comes from its head or from columns of its
// rows, and a SILO station's name stands for the site when none is given.
TEST(MetSources, SiteFromTheFileOrTheOptions) {
  TempDir dir;
  const std::string oak = read_file(met_test::kDaymetOakRidge);
  // Without the "Latitude: .. Longitude: .." line, --lat and --lon must say it.
  dir.write("nohead.csv", with_lines(oak, {{1, "Daymet single-pixel extract"}}));
  struct Case {
    std::string args;
    std::string site;  // the first line, or "" for none
    std::string err;
  };
  const Case cases[] = {
      {"daymet nohead.csv --years 2000", "",
       "Error: nohead.csv: the file gives no latitude: give it with --lat DEGREES\n"},
      {"daymet nohead.csv --years 2000 --lat 36.0133 --lon -84.2625",
       "SITE: nohead (lat 36.0133 lon -84.2625), years 2000-2000, 365-day years; data: Daymet "
       "1-km daily grid, single-pixel extract",
       ""},
      {"silo " + met_test::kSiloRoma + " --years 2021 --data 'SILO, Roma'",
       "SITE: ROMA AIRPORT, SILO station 043091 (lat -26.5477 lon 148.7710), years 2021-2021, "
       "365-day years; data: SILO, Roma",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const met_test::MetRun r = run_met(c.args, dir.path().string());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.site.empty() ? 1 : 0);
    if (!c.site.empty()) {
      EXPECT_EQ(met_test::line_of(r.out, 1), c.site);
    }
  }
}

}  // namespace

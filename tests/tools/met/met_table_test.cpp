#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "met_convert.h"
#include "met_support.h"

using met_test::first_difference;
using met_test::run_met;
using met_test::with_lines;
using pindor_test::read_file;
using pindor_test::TempDir;

namespace {

const char* const kDaymetData = "Daymet 1-km daily grid, single-pixel extract";

// A Daymet file read as a generic table, its columns named on the command
// line, makes the same met file as the Daymet reader.
TEST(MetTable, ADaymetFileReadAsATableMakesTheSameMetFile) {
  TempDir dir;
  const met_test::MetRun r = run_met(
      "csv " + met_test::kDaymetLisle +
          " --columns year,yday,dayl:s,prcp:mm,swavgfd:W/m2,-,tmax:degC,tmin:degC,vp:Pa,lat,lon"
          " --calendar noleap --site 'Morton Arboretum, Lisle, Illinois, USA' --data '" +
          kDaymetData + "'",
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string want = read_file(met_test::kData + "/lisle_2018_2019.mtc");
  EXPECT_EQ(first_difference(with_lines(r.out, {{2, "-"}}), with_lines(want, {{2, "-"}})), "");
  EXPECT_NE(
      met_test::line_of(r.out, 2).find("; tday=0.212*(tmax-tavg)+tavg, vpd=max(0,es(tday)-ea) "
                                       "with the FAO-56 es, ea=vp, dayl=dayl, "
                                       "swavgfd=swavgfd, 365-day years"),
      std::string::npos);
}

// The SILO days written as a dated table of the user's own: semicolons, a
// head of three lines, a comment among the days, the columns in another
// order with one to ignore and the units spelled as SILO spells them. 29
// February is dropped and the daylength computed as for the SILO file.
TEST(MetTable, ADatedTableOfSiloDaysMakesTheSameMetFile) {
  const std::vector<std::string> silo = met_test::lines_of(read_file(met_test::kSiloHamilton));
  std::string table = "Hamilton Airport\nexported by hand\ndate;vp;maxt;mint;code;rain;radn\n";
  for (size_t i = 23; i < silo.size(); i++) {
    int year, yday;
    char radn[16], maxt[16], mint[16], rain[16], evap[16], vp[16], code[16];
    ASSERT_EQ(std::sscanf(silo[i].c_str(), "%d %d %15s %15s %15s %15s %15s %15s %15s", &year, &yday,
                          radn, maxt, mint, rain, evap, vp, code),
              9);
    int month = 1, day = yday;
    for (const int length : {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30}) {
      if (day <= length)
        break;
      day -= length;
      month++;
    }
    char row[160];
    std::snprintf(row, sizeof row, "%04d-%02d-%02d; %s; %s; %s; %s; %s; %s\n", year, month, day, vp,
                  maxt, mint, code, rain, radn);
    table += row;
    if (i == 400)
      table += "# the station moved here\n";
  }
  TempDir dir;
  dir.write("hamilton.txt", table);
  const met_test::MetRun r = run_met(
      "csv hamilton.txt --skip 3 --columns 'date,vp:hPa,tmax:oC,tmin:oC,-,prcp:mm,srad:MJ/m^2'"
      " --lat -37.6486 --lon 142.0636 --years 2020-2024"
      " --site 'Hamilton Airport, Victoria, Australia'"
      " --data 'SILO patched-point station data (CC BY 4.0)'",
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string want = read_file(std::string(PINDOR_EXAMPLES) + "/met/hamilton_2020_2024.mtc");
  EXPECT_EQ(first_difference(with_lines(r.out, {{2, "-"}}), with_lines(want, {{2, "-"}})), "");
}

// Reads the one day line of a table laid out by columns.
pindor_met::source_day read_one_day(const std::string& columns, const std::string& row,
                                    pindor_met::calendar cal = pindor_met::calendar::gregorian) {
  pindor_met::table_layout layout;
  std::string error;
  EXPECT_EQ(pindor_met::parse_columns(columns, layout, error), 0) << error;
  layout.cal = cal;
  layout.skip = 0;
  pindor_met::met_source src;
  EXPECT_EQ(pindor_met::read_table("t.csv", row + "\n", layout, {}, src, error), 0) << error;
  return src.days.empty() ? pindor_met::source_day{} : src.days[0];
}

// Each unit is converted to the converter's: deg C, cm, Pa, s, and shortwave
// as a daily total (J m-2) or a daylight average (W m-2).
TEST(MetTable, ConvertsEachUnit) {
  struct Case {
    const char* columns;
    const char* row;
    int yday;
    double tmax, tmin, prcp, ea, sw, dayl;  // dayl -1: from latitude
  };
  const Case cases[] = {
      {"year,yday,tmax:degC,tmin:C,prcp:mm,srad:MJ/m2,vp:Pa", "2001,32,25,10,12.5,20,1500", 32,
       25.0, 10.0, 1.25, 1500.0, 20e6, -1.0},
      {"year,yday,tmax:K,tmin:degF,prcp:in,srad:kJ/m2,vp:kPa,dayl:h",
       "2001,32,298.15,50,1,8640,1.5,12", 32, 298.15 - 273.15, 10.0, 2.54, 1500.0, 8.64e6, 43200.0},
      {"date,tmax:F,tmin:K,prcp:m,srad:J/m2,vp:hPa,dayl:s",
       "2000-03-01,77,283.15,0.01,2e7,15,40000", 61, 25.0, 283.15 - 273.15, 1.0, 1500.0, 2e7,
       40000.0},
      {"year,month,day,tmax:degC,tmin:degC,prcp:cm,swmean:W/m2,tdew:degC",
       "2000,2,29,25,10,0.5,100,0", 60, 25.0, 10.0, 0.5, 610.8, 8.64e6, -1.0},
      {"yday,year,tmin:degC,tmax:degC,prcp:mm,swavgfd:W/m2,vp:Pa", "365,2001,-5,3,0,150,400", 365,
       3.0, -5.0, 0.0, 400.0, 150.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const pindor_met::source_day d = read_one_day(c.columns, c.row);
    EXPECT_EQ(d.yday, c.yday);
    EXPECT_DOUBLE_EQ(d.tmax, c.tmax);
    EXPECT_DOUBLE_EQ(d.tmin, c.tmin);
    EXPECT_DOUBLE_EQ(d.prcp, c.prcp);
    EXPECT_DOUBLE_EQ(d.ea, c.ea);
    EXPECT_DOUBLE_EQ(d.sw, c.sw);
    EXPECT_DOUBLE_EQ(d.dayl, c.dayl);
  }
}

TEST(MetTable, RefusesColumnListsItCannotRead) {
  struct Case {
    const char* columns;
    const char* error;
  };
  const Case cases[] = {
      {"date,tmax,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa",
       "--columns: tmax needs a unit, one of degC, K, degF (e.g. tmax:degC)"},
      {"date,tmax:Celsius,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa",
       "--columns: Celsius is not a unit of tmax (degC, K, degF)"},
      {"date,tmax:degC,tmin:degC,prcp:mm,srad:W/m2,vp:Pa",
       "--columns: W/m2 is not a unit of srad (MJ/m2, kJ/m2, J/m2); a flux in W/m2 is swmean "
       "(24-hour mean) or swavgfd (daylight average)"},
      {"date:day,tmax:degC", "--columns: date takes no unit"},
      {"date,tmean:degC",
       "--columns: unknown column tmean (known: date, year, month, day, yday, "
       "lat, lon, tmax, tmin, prcp, srad, swmean, swavgfd, vp, tdew, dayl, and "
       "- to ignore one)"},
      {"date,tmax:degC,tmax:degC", "--columns: tmax is given twice"},
      {"date,,tmax:degC", "--columns: entry 2 is empty"},
      {"year,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa",
       "--columns: the days are given by date, or by year and yday, or by year, month and day"},
      {"date,yday,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa",
       "--columns: the days are given by date, or by year and yday, or by year, month and day"},
      {"year,month,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa",
       "--columns: the days are given by date, or by year and yday, or by year, month and day"},
      {"date,tmax:degC,prcp:mm,srad:MJ/m2,vp:Pa", "--columns: no tmin column"},
      {"date,tmax:degC,tmin:degC,prcp:mm,vp:Pa",
       "--columns: one of srad, swmean and swavgfd is needed"},
      {"date,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,swmean:W/m2,vp:Pa",
       "--columns: only one of srad, swmean and swavgfd is needed"},
      {"date,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa,tdew:degC",
       "--columns: only one of vp and tdew is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    pindor_met::table_layout layout;
    std::string error;
    EXPECT_EQ(pindor_met::parse_columns(c.columns, layout, error), 1);
    EXPECT_EQ(error, c.error);
  }
}

// Dates that the calendar does not hold are refused on their line.
TEST(MetTable, RefusesDaysNotOfTheCalendar) {
  struct Case {
    const char* columns;
    const char* row;
    pindor_met::calendar cal;
    const char* error;
  };
  const char* const values = "tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa";
  const Case cases[] = {
      {"date", "2021-02-29", pindor_met::calendar::gregorian,
       "t.csv:1: date: '2021-02-29' is not a date YYYY-MM-DD"},
      {"date", "2020-02-29", pindor_met::calendar::noleap,
       "t.csv:1: date: '2020-02-29' is not a date YYYY-MM-DD of 365-day years"},
      {"date", "1.3.2020", pindor_met::calendar::gregorian,
       "t.csv:1: date: '1.3.2020' is not a date YYYY-MM-DD"},
      {"year,month,day", "2021,4,31", pindor_met::calendar::gregorian,
       "t.csv:1: 31 April 2021 is not a date"},
      {"year,month,day", "2021,13,1", pindor_met::calendar::gregorian,
       "t.csv:1: month: 13 is not a month (1 to 12)"},
      {"year,yday", "2021,0", pindor_met::calendar::gregorian,
       "t.csv:1: yday: 0 is not a day of the year (1 to 366)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    pindor_met::table_layout layout;
    std::string error;
    ASSERT_EQ(pindor_met::parse_columns(std::string(c.columns) + "," + values, layout, error), 0);
    layout.cal = c.cal;
    layout.skip = 0;
    pindor_met::met_source src;
    EXPECT_EQ(pindor_met::read_table("t.csv", std::string(c.row) + ",20,10,0,20,1000\n", layout, {},
                                     src, error),
              1);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace

// Conversion of daily weather downloads to the model's met file: a Daymet
// single-pixel CSV file, a SILO (APSIM-style) .met file or a generic daily
// table with named columns, each read into one list of days in common units,
// checked, and written as four header lines and one line per day of
// 365-day years.
//
// The daily values of the met file:
//   tday     deg C  tavg + 0.212 (tmax - tavg), tavg = (tmax + tmin) / 2
//   prcp     cm     daily total
//   vpd      Pa     es(tday) - ea, not below 0; es(T) = 610.8 exp(17.27 T / (T + 237.3))
//   swavgfd  W m-2  shortwave averaged over the daylight hours
//   dayl     s      daylength; where a source lacks it, the astronomical
//                   daylength from latitude and calendar day of year
//
// Every routine returns 0 on success, or 1 with the reason in error: the
// file name, the line and what was expected.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pindor_met {

// How the days of a year are numbered in a source.
enum class calendar {
  gregorian,  // 366 days in leap years; 29 February is dropped on output
  noleap,     // 365 days every year, as written by the source
};

// The years to keep, both ends included; all years when first is 0.
struct year_range {
  int first = 0;
  int last = 0;
  bool holds(int year) const { return first == 0 || (year >= first && year <= last); }
};

// One day line of a source, in the converter's units.
struct source_day {
  int line = 0;        // line number in the source file (from 1)
  int year = 0;        // calendar year
  int yday = 0;        // day of the year in the source's calendar (from 1)
  bool read = false;   // the values were read (the year is kept)
  double tmax = 0.0;   // deg C  daily maximum air temperature
  double tmin = 0.0;   // deg C  daily minimum air temperature
  double prcp = 0.0;   // cm     daily precipitation
  double ea = 0.0;     // Pa     actual vapour pressure
  double dayl = -1.0;  // s      daylength, or below 0 where the source lacks it
  double sw = 0.0;     // W m-2 daylight average, or J m-2 d-1 when sw_total
};

// A source read whole: its days and what it says about its site.
struct met_source {
  std::string name;  // the file, as given
  calendar cal = calendar::noleap;
  bool sw_total = false;      // sw holds daily totals (J m-2 d-1)
  std::optional<double> lat;  // degrees north, when the file gives it
  std::optional<double> lon;  // degrees east, when the file gives it
  std::string site;           // the site's name when none is given
  std::string data;           // what the data are, for the header
  std::string conversion;     // how the values were made, for the header
  std::vector<source_day> days;
};

// Reads a Daymet single-pixel CSV file: optional "Latitude: .. Longitude: .."
// and other metadata lines, a header row naming year, yday, dayl, prcp,
// srad, tmax, tmin and vp (in any order, with or without their units, other
// columns such as swe, latitude and longitude allowed), then one row a day,
// 365 days a year. Daylength, daylight-average shortwave and vapour pressure
// are taken as given.
//   name   in: the file name, for messages
//   text   in: the file's contents
//   years  in: the years whose values are read (the others are only placed)
//   src    out: the source
int read_daymet(const std::string& name, std::string_view text, const year_range& years,
                met_source& src, std::string& error);

// Reads a SILO weather file in the APSIM .met layout: "latitude = .." and
// "longitude = .." lines, "!" comments, a row of column names with year,
// day, radn (MJ/m^2), maxt and mint (oC), rain (mm) and vp (hPa), a row of
// units in parentheses, then one row a day of calendar years. The radiation
// is a daily total and vp the 09:00 vapour pressure, which stands for the day.
int read_silo(const std::string& name, std::string_view text, const year_range& years,
              met_source& src, std::string& error);

// The columns of a generic daily table, as --columns names them.
struct table_layout {
  struct column {
    std::string name;   // what the column holds, e.g. "tmax"; "-" for one to skip
    std::string unit;   // its unit as given, e.g. "degC"; empty for dates and numbering
    std::string label;  // the column's name in messages; empty: name
  };
  std::vector<column> columns;
  calendar cal = calendar::gregorian;
  int skip = 1;  // lines before the first day line
};

// Parses a --columns list: names separated by commas, each physical
// quantity with its unit after a colon ("tmax:degC"), "-" for a column to
// ignore. The days are numbered by date (YYYY-MM-DD), by year, month and
// day, or by year and yday; tmax, tmin, prcp, one of srad, swmean and
// swavgfd, one of vp and tdew are needed; dayl is optional.
int parse_columns(std::string_view list, table_layout& layout, std::string& error);

// The help text's list of column names and the units each accepts.
std::string columns_help();

// Reads a generic daily table laid out as layout says: the first layout.skip
// lines are passed over, as are blank lines and lines starting with "#";
// fields are separated by commas, semicolons, tabs or blanks (the first day
// line decides).
int read_table(const std::string& name, std::string_view text, const table_layout& layout,
               const year_range& years, met_source& src, std::string& error);

// What the user adds to a source.
struct convert_options {
  std::string site;           // the site's name; empty: the source's
  std::string data;           // what the data are; empty: the source's
  std::optional<double> lat;  // degrees north, where the source lacks it
  std::optional<double> lon;  // degrees east, where the source lacks it
  year_range years;           // the years to keep
  std::string command;        // the command line, as the header shows it
};

// A met file made.
struct met_file {
  std::string text;    // four header lines, then one line a day
  int first_year = 0;  // the years it holds
  int last_year = 0;
  int days = 0;  // its day lines, 365 a year
};

// Checks the days of a source (one after the other, whole years) and makes
// the met file: a SITE, MADE_BY, COLUMNS and UNITS line, then one line a day
// of 365-day years. A day of tmin above tmax is kept, with a warning (one
// line each, the first few named).
int convert(const met_source& src, const convert_options& options, met_file& met,
            std::vector<std::string>& warnings, std::string& error);

// Saturation vapour pressure over water (Pa) at temperature t (deg C).
double saturation_vapour_pressure(double t);

// Astronomical daylength (s) at latitude lat (degrees north) on calendar day
// of year j (1-366), from the solar declination and the sunset hour angle; 0
// in the polar night, 86400 in the polar day.
double daylength(double lat, int j);

// The pindor-met program: argument list as main receives it; returns the
// exit status.
int met_main(int argc, char** argv);

}  // namespace pindor_met

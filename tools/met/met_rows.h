// What the three readers of pindor-met share: a file as numbered lines,
// fields and numbers, and the reading of the day rows of a table whose
// columns are known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "met_convert.h"

namespace pindor_met {

// One line of a source file, without its line end.
struct text_line {
  int number;             // from 1
  std::string_view text;  // without "\n", "\r\n" or a leading byte-order mark
};
std::vector<text_line> split_lines(std::string_view text);

// The fields of a line: split at sep (a field in double quotes may hold
// sep), or at runs of blanks when sep is 0. Each field is trimmed of blanks
// and of one pair of surrounding double quotes.
std::vector<std::string_view> split_fields(std::string_view line, char sep);

std::string_view trim(std::string_view s);
std::string lower(std::string_view s);

// "name:line: ", the start of every message about a line.
std::string where(const std::string& name, int line);

// Reads a whole field as a finite number (a leading "+" allowed).
enum class number_status { ok, missing, not_a_number };
number_status read_number(std::string_view field, double& value);

// What one column of a table feeds.
enum class column_role {
  skip,
  date,  // YYYY-MM-DD
  year,
  month,
  day,   // of the month
  yday,  // day of the year
  lat,   // site, the same on every row
  lon,
  tmax,
  tmin,
  tdew,  // feeds ea
  prcp,
  sw_total,     // daily total shortwave
  sw_daylight,  // daylight-average shortwave
  dayl,
  vp,  // feeds ea
};

// The limits a value must keep, in the converter's units.
enum class value_limit { none, temperature, not_negative, daylength, latitude, longitude };

// A column of a table as the row reader uses it.
struct row_column {
  column_role role = column_role::skip;
  std::string label;                     // the column's name, as the file or --columns gives it
  std::string unit;                      // its unit, as the messages show it
  double (*to_model)(double) = nullptr;  // from its unit to the converter's
  value_limit limit = value_limit::none;
};

// The columns of a table with what each one feeds.
struct row_layout {
  std::vector<row_column> columns;
  calendar cal = calendar::gregorian;
  bool sw_total = false;  // shortwave as a daily total
};

// Builds the row layout of a table layout; 1 with the reason (a name or unit
// not known, a quantity missing or given twice), written after prefix.
int resolve_layout(const table_layout& layout, const std::string& prefix, row_layout& rows,
                   std::string& error);

// How a row layout makes the values, for the MADE_BY header line: e.g.
// "ea=vp, dayl=dayl, swavgfd=srad, 365-day years".
std::string conversion_notes(const row_layout& rows);

bool leap_year(int year);
int days_in_year(int year, calendar cal);

// Reads the day rows among lines: lines that are blank or start with
// comment (when not 0) are passed over; every other line is one day with
// exactly the layout's number of fields. A row of a year that years does
// not hold is placed (year and day read) but its values are not read.
//   sep  in: the field separator, 0 for blanks
//   src  in-out: days appended; sw_total, cal, lat and lon set
int read_rows(const std::string& name, const std::vector<text_line>& lines, size_t first, char sep,
              char comment, const row_layout& rows, const year_range& years, met_source& src,
              std::string& error);

}  // namespace pindor_met

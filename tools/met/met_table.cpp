// The columns a table may hold with the units each accepts, and the reading
// of day rows by them: the one row reader of the Daymet, SILO and generic
// tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "met_rows.h"

namespace pindor_met {

namespace {

struct unit_entry {
  const char* name;       // as the help and the messages show it; nullptr ends the list
  const char* spellings;  // accepted, in lower case without blanks and "^", "|" between
  double (*to_model)(double);
};

struct quantity_entry {
  const char* name;
  column_role role;
  value_limit limit;
  const char* meaning;
  std::array<unit_entry, 4> units;  // none for numbering and site columns
  const char* hint;                 // added to the message for a unit not accepted
};

constexpr std::array<unit_entry, 4> kTemperatureUnits = {{
    {"degC", "degc|c|oc|°c", [](double x) { return x; }},
    {"K", "k", [](double x) { return x - 273.15; }},
    {"degF", "degf|f|°f", [](double x) { return (x - 32.0) * 5.0 / 9.0; }},
    {nullptr, nullptr, nullptr},
}};

constexpr quantity_entry kQuantities[] = {
    {"date", column_role::date, value_limit::none, "the day as YYYY-MM-DD", {}, nullptr},
    {"year", column_role::year, value_limit::none, "the year", {}, nullptr},
    {"month", column_role::month, value_limit::none, "the month, 1-12", {}, nullptr},
    {"day", column_role::day, value_limit::none, "the day of the month", {}, nullptr},
    {"yday", column_role::yday, value_limit::none, "the day of the year, from 1", {}, nullptr},
    {"lat",
     column_role::lat,
     value_limit::latitude,
     "latitude, degrees north (the same on every line)",
     {},
     nullptr},
    {"lon",
     column_role::lon,
     value_limit::longitude,
     "longitude, degrees east (the same on every line)",
     {},
     nullptr},
    {"tmax", column_role::tmax, value_limit::temperature, "daily maximum air temperature",
     kTemperatureUnits, nullptr},
    {"tmin", column_role::tmin, value_limit::temperature, "daily minimum air temperature",
     kTemperatureUnits, nullptr},
    {"prcp",
     column_role::prcp,
     value_limit::not_negative,
     "daily precipitation",
     {{{"mm", "mm|mm/day|mm/d", [](double x) { return x / 10.0; }},
       {"cm", "cm|cm/day|cm/d", [](double x) { return x; }},
       {"m", "m|m/day|m/d", [](double x) { return x * 100.0; }},
       {"in", "in|inch|inches", [](double x) { return x * 2.54; }}}},
     nullptr},
    {"srad",
     column_role::sw_total,
     value_limit::not_negative,
     "daily total shortwave radiation",
     {{{"MJ/m2", "mj/m2|mj/m2/day|mj/m2/d", [](double x) { return x * 1e6; }},
       {"kJ/m2", "kj/m2|kj/m2/day|kj/m2/d", [](double x) { return x * 1e3; }},
       {"J/m2", "j/m2|j/m2/day|j/m2/d", [](double x) { return x; }},
       {nullptr, nullptr, nullptr}}},
     "; a flux in W/m2 is swmean (24-hour mean) or swavgfd (daylight average)"},
    {"swmean",
     column_role::sw_total,
     value_limit::not_negative,
     "shortwave radiation, 24-hour mean",
     {{{"W/m2", "w/m2|wm-2", [](double x) { return x * 86400.0; }}, {nullptr, nullptr, nullptr}}},
     nullptr},
    {"swavgfd",
     column_role::sw_daylight,
     value_limit::not_negative,
     "shortwave radiation averaged over the daylight hours",
     {{{"W/m2", "w/m2|wm-2", [](double x) { return x; }}, {nullptr, nullptr, nullptr}}},
     nullptr},
    {"vp",
     column_role::vp,
     value_limit::not_negative,
     "actual vapour pressure",
     {{{"Pa", "pa", [](double x) { return x; }},
       {"hPa", "hpa|mbar|mb", [](double x) { return x * 100.0; }},
       {"kPa", "kpa", [](double x) { return x * 1000.0; }},
       {nullptr, nullptr, nullptr}}},
     nullptr},
    {"tdew", column_role::tdew, value_limit::temperature,
     "dew-point temperature (the vapour pressure is es(tdew))", kTemperatureUnits, nullptr},
    {"dayl",
     column_role::dayl,
     value_limit::daylength,
     "daylength (optional: without it, from latitude and day of year)",
     {{{"s", "s", [](double x) { return x; }},
       {"h", "h|hr|hours", [](double x) { return x * 3600.0; }},
       {nullptr, nullptr, nullptr}}},
     nullptr},
};

const quantity_entry* find_quantity(std::string_view name) {
  for (const quantity_entry& q : kQuantities)
    if (name == q.name)
      return &q;
  return nullptr;
}

std::string unit_list(const quantity_entry& q, const char* sep = ", ") {
  std::string list;
  for (const unit_entry& u : q.units) {
    if (!u.name)
      break;
    list += (list.empty() ? "" : sep) + std::string(u.name);
  }
  return list;
}

// A unit as matched: lower case, without blanks and "^".
std::string unit_key(std::string_view unit) {
  std::string key;
  for (char c : lower(unit))
    if (c != ' ' && c != '^')
      key += c;
  return key;
}

bool spelled(const char* spellings, const std::string& key) {
  std::string_view s = spellings;
  while (true) {
    const size_t bar = s.find('|');
    if (s.substr(0, bar) == key)
      return true;
    if (bar == std::string_view::npos)
      return false;
    s.remove_prefix(bar + 1);
  }
}

}  // namespace

std::string columns_help() {
  std::string help;
  for (const quantity_entry& q : kQuantities) {
    std::string line = "  " + std::string(q.name);
    const std::string units = unit_list(q, "|");
    if (!units.empty())
      line += ":" + units;
    line.resize(std::max<size_t>(line.size() + 1, 26), ' ');
    help += line + q.meaning + "\n";
  }
  help += "  -                       a column to ignore\n";
  help +=
      "Units are matched regardless of case, blanks and \"^\" (W/m^2 is W/m2); degC may be\n"
      "written C or oC, degF F, hPa mbar, and a daily total may end in /day (mm/day).\n";
  return help;
}

int parse_columns(std::string_view list, table_layout& layout, std::string& error) {
  layout.columns.clear();
  int item = 0;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view entry = trim(list.substr(0, comma));
    item++;
    if (entry.empty()) {
      error = "--columns: entry " + std::to_string(item) + " is empty";
      return 1;
    }
    const size_t colon = entry.find(':');
    table_layout::column c;
    c.name = lower(trim(entry.substr(0, colon)));
    if (colon != std::string_view::npos)
      c.unit = std::string(trim(entry.substr(colon + 1)));
    layout.columns.push_back(c);
    if (comma == std::string_view::npos)
      break;
    list.remove_prefix(comma + 1);
  }
  row_layout rows;
  return resolve_layout(layout, "--columns: ", rows, error);
}

int resolve_layout(const table_layout& layout, const std::string& prefix, row_layout& rows,
                   std::string& error) {
  rows = row_layout{};
  rows.cal = layout.cal;
  std::vector<std::string> seen;
  auto has = [&](const char* name) {
    for (const std::string& s : seen)
      if (s == name)
        return true;
    return false;
  };
  for (const table_layout::column& c : layout.columns) {
    row_column col;
    col.label = c.label.empty() ? c.name : c.label;
    if (c.name == "-") {
      rows.columns.push_back(col);
      continue;
    }
    const quantity_entry* q = find_quantity(c.name);
    if (!q) {
      std::string known;
      for (const quantity_entry& k : kQuantities)
        known += std::string(known.empty() ? "" : ", ") + k.name;
      error.assign(prefix).append("unknown column ").append(col.label).append(" (known: ");
      error.append(known).append(", and - to ignore one)");
      return 1;
    }
    if (has(q->name)) {
      error = prefix + col.label + " is given twice";
      return 1;
    }
    seen.push_back(q->name);
    col.role = q->role;
    col.limit = q->limit;
    if (!q->units[0].name) {
      if (!c.unit.empty()) {
        error = prefix + col.label + " takes no unit";
        return 1;
      }
    } else {
      if (c.unit.empty()) {
        error = prefix + col.label + " needs a unit, one of " + unit_list(*q) + " (e.g. " +
                col.label + ":" + q->units[0].name + ")";
        return 1;
      }
      const std::string key = unit_key(c.unit);
      for (const unit_entry& u : q->units) {
        if (u.name && spelled(u.spellings, key)) {
          col.unit = u.name;
          col.to_model = u.to_model;
          break;
        }
      }
      if (!col.to_model) {
        error = prefix + c.unit + " is not a unit of " + col.label + " (" + unit_list(*q) + ")" +
                (q->hint ? q->hint : "");
        return 1;
      }
    }
    if (q->role == column_role::sw_total)
      rows.sw_total = true;
    rows.columns.push_back(col);
  }

  const bool by_date = has("date");
  const bool by_month = has("month") || has("day");
  if (by_date ? has("year") || by_month || has("yday")
              : !has("year") || by_month == has("yday") || has("month") != has("day")) {
    error = prefix + "the days are given by date, or by year and yday, or by year, month and day";
    return 1;
  }
  for (const char* needed : {"tmax", "tmin", "prcp"}) {
    if (!has(needed)) {
      error = prefix + "no " + needed + " column";
      return 1;
    }
  }
  const int shortwave = has("srad") + has("swmean") + has("swavgfd");
  if (shortwave != 1) {
    error = prefix + (shortwave ? "only one" : "one") + " of srad, swmean and swavgfd is needed";
    return 1;
  }
  const int vapour = has("vp") + has("tdew");
  if (vapour != 1) {
    error = prefix + (vapour ? "only one" : "one") + " of vp and tdew is needed";
    return 1;
  }
  return 0;
}

std::string conversion_notes(const row_layout& rows) {
  std::string ea, dayl = "dayl from latitude and day of year (FAO-56)", sw;
  for (const row_column& c : rows.columns) {
    if (c.role == column_role::vp)
      ea = "ea=" + c.label;
    else if (c.role == column_role::tdew)
      ea = "ea=es(" + c.label + ")";
    else if (c.role == column_role::dayl)
      dayl = "dayl=" + c.label;
    else if (c.role == column_role::sw_daylight)
      sw = "swavgfd=" + c.label;
    else if (c.role == column_role::sw_total)
      sw = "swavgfd=" + std::string(c.unit == "W/m2" ? "86400*" : "") + c.label + "/dayl";
  }
  return ea + ", " + dayl + ", " + sw + ", " +
         (rows.cal == calendar::gregorian ? "29 February dropped" : "365-day years");
}

bool leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_year(int year, calendar cal) {
  return cal == calendar::gregorian && leap_year(year) ? 366 : 365;
}

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

int month_days(int year, int month, calendar cal) {
  return kMonthDays[month - 1] + (month == 2 && cal == calendar::gregorian && leap_year(year));
}

// The calendar day of the year of a date already checked.
int day_of_year(int year, int month, int day, calendar cal) {
  int yday = day;
  for (int m = 1; m < month; m++) yday += month_days(year, m, cal);
  return yday;
}

// Reads a whole number from lo to hi; what names it for the message.
int read_whole(std::string_view field, const std::string& at, const std::string& label, int lo,
               int hi, const std::string& what, int& value, std::string& error) {
  double x = 0.0;
  const number_status st = read_number(field, x);
  if (st == number_status::missing) {
    error = at + label + ": missing value";
    return 1;
  }
  if (st == number_status::not_a_number) {
    error = at + label + ": '" + std::string(field) + "' is not a number";
    return 1;
  }
  if (x != std::floor(x) || x < lo || x > hi) {
    error = at + label + ": " + std::string(field) + " is not " + what;
    return 1;
  }
  value = static_cast<int>(x);
  return 0;
}

// A date YYYY-MM-DD.
bool read_date(std::string_view field, calendar cal, int& year, int& month, int& day) {
  int parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; i++) {
    const size_t dash = i < 2 ? field.find('-') : field.size();
    if (dash == std::string_view::npos || dash == 0 || dash > 4)
      return false;
    for (char c : field.substr(0, dash))
      if (c < '0' || c > '9')
        return false;
    for (char c : field.substr(0, dash)) parts[i] = parts[i] * 10 + (c - '0');
    field.remove_prefix(dash == field.size() ? dash : dash + 1);
  }
  year = parts[0];
  month = parts[1];
  day = parts[2];
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= month_days(year, month, cal);
}

// Reads the year and the calendar day of a row.
int read_day_number(const row_layout& rows, const std::vector<std::string_view>& fields,
                    const std::string& at, source_day& d, std::string& error) {
  int month = 0, day = 0;
  for (size_t i = 0; i < fields.size(); i++) {
    const row_column& c = rows.columns[i];
    int status = 0;
    switch (c.role) {
      case column_role::date:
        if (!read_date(fields[i], rows.cal, d.year, month, day)) {
          error = at + c.label + ": '" + std::string(fields[i]) + "' is not a date YYYY-MM-DD" +
                  (rows.cal == calendar::noleap ? " of 365-day years" : "");
          return 1;
        }
        break;
      case column_role::year:
        status = read_whole(fields[i], at, c.label, 1, 9999, "a year (1 to 9999)", d.year, error);
        break;
      case column_role::month:
        status = read_whole(fields[i], at, c.label, 1, 12, "a month (1 to 12)", month, error);
        break;
      case column_role::day:
        status = read_whole(fields[i], at, c.label, 1, 31, "a day of the month", day, error);
        break;
      case column_role::yday:
        status = read_whole(fields[i], at, c.label, 1, 366, "a day of the year (1 to 366)", d.yday,
                            error);
        break;
      default:
        break;
    }
    if (status)
      return 1;
  }
  if (month > 0) {
    if (day > month_days(d.year, month, rows.cal)) {
      error = at + std::to_string(day) + " " + kMonthNames[month - 1] + " " +
              std::to_string(d.year) + " is not a date" +
              (rows.cal == calendar::noleap ? " of 365-day years" : "");
      return 1;
    }
    d.yday = day_of_year(d.year, month, day, rows.cal);
  }
  return 0;
}

// Reads a value, converts it and checks its limits.
int read_value(std::string_view field, const row_column& c, const std::string& at, double& v,
               std::string& error) {
  double x = 0.0;
  const number_status st = read_number(field, x);
  if (st != number_status::ok) {
    error = at + c.label + ": " +
            (st == number_status::missing ? "missing value"
                                          : "'" + std::string(field) + "' is not a number");
    return 1;
  }
  v = c.to_model ? c.to_model(x) : x;
  const std::string given =
      at + c.label + ": " + std::string(field) + (c.unit.empty() ? "" : " " + c.unit);
  switch (c.limit) {
    case value_limit::temperature:
      if (v < -100.0 || v > 70.0)
        error = given + " is not a possible air temperature (-100 to 70 degC)";
      break;
    case value_limit::not_negative:
      if (v < 0.0)
        error = given + " is negative";
      break;
    case value_limit::daylength:
      if (v < 0.0 || v > 86400.0)
        error = given + " is not a daylength (0 to 86400 s)";
      break;
    case value_limit::latitude:
      if (v < -90.0 || v > 90.0)
        error = given + " is not a latitude (-90 to 90)";
      break;
    case value_limit::longitude:
      if (v < -180.0 || v > 180.0)
        error = given + " is not a longitude (-180 to 180)";
      break;
    case value_limit::none:
      break;
  }
  return error.empty() ? 0 : 1;
}

// A site coordinate read on a row: the same on every row, and the same as
// the file's metadata.
int same_site(std::optional<double>& site, double v, std::string_view field, const row_column& c,
              const std::string& at, std::string& error) {
  if (site && *site != v) {
    char given[32];
    std::snprintf(given, sizeof given, "%.10g", *site);
    error = at + c.label + ": " + std::string(field) + " differs from " + given +
            " given before: one site a file";
    return 1;
  }
  site = v;
  return 0;
}

}  // namespace

int read_rows(const std::string& name, const std::vector<text_line>& lines, size_t first, char sep,
              char comment, const row_layout& rows, const year_range& years, met_source& src,
              std::string& error) {
  src.cal = rows.cal;
  src.sw_total = rows.sw_total;
  for (size_t l = first; l < lines.size(); l++) {
    const std::string_view text = trim(lines[l].text);
    if (text.empty() || (comment && text.front() == comment))
      continue;
    const std::string at = where(name, lines[l].number);
    const std::vector<std::string_view> fields = split_fields(lines[l].text, sep);
    if (fields.size() != rows.columns.size()) {
      error = at + std::to_string(fields.size()) + " fields, expected " +
              std::to_string(rows.columns.size());
      return 1;
    }
    source_day d;
    d.line = lines[l].number;
    if (read_day_number(rows, fields, at, d, error))
      return 1;
    if (!years.holds(d.year)) {
      src.days.push_back(d);
      continue;
    }
    d.read = true;
    for (size_t i = 0; i < fields.size(); i++) {
      const row_column& c = rows.columns[i];
      double v = 0.0;
      if (c.role == column_role::skip || c.limit == value_limit::none)
        continue;
      if (read_value(fields[i], c, at, v, error))
        return 1;
      switch (c.role) {
        case column_role::tmax:
          d.tmax = v;
          break;
        case column_role::tmin:
          d.tmin = v;
          break;
        case column_role::tdew:
          d.ea = saturation_vapour_pressure(v);
          break;
        case column_role::vp:
          d.ea = v;
          break;
        case column_role::prcp:
          d.prcp = v;
          break;
        case column_role::sw_total:
        case column_role::sw_daylight:
          d.sw = v;
          break;
        case column_role::dayl:
          d.dayl = v;
          break;
        case column_role::lat:
          if (same_site(src.lat, v, fields[i], c, at, error))
            return 1;
          break;
        case column_role::lon:
          if (same_site(src.lon, v, fields[i], c, at, error))
            return 1;
          break;
        default:
          break;
      }
    }
    src.days.push_back(d);
  }
  return 0;
}

int read_table(const std::string& name, std::string_view text, const table_layout& layout,
               const year_range& years, met_source& src, std::string& error) {
  row_layout rows;
  if (resolve_layout(layout, "--columns: ", rows, error))
    return 1;
  const std::vector<text_line> lines = split_lines(text);
  const size_t first = std::min(lines.size(), static_cast<size_t>(layout.skip));
  char sep = 0;
  for (size_t l = first; l < lines.size(); l++) {
    const std::string_view t = trim(lines[l].text);
    if (t.empty() || t.front() == '#')
      continue;
    for (char c : {',', ';', '\t'}) {
      if (t.find(c) != std::string_view::npos) {
        sep = c;
        break;
      }
    }
    break;
  }
  src = met_source{};
  src.name = name;
  src.site = std::filesystem::path(name).stem().string();
  src.data = "daily table " + std::filesystem::path(name).filename().string();
  src.conversion = conversion_notes(rows);
  return read_rows(name, lines, first, sep, '#', rows, years, src, error);
}

}  // namespace pindor_met

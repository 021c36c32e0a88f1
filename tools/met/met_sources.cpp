// The two download formats: a Daymet single-pixel CSV file and a SILO
// weather file in the APSIM .met layout. Each reader takes the site and the
// column layout from the file's head and leaves the day rows to the common
// row reader.
#include <filesystem>

#include "met_rows.h"

namespace pindor_met {

namespace {

// A column of a download: its name in the file, what it feeds and the unit
// the format gives it in.
struct known_column {
  const char* file_name;
  const char* name;
  const char* unit;
  const char* unit_key;  // the unit as the Daymet header writes it, letters and digits only
  bool needed;
};

constexpr known_column kDaymetColumns[] = {
    {"year", "year", "", "", true},           {"yday", "yday", "", "", true},
    {"dayl", "dayl", "s", "s", true},         {"prcp", "prcp", "mm", "mmday", true},
    {"srad", "swavgfd", "W/m2", "wm2", true}, {"tmax", "tmax", "degC", "degc", true},
    {"tmin", "tmin", "degC", "degc", true},   {"vp", "vp", "Pa", "pa", true},
    {"latitude", "lat", "", "", false},       {"longitude", "lon", "", "", false},
};

// The units of a SILO file are read from its row of units.
constexpr known_column kSiloColumns[] = {
    {"year", "year", "", "", true}, {"day", "yday", "", "", true},  {"radn", "srad", "", "", true},
    {"maxt", "tmax", "", "", true}, {"mint", "tmin", "", "", true}, {"rain", "prcp", "", "", true},
    {"vp", "vp", "", "", true},
};

// Reads the day rows of a download once its columns are known, each needed
// one present.
//   format    in: its name in messages, e.g. "Daymet"
//   names_at  in: "name:line: " of the row of column names
//   units_at  in: "name:line: " of the row that gave the units
template <size_t n>
int read_download_rows(const std::string& name, const std::vector<text_line>& lines, size_t first,
                       char sep, char comment, const table_layout& layout,
                       const known_column (&known)[n], const char* format,
                       const std::string& names_at, const std::string& units_at,
                       const year_range& years, met_source& src, std::string& error) {
  std::string needed;
  for (const known_column& k : known)
    if (k.needed)
      needed += std::string(needed.empty() ? "" : ", ") + k.file_name;
  needed.replace(needed.rfind(", "), 2, " and ");
  for (const known_column& k : known) {
    bool found = !k.needed;
    for (const table_layout::column& c : layout.columns) found = found || c.name == k.name;
    if (!found) {
      error.assign(names_at).append("no ").append(k.file_name).append(" column (a ").append(format);
      error.append(" file has ").append(needed).append(")");
      return 1;
    }
  }
  row_layout rows;
  if (resolve_layout(layout, units_at, rows, error))
    return 1;
  src.conversion = conversion_notes(rows);
  return read_rows(name, lines, first, sep, comment, rows, years, src, error);
}

// The leading letters of a header field, in lower case ("dayl (s)" and
// "dayl..s." are both dayl), and the letters and digits of the rest.
void header_name(std::string_view field, std::string& name, std::string& unit) {
  name.clear();
  unit.clear();
  size_t i = 0;
  for (; i < field.size(); i++) {
    const char c = lower(field.substr(i, 1))[0];
    if (c < 'a' || c > 'z')
      break;
    name += c;
  }
  for (char c : lower(field.substr(i)))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      unit += c;
}

// A latitude or longitude of the file's head.
int head_coordinate(std::string_view field, const std::string& at, const char* what,
                    std::optional<double>& value, std::string& error) {
  double v = 0.0;
  if (read_number(field, v) != number_status::ok) {
    error = at + what + ": '" + std::string(field) + "' is not a number";
    return 1;
  }
  value = v;
  return 0;
}

}  // namespace

int read_daymet(const std::string& name, std::string_view text, const year_range& years,
                met_source& src, std::string& error) {
  src = met_source{};
  src.name = name;
  src.site = std::filesystem::path(name).stem().string();
  src.data = "Daymet 1-km daily grid, single-pixel extract";
  const std::vector<text_line> lines = split_lines(text);
  size_t header = 0;
  for (; header < lines.size(); header++) {
    const std::vector<std::string_view> fields = split_fields(lines[header].text, ',');
    std::string first, unit;
    header_name(fields.empty() ? "" : fields[0], first, unit);
    if (first == "year" && unit.empty())
      break;
    // The head: "Latitude: 36.0133  Longitude: -84.2625", "Elevation: 279 meters", ...
    const std::vector<std::string_view> words = split_fields(lines[header].text, 0);
    for (size_t w = 0; w + 1 < words.size(); w++) {
      const std::string word = lower(words[w]);
      const std::string at = where(name, lines[header].number);
      if (word == "latitude:" && head_coordinate(words[w + 1], at, "Latitude", src.lat, error))
        return 1;
      if (word == "longitude:" && head_coordinate(words[w + 1], at, "Longitude", src.lon, error))
        return 1;
    }
  }
  if (header == lines.size()) {
    error = name +
            ": no header row starting with year (year,yday,dayl,prcp,srad,tmax,tmin,vp): "
            "not a Daymet single-pixel CSV file";
    return 1;
  }

  const std::string at = where(name, lines[header].number);
  table_layout layout;
  layout.cal = calendar::noleap;
  for (std::string_view field : split_fields(lines[header].text, ',')) {
    std::string key, unit;
    header_name(field, key, unit);
    table_layout::column c{"-", "", key.empty() ? std::string(field) : key};
    for (const known_column& k : kDaymetColumns) {
      if (key != k.file_name)
        continue;
      if (!unit.empty() && unit != k.unit_key) {
        error.assign(at).append("column ").append(field).append(": ").append(key);
        error.append(" is expected in ").append(k.unit);
        return 1;
      }
      c.name = k.name;
      c.unit = k.unit;
    }
    layout.columns.push_back(c);
  }
  return read_download_rows(name, lines, header + 1, ',', 0, layout, kDaymetColumns, "Daymet", at,
                            at, years, src, error);
}

int read_silo(const std::string& name, std::string_view text, const year_range& years,
              met_source& src, std::string& error) {
  src = met_source{};
  src.name = name;
  src.site = std::filesystem::path(name).stem().string();
  src.data = "SILO patched-point station data (CC BY 4.0)";
  const std::vector<text_line> lines = split_lines(text);
  std::string station_name, station_number;
  size_t names = 0;
  for (; names < lines.size(); names++) {
    const std::string_view t = trim(lines[names].text);
    const std::string at = where(name, lines[names].number);
    if (t.empty() || t.front() == '[')
      continue;
    const size_t eq = t.find('=');
    if (t.front() == '!') {
      // "!station name =  HAMILTON AIRPORT", "!station number = 090173"
      if (eq == std::string_view::npos)
        continue;
      const std::string key = lower(trim(t.substr(1, eq - 1)));
      if (key == "station name")
        station_name = std::string(trim(t.substr(eq + 1)));
      else if (key == "station number")
        station_number = std::string(trim(t.substr(eq + 1)));
      continue;
    }
    if (eq != std::string_view::npos) {
      // "latitude = -37.6486  (DECIMAL DEGREES)"
      const std::string key = lower(trim(t.substr(0, eq)));
      const std::vector<std::string_view> value = split_fields(t.substr(eq + 1), 0);
      const std::string_view first = value.empty() ? "" : value[0];
      if (key == "latitude" && head_coordinate(first, at, "latitude", src.lat, error))
        return 1;
      if (key == "longitude" && head_coordinate(first, at, "longitude", src.lon, error))
        return 1;
      continue;
    }
    const std::vector<std::string_view> words = split_fields(t, 0);
    if (lower(words[0]) == "year")
      break;
    error = at +
            "expected a \"name = value\" line, a \"!\" comment or the row of column names "
            "(year day radn maxt mint rain vp ...)";
    return 1;
  }
  if (names == lines.size()) {
    error = name +
            ": no row of column names starting with year (year day radn maxt mint rain vp): "
            "not a SILO .met file";
    return 1;
  }
  if (!station_name.empty())
    src.site = station_name + (station_number.empty() ? "" : ", SILO station " + station_number);

  // The row of units, one in parentheses under each column name.
  const std::vector<std::string_view> columns = split_fields(lines[names].text, 0);
  size_t units = names + 1;
  while (units < lines.size() &&
         (trim(lines[units].text).empty() || trim(lines[units].text).front() == '!'))
    units++;
  std::vector<std::string_view> unit_words;
  if (units < lines.size())
    unit_words = split_fields(lines[units].text, 0);
  bool parenthesised = unit_words.size() == columns.size();
  for (std::string_view u : unit_words)
    parenthesised = parenthesised && u.size() >= 2 && u.front() == '(' && u.back() == ')';
  if (!parenthesised) {
    error = where(name, units < lines.size() ? lines[units].number : lines[names].number) +
            "expected the row of units, one in parentheses under each of the " +
            std::to_string(columns.size()) + " column names";
    return 1;
  }

  const std::string at = where(name, lines[units].number);
  table_layout layout;
  layout.cal = calendar::gregorian;
  for (size_t i = 0; i < columns.size(); i++) {
    const std::string key = lower(columns[i]);
    table_layout::column c{"-", "", key};
    for (const known_column& k : kSiloColumns) {
      if (key == k.file_name) {
        c.name = k.name;
        if (c.name != "year" && c.name != "yday")
          c.unit = std::string(unit_words[i].substr(1, unit_words[i].size() - 2));
      }
    }
    layout.columns.push_back(c);
  }
  return read_download_rows(name, lines, units + 1, 0, '!', layout, kSiloColumns, "SILO",
                            where(name, lines[names].number), at, years, src, error);
}

}  // namespace pindor_met

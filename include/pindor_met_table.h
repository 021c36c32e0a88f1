// The columns of a met file's day line: one row per column, in the order of
// the line (row k is the column at position k + 1). Each has its name, the
// kind of number it holds, the field of a day line and of the met days it
// fills, its unit, the quantity its messages name, what the reader refuses,
// what the input check warns of, and a plausible range of daily weather.
// The met reader and its messages, the input check, the run API's met days
// (C API, Python, R), pindor-met's met files and docs/inputs.md all read this
// table.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "pindor_records.h"

// The nine numbers of a met day line, in their order on the line.
struct met_day_values {
  int year = 0;          // year field
  int yday = 0;          // yearday field, 1 to 365
  double tmax = 0.0;     // deg C
  double tmin = 0.0;     // deg C
  double tday = 0.0;     // deg C
  double prcp = 0.0;     // cm
  double vpd = 0.0;      // Pa
  double swavgfd = 0.0;  // W m-2
  double dayl = 0.0;     // s
};

// The values of a column from min to max; an infinite end is no bound.
struct met_range {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();

  constexpr bool has_min() const { return min != -std::numeric_limits<double>::infinity(); }
  constexpr bool has_max() const { return max != std::numeric_limits<double>::infinity(); }
  constexpr bool bounded() const { return has_min() || has_max(); }
  constexpr bool holds(double v) const { return v >= min && v <= max; }
};

struct met_column {
  const char* name = "";  // as a met file's COLUMNS line and the run API name it
  // The field the column fills: a whole number (year, yday) or a real.
  int met_day_values::*whole = nullptr;
  std::vector<int> met_days::*whole_days = nullptr;
  double met_day_values::*real = nullptr;
  std::vector<double> met_days::*real_days = nullptr;
  const char* unit = "";       // the model's unit ("year", "day of year" for the day's place)
  const char* file_unit = "";  // as pindor-met's UNITS line writes it
  const char* format = "";     // printf format of the value on a day line pindor-met writes
  const char* quantity = "";   // what messages call it
  bool used = true;            // the model uses it (year, yday and tday are read and left)
  // The reader's message when the field cannot be read (null: the reader's
  // message for the line, kMetLineReadError).
  const char* read_error = nullptr;
  bool refused_negative = false;  // the reader refuses a negative value (it has no meaning)
  // The physical limits the input check warns outside of, and what its
  // warning says of a value beyond them (after "the QUANTITY VALUE UNIT").
  met_range warned = {};
  const char* warning = nullptr;
  // A plausible range of daily weather at a station (for the reference and
  // the hosts; nothing warns of it).
  met_range plausible = {};

  constexpr bool is_whole() const { return whole != nullptr; }
};

// The reader's message for a day line that cannot be read at a field with no
// message of its own, or that goes on after its last number.
inline constexpr const char* kMetLineReadError = "Error reading met file, metarr_init()\n";

namespace met_table_detail {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// The warned limits are physical: no daylight lasts longer than a day, no
// daylight-mean air is drier than 10 kPa (the saturation vapour pressure of
// air at about 46 deg C), and no shortwave flux is negative. The plausible
// ranges are those of daily station weather: air temperatures -60 to 60
// deg C (tmin <= tday <= tmax), precipitation 0 to 50 cm d-1, daylight-mean
// VPD 0 to 8000 Pa, daylight-mean shortwave 0 to 1200 W m-2, daylength 0 to
// 86400 s.
inline constexpr std::array<met_column, 9> kMetColumns = {{
    {.name = "year",
     .whole = &met_day_values::year,
     .whole_days = &met_days::year,
     .unit = "year",
     .file_unit = "-",
     .format = "%4d",
     .quantity = "year",
     .used = false,
     .read_error = "Error reading year field: metarr_init()\n"},
    {.name = "yday",
     .whole = &met_day_values::yday,
     .whole_days = &met_days::yday,
     .unit = "day of year",
     .file_unit = "-",
     .format = "%3d",
     .quantity = "yearday",
     .used = false},
    {.name = "tmax",
     .real = &met_day_values::tmax,
     .real_days = &met_days::tmax,
     .unit = "deg C",
     .file_unit = "degC",
     .format = "%7.2f",
     .quantity = "daily maximum air temperature",
     .plausible = {-60.0, 60.0}},
    {.name = "tmin",
     .real = &met_day_values::tmin,
     .real_days = &met_days::tmin,
     .unit = "deg C",
     .file_unit = "degC",
     .format = "%7.2f",
     .quantity = "daily minimum air temperature",
     .plausible = {-60.0, 60.0}},
    {.name = "tday",
     .real = &met_day_values::tday,
     .real_days = &met_days::tday,
     .unit = "deg C",
     .file_unit = "degC",
     .format = "%7.2f",
     .quantity = "daylight mean air temperature",
     .used = false,
     .plausible = {-60.0, 60.0}},
    {.name = "prcp",
     .real = &met_day_values::prcp,
     .real_days = &met_days::prcp,
     .unit = "cm",
     .file_unit = "cm",
     .format = "%6.2f",
     .quantity = "precipitation",
     .refused_negative = true,
     .plausible = {0.0, 50.0}},
    {.name = "vpd",
     .real = &met_day_values::vpd,
     .real_days = &met_days::vpd,
     .unit = "Pa",
     .file_unit = "Pa",
     .format = "%8.1f",
     .quantity = "vapour pressure deficit",
     .refused_negative = true,
     .warned = {-met_table_detail::kInf, 10000.0},
     .warning = "is above 10000 Pa, drier than any daylight air (Pa, not hPa or kPa?)",
     .plausible = {0.0, 8000.0}},
    {.name = "swavgfd",
     .real = &met_day_values::swavgfd,
     .real_days = &met_days::swavgfd,
     .unit = "W m-2",
     .file_unit = "W/m2",
     .format = "%7.1f",
     .quantity = "shortwave flux density",
     .warned = {0.0, met_table_detail::kInf},
     .warning = "is negative",
     .plausible = {0.0, 1200.0}},
    {.name = "dayl",
     .real = &met_day_values::dayl,
     .real_days = &met_days::dayl,
     .unit = "s",
     .file_unit = "s",
     .format = "%8.1f",
     .quantity = "daylength",
     .read_error = "Error reading met file, metv_init()\n",
     .warned = {-met_table_detail::kInf, 86400.0},
     .warning = "is longer than a day (86400 s)",
     .plausible = {0.0, 86400.0}},
}};

// The position of a column in kMetColumns by name, or kMetColumns.size().
constexpr std::size_t met_column_index(std::string_view name) {
  std::size_t k = 0;
  while (k < kMetColumns.size() && std::string_view(kMetColumns[k].name) != name) ++k;
  return k;
}

// Each row fills one field of its kind; the whole numbers (the day's place on
// the calendar) come first, and what the model uses, refuses or warns of is
// a real.
static_assert([] {
  bool whole = true;
  for (const met_column& c : kMetColumns) {
    if ((c.whole == nullptr) != (c.whole_days == nullptr) ||
        (c.real == nullptr) != (c.real_days == nullptr) ||
        (c.whole == nullptr) == (c.real == nullptr))
      return false;
    if ((c.is_whole() && !whole) ||
        (c.is_whole() && (c.used || c.refused_negative || c.warned.bounded())))
      return false;
    if (c.warned.bounded() != (c.warning != nullptr))
      return false;
    whole = c.is_whole();
  }
  return true;
}());

// No two rows fill one field, and every field of met_days is a row's.
static_assert([] {
  for (std::size_t i = 0; i < kMetColumns.size(); ++i)
    for (std::size_t j = i + 1; j < kMetColumns.size(); ++j)
      if (std::string_view(kMetColumns[i].name) == kMetColumns[j].name ||
          (kMetColumns[i].is_whole() ? kMetColumns[i].whole == kMetColumns[j].whole
                                     : kMetColumns[i].real == kMetColumns[j].real))
        return false;
  return true;
}());
inline constexpr std::size_t kMetWholeColumns = [] {
  std::size_t n = 0;
  for (const met_column& c : kMetColumns) n += c.is_whole() ? 1 : 0;
  return n;
}();
static_assert(sizeof(met_days) == kMetColumns.size() * sizeof(std::vector<double>) &&
                  sizeof(met_day_values) ==
                      kMetWholeColumns * sizeof(int) +
                          (kMetColumns.size() - kMetWholeColumns) * sizeof(double),
              "a field of met_days or met_day_values that no row of kMetColumns fills");

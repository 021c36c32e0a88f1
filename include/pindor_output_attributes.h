// How an output variable describes itself in a self-describing file (a
// NetCDF export, an xarray Dataset): its name, UDUNITS units, CF standard
// name, long name and cell methods, drawn from the output table. Every
// writer of such files takes the attributes from here, so that they agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pindor_output_table.h"

// The four binary outputs of a run, by what a record stands for.
enum class output_file_kind {
  daily,            // one record per day
  monthly_average,  // the mean of the daily values of each month
  annual_average,   // the mean of the daily values of each year
  annual,           // the values at the end of each year's last day
};

// The attributes of one variable; an empty text means no such attribute.
struct output_attributes {
  std::string name;           // variable name (output_var_label)
  std::string units;          // UDUNITS units (output_cf_units)
  std::string standard_name;  // CF standard name
  std::string long_name;      // the meaning, naming carbon or nitrogen where the units do
  std::string cell_methods;   // how a value stands for its time cell
  std::string comment;        // what a reader could easily get wrong
};

namespace output_attributes_detail {

// The words a long name adds when the table units count the mass of an
// element ("kgC m-2": carbon) that the meaning does not name; null when it
// needs none.
constexpr const char* element_words(const output_var& v) {
  const std::string_view units = v.units, meaning = v.meaning;
  constexpr struct {
    const char* mass;
    const char* per_mass;
    const char* element;
    const char* words;      // for a mass of the element
    const char* per_words;  // for a quantity per mass of the element
  } elements[] = {{"kgC", "kgC-1", "carbon", ", as carbon mass", ", per carbon mass"},
                  {"kgN", "kgN-1", "nitrogen", ", as nitrogen mass", ", per nitrogen mass"}};
  for (const auto& e : elements) {
    if (units.find(e.mass) == std::string_view::npos ||
        meaning.find(e.element) != std::string_view::npos)
      continue;
    return units.find(e.per_mass) != std::string_view::npos ? e.per_words : e.words;
  }
  return nullptr;
}

// The daily extremes and means of the met record, and what they become when
// the days are averaged over a month or a year.
struct daily_statistic {
  int code;
  const char* daily;
  const char* averaged;
};
inline constexpr daily_statistic kDailyStatistics[] = {
    {1, "time: maximum", "time: maximum within days time: mean over days"},
    {2, "time: minimum", "time: minimum within days time: mean over days"},
    {3, "time: mean", "time: mean"},
};

// True for the amounts moved on a day (units per day).
constexpr bool is_daily_flux(const output_var& v) {
  return std::string_view(v.units).ends_with(" d-1");
}

// True for the amounts summed since the start of the run (kg m-2, ...).
constexpr bool is_run_total(const output_var& v) {
  return std::string_view(v.meaning).ends_with("total since the start of the run");
}

inline std::string cell_methods(const output_var& v, output_file_kind kind) {
  const daily_statistic* statistic = nullptr;
  for (const daily_statistic& d : kDailyStatistics)
    if (d.code == v.code)
      statistic = &d;
  switch (kind) {
    case output_file_kind::daily:
    case output_file_kind::annual:  // the values of the year's last day
      if (statistic != nullptr)
        return statistic->daily;
      // The amount of the day as a rate per day is its mean rate over the day.
      if (is_daily_flux(v))
        return "time: mean";
      if (is_run_total(v))
        return "time: sum (comment: since the start of the run)";
      // A pool or state at the end of the day.
      return "time: point";
    case output_file_kind::monthly_average:
    case output_file_kind::annual_average:
      return statistic != nullptr ? statistic->averaged : "time: mean";
  }
  return "";
}

}  // namespace output_attributes_detail

// The attributes of the variable of an output code in a file of the given
// kind; nullopt when the code names no variable.
inline std::optional<output_attributes> output_var_attributes(int code, output_file_kind kind) {
  namespace detail = output_attributes_detail;
  const output_var* v = find_output_var(code);
  if (v == nullptr)
    return std::nullopt;
  output_attributes a;
  a.name = output_var_label(*v);
  a.units = output_cf_units(v->units);
  a.standard_name = v->standard_name;
  // The CF units of a carbon or nitrogen mass no longer say which element it
  // is: the long name does.
  a.long_name = v->meaning;
  if (const char* words = detail::element_words(*v))
    a.long_name += words;
  a.cell_methods = detail::cell_methods(*v, kind);
  if (kind == output_file_kind::annual && detail::is_daily_flux(*v))
    a.comment = "the amount of the year's last day, not a sum over the year";
  return a;
}

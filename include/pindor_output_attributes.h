// How an output variable describes itself in a self-describing file (a
// NetCDF export, an xarray Dataset): its name, UDUNITS units, CF standard
// name, long name and cell methods, drawn from the output table. Every
// writer of such files takes the attributes from here, so that they agree.
#pragma once

#include <array>
#include <cstddef>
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
  const std::string_view meaning = v.meaning;
  return meaning.ends_with("total since the start of the run") ||
         meaning.ends_with("summed since the start of the run");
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

// The variables of the model-intercomparison convention of PEcAn's
// standard_vars table (after the MsTMIP and ALMA conventions; names and units
// checked against https://pecanproject.github.io/base/utils/docs/reference/
// standard_vars.html): each a sum of daily output codes, each with its sign,
// times a factor, in double precision, written as float.
struct convention_term {
  int code;     // a daily output code
  double sign;  // +1 or -1
};

struct convention_variable {
  const char* name;           // the convention's variable name
  const char* units;          // its units
  const char* long_name;      // the convention's long name
  const char* standard_name;  // the CF standard name, "" for none
  std::array<convention_term, 4> terms;
  std::size_t term_count;
  double factor;           // applied to the sum: 1 / 86400 s for a flux per day
  const char* derivation;  // how the model's outputs give it, for docs/outputs.md
};

inline constexpr double kSecondsPerDay = 86400.0;  // s d-1
// The latent heat of vaporisation at 20 deg C (FAO-56), for the latent heat
// flux of the day's evaporation and transpiration.
inline constexpr double kLatentHeatVaporisation = 2.45e6;  // J kg-1

inline constexpr convention_variable kPecanVariables[] = {
    {"GPP",
     "kg m-2 s-1",
     "Gross Primary Productivity",
     "gross_primary_productivity_of_biomass_expressed_as_carbon",
     {{{623, 1}}},
     1,
     1.0 / kSecondsPerDay,
     "`daily_gpp` (623) / 86400 s"},
    {"NPP",
     "kg m-2 s-1",
     "Net Primary Productivity",
     "net_primary_productivity_of_biomass_expressed_as_carbon",
     {{{620, 1}}},
     1,
     1.0 / kSecondsPerDay,
     "`daily_npp` (620) / 86400 s: GPP less AutoResp"},
    {"AutoResp",
     "kg m-2 s-1",
     "Autotrophic Respiration",
     "plant_respiration_carbon_flux",
     {{{624, 1}, {625, 1}}},
     2,
     1.0 / kSecondsPerDay,
     "(`daily_mr` (624) + `daily_gr` (625)) / 86400 s: maintenance and growth respiration"},
    {"HeteroResp",
     "kg m-2 s-1",
     "Heterotrophic Respiration",
     "heterotrophic_respiration_carbon_flux",
     {{{626, 1}}},
     1,
     1.0 / kSecondsPerDay,
     "`daily_hr` (626) / 86400 s"},
    {"TotalResp",
     "kg m-2 s-1",
     "Total Respiration",
     "",
     {{{624, 1}, {625, 1}, {626, 1}}},
     3,
     1.0 / kSecondsPerDay,
     "(`daily_mr` (624) + `daily_gr` (625) + `daily_hr` (626)) / 86400 s: AutoResp + "
     "HeteroResp"},
    {"NEE",
     "kg m-2 s-1",
     "Net Ecosystem Exchange",
     "",
     {{{621, -1}}},
     1,
     1.0 / kSecondsPerDay,
     "-`daily_nep` (621) / 86400 s: HeteroResp + AutoResp - GPP, positive into the "
     "atmosphere (fire losses are not in it)"},
    {"LAI",
     "m2 m-2",
     "Leaf Area Index",
     "leaf_area_index",
     {{{509, 1}}},
     1,
     1.0,
     "`proj_lai` (509), the projected leaf area index at the end of the day"},
    {"TotLivBiom",
     "kg m-2",
     "Total living biomass",
     "",
     {{{636, 1}}},
     1,
     1.0,
     "`vegc` (636): the plant pools with the photosynthate pool, as carbon mass"},
    {"TotSoilCarb",
     "kg m-2",
     "Total Soil Carbon",
     "",
     {{{637, 1}, {638, 1}}},
     2,
     1.0,
     "`litrc` (637) + `soilc` (638): litter (coarse woody debris included) and soil "
     "organic matter, as carbon mass"},
    {"TVeg",
     "kg m-2 s-1",
     "Transpiration",
     "transpiration_flux",
     {{{43, 1}}},
     1,
     1.0 / kSecondsPerDay,
     "`soilw_trans` (43) / 86400 s"},
    {"Evap",
     "kg m-2 s-1",
     "Total Evaporation",
     "",
     {{{38, 1}, {40, 1}, {42, 1}, {43, 1}}},
     4,
     1.0 / kSecondsPerDay,
     "(`canopyw_evap` (38) + `snoww_subl` (40) + `soilw_evap` (42) + `soilw_trans` (43)) / "
     "86400 s: every evaporation source, transpiration included"},
    {"Qle",
     "W m-2",
     "Latent heat",
     "surface_upward_latent_heat_flux",
     {{{38, 1}, {40, 1}, {42, 1}, {43, 1}}},
     4,
     kLatentHeatVaporisation / kSecondsPerDay,
     "Evap x 2.45e6 J kg-1, the latent heat of vaporisation at 20 deg C (FAO-56; the "
     "sublimation is counted at it too), positive into the atmosphere"},
};

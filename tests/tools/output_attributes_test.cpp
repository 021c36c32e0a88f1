#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "pindor_output_attributes.h"
#include "tools/udunits_support.h"

using pindor_test::Udunits;

namespace {

// The standard names that the output table may use, each with its canonical
// units in the CF standard-name table. A name goes here only after it has been
// checked against that table.
const std::map<std::string, std::string> kCheckedStandardNames = {
    {"air_temperature", "K"},
    {"canopy_water_amount", "kg m-2"},
    {"gross_primary_productivity_of_biomass_expressed_as_carbon", "kg m-2 s-1"},
    {"heterotrophic_respiration_carbon_flux", "kg m-2 s-1"},
    {"leaf_area_index", "1"},
    {"leaf_mass_content_of_carbon", "kg m-2"},
    {"litter_mass_content_of_carbon", "kg m-2"},
    {"mass_content_of_water_in_soil", "kg m-2"},
    {"mole_fraction_of_carbon_dioxide_in_air", "1"},
    {"net_primary_productivity_of_biomass_expressed_as_carbon", "kg m-2 s-1"},
    {"precipitation_flux", "kg m-2 s-1"},
    {"runoff_flux", "kg m-2 s-1"},
    {"snowfall_flux", "kg m-2 s-1"},
    {"soil_mass_content_of_carbon", "kg m-2"},
    {"soil_temperature", "K"},
    {"surface_air_pressure", "Pa"},
    {"surface_net_downward_mass_flux_of_carbon_dioxide_expressed_as_carbon_due_to_all_land_"
     "processes",
     "kg m-2 s-1"},
    {"surface_snow_amount", "kg m-2"},
    {"surface_snow_melt_flux", "kg m-2 s-1"},
    {"transpiration_flux", "kg m-2 s-1"},
    {"vegetation_carbon_content", "kg m-2"},
    {"volume_fraction_of_condensed_water_in_soil", "1"},
    {"water_evaporation_flux_from_canopy", "kg m-2 s-1"},
    {"water_evaporation_flux_from_soil", "kg m-2 s-1"},
};

bool names_carbon_mass(const std::string& standard_name) {
  for (const char* words : {"expressed_as_carbon", "carbon_content", "carbon_flux"})
    if (standard_name.find(words) != std::string::npos)
      return true;
  return standard_name.ends_with("_of_carbon");
}

constexpr output_file_kind kKinds[] = {output_file_kind::daily, output_file_kind::monthly_average,
                                       output_file_kind::annual_average, output_file_kind::annual};

}  // namespace

// Every variable's units parse with UDUNITS-2, in every kind of file, and a
// variable with a standard name has units that convert to its canonical ones.
TEST(OutputAttributes, UnitsParseWithUdunitsAndFitTheStandardName) {
  const Udunits udunits;
  ASSERT_TRUE(udunits.loaded()) << "the UDUNITS-2 database could not be read";
  std::set<std::string> used;
  for (const output_var& v : output_vars) {
    for (const output_file_kind kind : kKinds) {
      const output_attributes a = *output_var_attributes(v.code, kind);
      EXPECT_TRUE(udunits.parse(a.units)) << v.code << " " << a.name << ": \"" << a.units << "\"";
      if (a.standard_name.empty())
        continue;
      used.insert(a.standard_name);
      const auto checked = kCheckedStandardNames.find(a.standard_name);
      ASSERT_NE(checked, kCheckedStandardNames.end())
          << v.code << " " << a.name << ": " << a.standard_name << " has not been checked";
      EXPECT_TRUE(udunits.convertible(a.units, checked->second))
          << v.code << " " << a.name << ": " << a.units << " to " << checked->second;
      // A name of a mass of carbon only on a mass of carbon.
      EXPECT_EQ(names_carbon_mass(a.standard_name),
                std::string_view(v.units).find("kgC") != std::string_view::npos)
          << v.code << " " << a.name << ": " << a.standard_name << " for " << v.units;
    }
  }
  EXPECT_EQ(used.size(), kCheckedStandardNames.size());
  // A degree Celsius is a temperature, as the CF units of the table write it.
  EXPECT_TRUE(udunits.convertible(output_cf_units("deg C"), "K"));
  EXPECT_FALSE(udunits.parse("deg C"));
}

TEST(OutputAttributes, LongNamesKeepTheElementThatTheUnitsDrop) {
  for (const output_var& v : output_vars) {
    const std::string units = v.units;
    const std::string long_name = output_var_attributes(v.code, output_file_kind::daily)->long_name;
    EXPECT_TRUE(long_name.starts_with(v.meaning)) << v.code;
    if (units.find("kgC") != std::string::npos) {
      EXPECT_NE(long_name.find("carbon"), std::string::npos) << v.code << " " << long_name;
    }
    if (units.find("kgN") != std::string::npos) {
      EXPECT_NE(long_name.find("nitrogen"), std::string::npos) << v.code << " " << long_name;
    }
  }
  struct Case {
    int code;
    const char* long_name;
  } cases[] = {
      {623, "gross primary production of the day, as carbon mass"},
      {50, "leaf carbon (displayed pool)"},
      {504, "year-to-date maximum of leafc, as carbon mass"},
      {513, "projected specific leaf area of sunlit leaves, per carbon mass"},
      {307, "soil mineral nitrogen"},
      {1, "daily maximum air temperature"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(output_var_attributes(c.code, output_file_kind::daily)->long_name, c.long_name);
}

// A daily file holds each day's fluxes (mean rates over the day) and
// extremes, the pools at the end of the day (points) and the totals since the
// start of the run (sums); the averaged files the means of the days; the
// annual file the values of the year's last day, as the daily file does.
TEST(OutputAttributes, CellMethodsFollowTheKindOfFile) {
  struct Case {
    int code;
    output_file_kind kind;
    const char* cell_methods;
    const char* comment;
  } cases[] = {
      {1, output_file_kind::daily, "time: maximum", ""},
      {2, output_file_kind::daily, "time: minimum", ""},
      {3, output_file_kind::daily, "time: mean", ""},
      {623, output_file_kind::daily, "time: mean", ""},
      {20, output_file_kind::daily, "time: point", ""},
      {509, output_file_kind::daily, "time: point", ""},
      {620, output_file_kind::daily, "time: mean", ""},
      {23, output_file_kind::daily, "time: sum (comment: since the start of the run)", ""},
      {1, output_file_kind::monthly_average, "time: maximum within days time: mean over days", ""},
      {2, output_file_kind::annual_average, "time: minimum within days time: mean over days", ""},
      {623, output_file_kind::monthly_average, "time: mean", ""},
      {20, output_file_kind::annual_average, "time: mean", ""},
      {636, output_file_kind::annual, "time: point", ""},
      {623, output_file_kind::annual, "time: mean",
       "the amount of the year's last day, not a sum over the year"},
  };
  for (const Case& c : cases) {
    const output_attributes a = *output_var_attributes(c.code, c.kind);
    EXPECT_EQ(a.cell_methods, c.cell_methods) << c.code << " " << static_cast<int>(c.kind);
    EXPECT_EQ(a.comment, c.comment) << c.code << " " << static_cast<int>(c.kind);
  }
  EXPECT_FALSE(output_var_attributes(29, output_file_kind::daily).has_value());
  EXPECT_EQ(output_var_attributes(560, output_file_kind::daily)->name, "psn_sun_pa");
}

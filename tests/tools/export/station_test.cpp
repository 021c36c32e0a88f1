#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "run_outputs.h"

using pindor_export::met_site;
using pindor_export::parse_site_line;

TEST(Station, TheFirstLineOfAMetFileNamesAndPlacesTheSite) {
  const std::string oak_ridge =
      "Oak Ridge, Tennessee, USA (lat 36.0133 lon -84.2625), years 2000-2010, 365-day years; "
      "data: Daymet 1-km daily grid, single-pixel extract";
  struct Case {
    std::string line;
    const char* name;  // nullptr: the line names no site
    double lat;        // NAN: none
    double lon;
  } cases[] = {
      {"SITE: " + oak_ridge, "Oak Ridge, Tennessee, USA", 36.0133, -84.2625},
      {"SITE:  Hamilton Airport (lat -37.6486 lon 142.0636)", "Hamilton Airport", -37.6486,
       142.0636},
      {"SITE: Davos, years 1997-2024", "Davos", NAN, NAN},
      {"SITE: Davos", "Davos", NAN, NAN},
      {"SITE: Davos (lat 46.8 lon east), years 1997", "Davos", 46.8, NAN},
      {"SITE: Davos (lat 46.8), years 1997; data: lon 9.8", "Davos", 46.8, NAN},
      {"SITE: Nowhere (lat 91 lon 400)", "Nowhere", NAN, NAN},
      {"SITE: Wrapped (lat 10 lon 359.5)", "Wrapped", 10, 359.5},
      {"SITE: (lat 10 lon 20)", "", 10, 20},
      {"SITE:", nullptr, NAN, NAN},
      {"site: Davos", nullptr, NAN, NAN},
      {"2000   1   17.00    2.50   11.29   0.00    618.0   310.4  34560.0", nullptr, NAN, NAN},
      {"", nullptr, NAN, NAN},
  };
  for (const Case& c : cases) {
    const std::optional<met_site> site = parse_site_line(c.line);
    ASSERT_EQ(site.has_value(), c.name != nullptr) << c.line;
    if (!site)
      continue;
    EXPECT_EQ(site->name, c.name) << c.line;
    EXPECT_EQ(site->description, c.line.substr(c.line.find_first_not_of(" ", 5))) << c.line;
    EXPECT_EQ(site->lat.has_value(), !std::isnan(c.lat)) << c.line;
    EXPECT_EQ(site->lat.value_or(NAN) == c.lat, !std::isnan(c.lat)) << c.line;
    EXPECT_EQ(site->lon.has_value(), !std::isnan(c.lon)) << c.line;
    EXPECT_EQ(site->lon.value_or(NAN) == c.lon, !std::isnan(c.lon)) << c.line;
  }
}

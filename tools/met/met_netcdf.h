// Daily weather from CF-convention NetCDF files, on a latitude-longitude
// grid or as station time series, read for a list of sites.
//
// The quantities are told by their standard_name (and, for the two air
// temperatures, by cell_methods "time: maximum" and "time: minimum"); their
// units are converted with UDUNITS-2:
//   tmax, tmin  air_temperature                          any temperature
//   prcp        precipitation_amount                     kg m-2 (taken as mm of water)
//               precipitation_flux                       kg m-2 s-1, or any mass flux
//               lwe_thickness_of_precipitation_amount    any length
//               lwe_precipitation_rate                   any speed
//   shortwave   surface_downwelling_shortwave_flux_in_air    24-hour mean, any flux
//               integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air
//                                                        daily amount, any J m-2
//   humidity    water_vapor_partial_pressure_in_air      any pressure; or else
//               dew_point_temperature                    ea = es(tdew); or else
//               specific_humidity with surface_air_pressure (or air_pressure)
//                                                        ea = q p / (0.622 + 0.378 q)
//   elevation   surface_altitude                         optional, any length
// The daylength comes from the site's latitude and the day of the year. The
// days come from the time coordinate ("<unit> since <date>", calendar
// standard, gregorian, proleptic_gregorian, noleap or 365_day); several
// files (one a year or one a variable) are read as one record.
//
// A site lies in the grid cell whose centre is nearest in latitude and in
// longitude, and outside the grid beyond half a spacing from its outer
// centres; of stations, the nearest by great-circle distance is taken, up to
// a greatest distance.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "met_convert.h"

namespace pindor_met {

// A site to find in the files.
struct weather_site {
  std::string id;    // its name, and the met file's
  double lat = 0.0;  // degrees north
  double lon = 0.0;  // degrees east
};

// Where a site's weather was found.
struct weather_cell {
  double lat = 0.0;            // degrees north: the cell's centre or the station
  double lon = 0.0;            // degrees east
  std::optional<double> elev;  // m, where the files give surface_altitude
  double distance = 0.0;       // km from the site
  std::string station;         // the station's name where the files name them
};

class netcdf_weather;

// The files opened and described once, their sites then read one by one.
class weather_files {
 public:
  weather_files();
  ~weather_files();
  weather_files(const weather_files&) = delete;
  weather_files& operator=(const weather_files&) = delete;

  // Opens the files, finds their quantities and reads their time axes;
  // 1 with the reason when a file cannot be read or a quantity is missing
  // or given twice for a day. max_station_km: the greatest distance of a
  // station from its site.
  int open(const std::vector<std::string>& files, double max_station_km, std::string& error);

  // Reads a site's days of the years asked for into src (days with their
  // values, calendar and shortwave kind set; lat and lon the site's) and
  // where they were found; 1 with the site's id and what is missing: a site
  // outside the grid, a day without a value.
  int read_site(const weather_site& site, const year_range& years, met_source& src,
                weather_cell& cell, std::string& error);

 private:
  std::unique_ptr<netcdf_weather> impl_;
};

// Reads a table of sites: a header with the columns id, lat and lon (others
// are passed over), then one row a site. Refused with the line: an id that
// cannot name a file or is given twice, a latitude or longitude that is not
// one.
int read_sites(const std::string& name, std::string_view text, std::vector<weather_site>& sites,
               std::string& error);

// The "netcdf" source of pindor-met: argument list as main receives it
// (argv[1] is "netcdf"); returns the exit status.
int netcdf_main(int argc, char** argv);

}  // namespace pindor_met

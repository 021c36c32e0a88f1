// Where the site of a run is: the latitude and elevation the run used, and
// the name and longitude that the first line of its met file gives.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_outputs.h"

namespace pindor_export {

namespace {

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The number that follows word in text, when a number does.
std::optional<double> number_after(const std::string& text, const char* word) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos)
    return std::nullopt;
  const char* start = text.c_str() + at + std::string(word).size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Latitudes differ by more than this between the met file and the
// initialization file when they are not one place.
constexpr double kSameLatitude = 0.01;

}  // namespace

std::optional<met_site> parse_site_line(const std::string& line) {
  const std::string keyword = "SITE:";
  if (!line.starts_with(keyword))
    return std::nullopt;
  met_site site;
  site.description = trimmed(line.substr(keyword.size()));
  // The name ends where the coordinates or the years start.
  const std::size_t place = site.description.find("(lat ");
  site.name =
      trimmed(site.description.substr(0, std::min(place, site.description.find(", years "))));
  if (place != std::string::npos) {
    // "(lat LAT lon LON)"
    const std::size_t close = site.description.find(')', place);
    const std::string coordinates = site.description.substr(
        place, close == std::string::npos ? std::string::npos : close - place);
    site.lat = number_after(coordinates, "(lat ");
    site.lon = number_after(coordinates, " lon ");
    if (site.lat && std::fabs(*site.lat) > 90.0)
      site.lat.reset();
    if (site.lon && (*site.lon < -180.0 || *site.lon > 360.0))
      site.lon.reset();
  }
  if (site.name.empty() && !site.lat && !site.lon)
    return std::nullopt;
  return site;
}

station locate_station(const run_setup& run, std::optional<double> lon) {
  station st;
  st.lat = run.sitec.lat;
  st.elev = run.sitec.elev;
  st.lon = lon;
  if (const std::optional<met_site> site = parse_site_line(run.met_first_line)) {
    st.name = site->name;
    st.description = site->description;
    if (!st.lon && site->lon) {
      if (site->lat && std::fabs(*site->lat - st.lat) > kSameLatitude)
        std::fprintf(stderr,
                     "Warning: the first line of %s places the site at latitude %g, the "
                     "initialization file at %g: its longitude is not used\n",
                     run.met_name.c_str(), *site->lat, st.lat);
      else
        st.lon = site->lon;
    }
  }
  if (!st.lon)
    std::fprintf(stderr,
                 "Warning: the longitude of the site is unknown, so the NetCDF files have no lon "
                 "coordinate and tools that need one (CDO) cannot place them: give it with --lon "
                 "DEGREES_EAST, or in the met file's first line as \"SITE: NAME (lat LAT lon "
                 "LON), ...\"\n");
  return st;
}

}  // namespace pindor_export

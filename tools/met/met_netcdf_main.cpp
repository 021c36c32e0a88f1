// pindor-met netcdf: the weather of one point, or of every site of a table,
// read from CF NetCDF files and written as met files, each whole or not at
// all; for a table also the sites' manifest of pindor-batch.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "met_io.h"
#include "met_netcdf.h"
#include "met_rows.h"
#include "pindor_program.h"

namespace pindor_met {

namespace {

namespace fs = std::filesystem;

const char* const kNetcdfUsage =
    "usage: pindor-met netcdf FILE.nc... --lat DEGREES --lon DEGREES [-o OUT] [options]\n"
    "       pindor-met netcdf FILE.nc... --sites SITES.csv --out DIR [options]\n";

const char* const kNetcdfHelp =
    "pindor-met netcdf: the daily weather of CF-convention NetCDF files, on a\n"
    "latitude-longitude grid or as station time series, as pindor met files.\n"
    "\n"
    "Point: --lat and --lon; the met file goes to -o OUT (default: standard output).\n"
    "Sites: --sites SITES.csv, a table with the columns id, lat and lon (others are\n"
    "passed over); DIR/<id>.mtc for each site, and DIR/sites_manifest.csv (id,\n"
    "met.file, site.lat, site.elev where the files give surface_altitude), a\n"
    "manifest for pindor-batch --chain.\n"
    "\n"
    "The quantities are told by their standard_name, their units converted with\n"
    "UDUNITS-2:\n"
    "  tmax, tmin  air_temperature with cell_methods time: maximum / time: minimum\n"
    "  prcp        precipitation_amount (kg m-2 taken as mm), precipitation_flux,\n"
    "              lwe_thickness_of_precipitation_amount, lwe_precipitation_rate\n"
    "  shortwave   surface_downwelling_shortwave_flux_in_air (24-hour mean) or\n"
    "              integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air\n"
    "              (daily amount); swavgfd = daily amount / dayl\n"
    "  humidity    water_vapor_partial_pressure_in_air, or dew_point_temperature\n"
    "              (ea = es(tdew)), or specific_humidity with surface_air_pressure\n"
    "              (ea = q p / (0.622 + 0.378 q))\n"
    "  elevation   surface_altitude (optional, for the header and site.elev)\n"
    "The daylength is the astronomical one (FAO-56) from the site's latitude. The\n"
    "days come from the time coordinate (calendar standard, gregorian,\n"
    "proleptic_gregorian, noleap or 365_day; 29 February dropped); several files\n"
    "(one a year or one a variable) are one record.\n"
    "\n"
    "A site lies in the grid cell whose centre is nearest in latitude and in\n"
    "longitude; of stations the nearest (great-circle distance) is taken. The\n"
    "cell's centre, its elevation and its distance from the site are written in\n"
    "the met file's SITE line.\n"
    "\n"
    "Options:\n"
    "  --lat DEGREES, --lon DEGREES   the point (degrees north, east)\n"
    "  --site NAME      the point's name for the header (default: point)\n"
    "  -o OUT           the point's met file\n"
    "  --sites FILE     the table of sites\n"
    "  --out DIR        the directory of the sites' met files (made if missing)\n"
    "  --years Y1-Y2    keep only these years (or --years Y)\n"
    "  --data TEXT      what the data are, for the header (default: the files, the\n"
    "                   cell and its distance)\n"
    "  --max-distance KM  the farthest a station may be from its site (default 50)\n"
    "\n"
    "Refused, with the site's id and what is missing, and nothing written for it: a\n"
    "site outside the grid or farther than --max-distance from every station, a day\n"
    "without a value (a gap between files, a fill value), a missing quantity, a\n"
    "partial year, a value out of its limits. Progress goes to standard error.\n"
    "Exit status 0 when every met file is written, 1 otherwise.\n";

struct netcdf_arguments {
  std::vector<std::string> files;
  std::optional<std::string> output, out_dir, sites, site, data, years, lat, lon, max_distance;
  bool help = false;
};

struct netcdf_option {
  const char* name;
  std::optional<std::string> netcdf_arguments::*value;
};

constexpr netcdf_option kNetcdfOptions[] = {
    {"-o", &netcdf_arguments::output},     {"--output", &netcdf_arguments::output},
    {"--out", &netcdf_arguments::out_dir}, {"--sites", &netcdf_arguments::sites},
    {"--site", &netcdf_arguments::site},   {"--data", &netcdf_arguments::data},
    {"--years", &netcdf_arguments::years}, {"--lat", &netcdf_arguments::lat},
    {"--lon", &netcdf_arguments::lon},     {"--max-distance", &netcdf_arguments::max_distance},
};

int parse_netcdf(int argc, char** argv, netcdf_arguments& a, std::string& error) {
  if (screen_arguments(argc, argv, 2, a.help, error) || a.help)
    return error.empty() ? 0 : 1;
  for (int i = 2; i < argc; i++) {
    const std::string arg = argv[i];
    const netcdf_option* opt = nullptr;
    for (const netcdf_option& o : kNetcdfOptions)
      if (arg == o.name)
        opt = &o;
    if (!opt) {
      if (arg.size() > 1 && arg[0] == '-') {
        error = "unknown option " + arg;
        return 1;
      }
      a.files.push_back(arg);
      continue;
    }
    if (i + 1 == argc) {
      error = arg + " needs a value";
      return 1;
    }
    std::optional<std::string>& value = a.*opt->value;
    if (value) {
      error = arg + " is given twice";
      return 1;
    }
    value = argv[++i];
  }
  if (a.files.empty()) {
    error = "no NetCDF file given";
    return 1;
  }
  const bool point = a.lat || a.lon;
  if (point == bool(a.sites)) {
    error = point ? "give either --lat and --lon or --sites, not both"
                  : "give the point with --lat and --lon, or a table of sites with --sites";
    return 1;
  }
  if (point && (!a.lat || !a.lon)) {
    error = "a point needs both --lat and --lon";
    return 1;
  }
  if (point && a.out_dir) {
    error = "--out DIR is the directory of --sites: a point is written with -o OUT";
    return 1;
  }
  if (a.sites && !a.out_dir) {
    error = "--sites needs --out DIR, the directory of the met files";
    return 1;
  }
  if (a.sites && (a.output || a.site)) {
    error = std::string(a.output ? "-o" : "--site") +
            " applies to a point: the sites' files are named by their ids";
    return 1;
  }
  if ((a.output && a.output->empty()) || (a.out_dir && a.out_dir->empty())) {
    error = "-o and --out need a name";
    return 1;
  }
  return 0;
}

int read_degrees(const std::string& given, const char* option, double limit, double& value,
                 std::string& error) {
  if (read_number(given, value) != number_status::ok || value < -limit || value > limit) {
    char range[32];
    std::snprintf(range, sizeof range, "-%g to %g", limit, limit);
    error = std::string(option) + " " + given + ": expected a number of degrees (" + range + ")";
    return 1;
  }
  return 0;
}

// "" when id can name a file: letters, digits, '.', '_' and '-', not
// starting with '.'; otherwise why not.
std::string check_site_id(const std::string& id) {
  bool safe = !id.empty() && id.front() != '.';
  for (char c : id)
    safe = safe && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-');
  return safe ? ""
              : "'" + id +
                    "' cannot name a file: an id holds letters, digits, '.', '_' and '-' and "
                    "does not start with '.'";
}

// A line of progress on standard error: rewritten in place on a terminal,
// otherwise one every few seconds.
class progress_line {
 public:
  explicit progress_line(size_t total)
      : total_(total),
        terminal_(isatty(STDERR_FILENO) != 0),
        start_(std::chrono::steady_clock::now()),
        last_(start_) {}

  void update(size_t done, size_t failed, bool last) {
    const auto now = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(now - last_).count();
    if (!last && since < (terminal_ ? 0.2 : 5.0))
      return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
    const double left = rate > 0.0 ? static_cast<double>(total_ - done) / rate : 0.0;
    std::fprintf(stderr, "%spindor-met: %zu of %zu sites, %zu failed, %.0f sites/s, %.0f s left%s",
                 terminal_ ? "\r" : "", done, total_, failed, rate, left,
                 terminal_ && !last ? "" : "\n");
    std::fflush(stderr);
  }

 private:
  size_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, last_;
};

std::string csv_number(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4f", v);
  return s;
}

int write_sites(weather_files& weather, const netcdf_arguments& a, const year_range& years,
                const convert_options& options, const std::vector<weather_site>& sites) {
  const std::string dir = *a.out_dir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(stderr, "Error: cannot make the directory %s: %s\n", dir.c_str(),
                 ec ? ec.message().c_str() : "not a directory");
    return 1;
  }
  std::vector<std::string> inputs = a.files;
  inputs.push_back(*a.sites);
  std::string manifest = "id,met.file,site.lat,site.elev\n";
  const fs::path absolute = fs::absolute(dir).lexically_normal();
  progress_line progress(sites.size());
  size_t failed = 0;
  for (size_t i = 0; i < sites.size(); i++) {
    const weather_site& s = sites[i];
    met_source src;
    weather_cell cell;
    met_file met;
    std::vector<std::string> warnings;
    std::string error;
    const fs::path file = absolute / (s.id + ".mtc");
    int status = weather.read_site(s, years, src, cell, error);
    if (status == 0)
      status = convert(src, options, met, warnings, error);
    for (const std::string& w : warnings)
      std::fprintf(stderr, "warning: site %s: %s\n", s.id.c_str(), w.c_str());
    if (status == 0)
      status = write_output(file.string(), file.string(), inputs, met.text, error);
    if (status) {
      failed++;
      std::fprintf(stderr, "Error: %s\n", error.c_str());
    } else {
      manifest += s.id + "," + file.string() + "," + csv_number(s.lat) + "," +
                  (cell.elev ? csv_number(*cell.elev) : "") + "\n";
    }
    progress.update(i + 1, failed, i + 1 == sites.size());
  }
  std::string error;
  const std::string manifest_path = (absolute / "sites_manifest.csv").string();
  if (write_output(manifest_path, manifest_path, inputs, manifest, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  std::printf("Wrote %zu met files and %s (%zu sites failed)\n", sites.size() - failed,
              manifest_path.c_str(), failed);
  return failed ? 1 : 0;
}

int run_netcdf(int argc, char** argv, const netcdf_arguments& a) {
  std::string error;
  year_range years;
  if (a.years && read_years(*a.years, years)) {
    std::fprintf(stderr, "Error: --years %s: expected Y1-Y2 (e.g. 2020-2024) or one year\n",
                 a.years->c_str());
    return 1;
  }
  double max_km = 50.0;
  if (a.max_distance &&
      (read_number(*a.max_distance, max_km) != number_status::ok || max_km < 0.0)) {
    std::fprintf(stderr, "Error: --max-distance %s: expected a distance in km\n",
                 a.max_distance->c_str());
    return 1;
  }
  std::vector<weather_site> sites;
  if (a.sites) {
    std::string text;
    if (read_input(*a.sites, text, error) || read_sites(*a.sites, text, sites, error)) {
      std::fprintf(stderr, "Error: %s\n", error.c_str());
      return 1;
    }
  } else {
    weather_site point;
    point.id = a.site.value_or("point");
    if (read_degrees(*a.lat, "--lat", 90.0, point.lat, error) ||
        read_degrees(*a.lon, "--lon", 180.0, point.lon, error)) {
      std::fprintf(stderr, "Error: %s\n", error.c_str());
      return 1;
    }
    sites.push_back(point);
  }
  weather_files weather;
  if (weather.open(a.files, max_km, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  convert_options options;
  options.data = a.data.value_or("");
  options.years = years;
  options.command = command_line(argc, argv);
  if (a.sites)
    return write_sites(weather, a, years, options, sites);

  met_source src;
  weather_cell cell;
  met_file met;
  std::vector<std::string> warnings;
  int status = weather.read_site(sites[0], years, src, cell, error);
  if (status == 0)
    status = convert(src, options, met, warnings, error);
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  if (status) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  if (!a.output) {
    if (std::fwrite(met.text.data(), 1, met.text.size(), stdout) != met.text.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "Error: cannot write the met file to standard output\n");
      return 1;
    }
    return 0;
  }
  if (write_output(*a.output, "-o " + *a.output, a.files, met.text, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  std::printf("Wrote %s: years %d-%d, %d days\n", a.output->c_str(), met.first_year, met.last_year,
              met.days);
  return 0;
}

}  // namespace

int read_sites(const std::string& name, std::string_view text, std::vector<weather_site>& sites,
               std::string& error) {
  sites.clear();
  const std::vector<text_line> lines = split_lines(text);
  size_t header = 0;
  while (header < lines.size() && trim(lines[header].text).empty()) header++;
  if (header == lines.size()) {
    error = name + ": no header line (id,lat,lon)";
    return 1;
  }
  const std::vector<std::string_view> names = split_fields(lines[header].text, ',');
  int id = -1, lat = -1, lon = -1;
  for (size_t c = 0; c < names.size(); c++) {
    const std::string n = lower(names[c]);
    int& column = n == "id" ? id : n == "lat" ? lat : n == "lon" ? lon : id;
    if (n != "id" && n != "lat" && n != "lon")
      continue;
    if (column >= 0) {
      error = where(name, lines[header].number) + "the column " + n + " appears twice";
      return 1;
    }
    column = static_cast<int>(c);
  }
  if (id < 0 || lat < 0 || lon < 0) {
    error = where(name, lines[header].number) + "no column " +
            (id < 0    ? "id"
             : lat < 0 ? "lat"
                       : "lon") +
            " (the columns id, lat and lon are needed)";
    return 1;
  }
  std::vector<int> line_of;
  for (size_t l = header + 1; l < lines.size(); l++) {
    if (trim(lines[l].text).empty())
      continue;
    const std::string at = where(name, lines[l].number);
    const std::vector<std::string_view> fields = split_fields(lines[l].text, ',');
    if (fields.size() != names.size()) {
      error =
          at + std::to_string(fields.size()) + " fields, expected " + std::to_string(names.size());
      return 1;
    }
    weather_site s;
    s.id = std::string(fields[static_cast<size_t>(id)]);
    if (const std::string why = check_site_id(s.id); !why.empty()) {
      error = at + why;
      return 1;
    }
    for (size_t k = 0; k < sites.size(); k++) {
      if (sites[k].id == s.id) {
        error = at + "the id " + s.id + " is also on line " + std::to_string(line_of[k]);
        return 1;
      }
    }
    const std::string_view la = fields[static_cast<size_t>(lat)];
    const std::string_view lo = fields[static_cast<size_t>(lon)];
    if (read_number(la, s.lat) != number_status::ok || s.lat < -90.0 || s.lat > 90.0) {
      error = at + "lat '" + std::string(la) + "' is not a latitude (-90 to 90)";
      return 1;
    }
    if (read_number(lo, s.lon) != number_status::ok || s.lon < -180.0 || s.lon > 180.0) {
      error = at + "lon '" + std::string(lo) + "' is not a longitude (-180 to 180)";
      return 1;
    }
    sites.push_back(s);
    line_of.push_back(lines[l].number);
  }
  if (sites.empty()) {
    error = name + ": no sites, only the header line";
    return 1;
  }
  return 0;
}

int netcdf_main(int argc, char** argv) {
  std::vector<pindor_program::option> known;
  for (const netcdf_option& o : kNetcdfOptions) known.push_back({o.name, true});
  const std::string help = std::string(kNetcdfHelp) + kNetcdfUsage;
  if (const int status =
          pindor_program::standard_options({"pindor-met", help}, argc, argv, known, 2);
      status >= 0)
    return status;
  netcdf_arguments a;
  std::string error;
  if (parse_netcdf(argc, argv, a, error)) {
    std::fprintf(stderr, "Error: %s\n%s", error.c_str(), kNetcdfUsage);
    return 1;
  }
  if (a.help) {
    std::fputs(kNetcdfHelp, stdout);
    std::fputs(kNetcdfUsage, stdout);
    return 0;
  }
  return run_netcdf(argc, argv, a);
}

}  // namespace pindor_met

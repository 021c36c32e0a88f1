// pindor-met netcdf against small CF files written here from the Lisle
// Daymet download: the nearest cell, the accepted forms of every quantity,
// several files as one record, and each refusal with the site's id.
#include <netcdf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "met_support.h"

using met_test::first_difference;
using met_test::lines_of;
using met_test::run_met;
using pindor_test::read_file;
using pindor_test::TempDir;
namespace fs = std::filesystem;

namespace {

// One day of the raw download.
struct raw_day {
  int year, yday;
  double tmax, tmin, prcp, srad, vp;  // degC, degC, mm, W m-2, Pa
};

std::vector<raw_day> lisle_days() {
  std::vector<raw_day> days;
  const std::vector<std::string> lines = lines_of(read_file(met_test::kDaymetLisle));
  for (size_t i = 1; i < lines.size(); i++) {
    raw_day d{};
    double dayl = 0.0, swe = 0.0;
    std::sscanf(lines[i].c_str(), "%d,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &d.year, &d.yday, &dayl,
                &d.prcp, &d.srad, &swe, &d.tmax, &d.tmin, &d.vp);
    days.push_back(d);
  }
  return days;
}

// A variable of a fixture: its value at time step t of cell (or station) c.
struct fixture_var {
  std::string name, standard_name, units, cell_methods;
  std::function<double(size_t t, size_t c)> value;
  std::optional<double> fill = std::nullopt;
};

// A CF file of a 3 x 3 grid (latitude 41.5, 41.75, 42; longitude -88.25,
// -88, -87.75) or of stations at those nine places, a time step a day.
struct fixture {
  bool stations = false;
  std::string time_units = "days since 2018-01-01";
  std::string calendar = "noleap";
  std::vector<double> time;
  std::vector<fixture_var> vars;
  bool elevation = true;  // surface_altitude 200 + 10 c m
};

const std::vector<double> kLat = {41.5, 41.75, 42.0};
const std::vector<double> kLon = {-88.25, -88.0, -87.75};

void check(int status) {
  ASSERT_EQ(status, NC_NOERR) << nc_strerror(status);
}

void put_text(int ncid, int var, const char* name, const std::string& value) {
  if (!value.empty())
    check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()));
}

void write_fixture(const fs::path& path, const fixture& f) {
  int ncid = 0, dt = 0, dy = 0, dx = 0;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid));
  const size_t cells = 9;
  check(nc_def_dim(ncid, "time", f.time.size(), &dt));
  std::vector<int> space;
  if (f.stations) {
    check(nc_def_dim(ncid, "station", cells, &dy));
    space = {dy};
  } else {
    check(nc_def_dim(ncid, "lat", 3, &dy));
    check(nc_def_dim(ncid, "lon", 3, &dx));
    space = {dy, dx};
  }
  int vt = 0, vlat = 0, vlon = 0, velev = 0;
  check(nc_def_var(ncid, "time", NC_DOUBLE, 1, &dt, &vt));
  put_text(ncid, vt, "standard_name", "time");
  put_text(ncid, vt, "units", f.time_units);
  put_text(ncid, vt, "calendar", f.calendar);
  check(nc_def_var(ncid, "lat", NC_DOUBLE, 1, &dy, &vlat));
  check(nc_def_var(ncid, "lon", NC_DOUBLE, 1, f.stations ? &dy : &dx, &vlon));
  put_text(ncid, vlat, "standard_name", "latitude");
  put_text(ncid, vlat, "units", "degrees_north");
  put_text(ncid, vlon, "standard_name", "longitude");
  put_text(ncid, vlon, "units", "degrees_east");
  if (f.elevation) {
    check(
        nc_def_var(ncid, "orog", NC_DOUBLE, static_cast<int>(space.size()), space.data(), &velev));
    put_text(ncid, velev, "standard_name", "surface_altitude");
    put_text(ncid, velev, "units", "m");
  }
  std::vector<int> dims = {dt};
  dims.insert(dims.end(), space.begin(), space.end());
  std::vector<int> ids;
  for (const fixture_var& v : f.vars) {
    int id = 0;
    check(nc_def_var(ncid, v.name.c_str(), NC_DOUBLE, static_cast<int>(dims.size()), dims.data(),
                     &id));
    put_text(ncid, id, "standard_name", v.standard_name);
    put_text(ncid, id, "units", v.units);
    put_text(ncid, id, "cell_methods", v.cell_methods);
    if (v.fill)
      check(nc_put_att_double(ncid, id, "_FillValue", NC_DOUBLE, 1, &*v.fill));
    ids.push_back(id);
  }
  check(nc_enddef(ncid));
  check(nc_put_var_double(ncid, vt, f.time.data()));
  std::vector<double> lat, lon, elev;
  for (size_t c = 0; c < cells; c++) {
    if (f.stations) {
      lat.push_back(kLat[c / 3]);
      lon.push_back(kLon[c % 3]);
    }
    elev.push_back(200.0 + 10.0 * static_cast<double>(c));
  }
  check(nc_put_var_double(ncid, vlat, f.stations ? lat.data() : kLat.data()));
  check(nc_put_var_double(ncid, vlon, f.stations ? lon.data() : kLon.data()));
  if (f.elevation)
    check(nc_put_var_double(ncid, velev, elev.data()));
  for (size_t k = 0; k < f.vars.size(); k++) {
    std::vector<double> data;
    for (size_t t = 0; t < f.time.size(); t++)
      for (size_t c = 0; c < cells; c++) data.push_back(f.vars[k].value(t, c));
    check(nc_put_var_double(ncid, ids[k], data.data()));
  }
  check(nc_close(ncid));
}

// The Lisle days of years first..last, as fixture variables in their plain
// units; cell c is warmer by c degrees, so each cell has its own weather.
struct lisle_record {
  std::vector<raw_day> days;
  explicit lisle_record(int first = 2018, int last = 2019) {
    for (const raw_day& d : lisle_days())
      if (d.year >= first && d.year <= last)
        days.push_back(d);
  }
  std::vector<double> time() const {
    std::vector<double> t;
    for (const raw_day& d : days) t.push_back((d.year - 2018) * 365 + d.yday - 1);
    return t;
  }
  fixture_var tmax() const {
    return {"tmax", "air_temperature", "degC", "time: maximum",
            [this](size_t t, size_t c) { return days[t].tmax + static_cast<double>(c); }};
  }
  fixture_var tmin() const {
    return {"tmin", "air_temperature", "degC", "time: minimum",
            [this](size_t t, size_t c) { return days[t].tmin + static_cast<double>(c); }};
  }
  fixture_var prcp() const {
    return {"pr", "precipitation_amount", "kg m-2", "",
            [this](size_t t, size_t) { return days[t].prcp; }};
  }
  fixture_var sw() const {
    return {"rsds", "surface_downwelling_shortwave_flux_in_air", "W m-2", "time: mean",
            [this](size_t t, size_t) { return days[t].srad; }};
  }
  fixture_var vp() const {
    return {"vp", "water_vapor_partial_pressure_in_air", "Pa", "",
            [this](size_t t, size_t) { return days[t].vp; }};
  }
  fixture plain() const {
    fixture f;
    f.time = time();
    f.vars = {tmax(), tmin(), prcp(), sw(), vp()};
    return f;
  }
  // The same weather of cell c as a table for pindor-met csv.
  std::string table(size_t c) const {
    std::string text = "year,yday,tmax,tmin,prcp,sw,vp\n";
    char line[200];
    for (const raw_day& d : days) {
      std::snprintf(line, sizeof line, "%d,%d,%.17g,%.17g,%.17g,%.17g,%.17g\n", d.year, d.yday,
                    d.tmax + static_cast<double>(c), d.tmin + static_cast<double>(c), d.prcp,
                    d.srad, d.vp);
      text += line;
    }
    return text;
  }
};

// The day lines of a met file (its header left out).
std::string day_lines(const std::string& met) {
  const size_t at = met.find("\nUNITS: ");
  return at == std::string::npos ? "" : met.substr(met.find('\n', at + 1) + 1);
}

constexpr const char* kSite = "--lat 41.8141 --lon -88.0503";  // in the centre cell (c = 4)

}  // namespace

// A point from the grid, and from the same weather as stations, equals the
// csv conversion of the weather of its cell; the header names the cell's
// centre, elevation and distance.
TEST(MetNetcdf, PointEqualsTheTableConversionOfItsCell) {
  const TempDir dir;
  const lisle_record lisle;
  std::ofstream(dir.path() / "cell.csv") << lisle.table(4);
  const met_test::MetRun table = run_met(
      "csv cell.csv --calendar noleap --lat 41.8141 --lon -88.0503 --columns "
      "year,yday,tmax:degC,tmin:degC,prcp:mm,swmean:W/m2,vp:Pa",
      dir.path().string());
  ASSERT_EQ(table.status, 0) << table.err;
  for (bool stations : {false, true}) {
    SCOPED_TRACE(stations ? "stations" : "grid");
    fixture f = lisle.plain();
    f.stations = stations;
    write_fixture(dir.path() / "w.nc", f);
    const met_test::MetRun r = run_met(std::string("netcdf w.nc ") + kSite, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_difference(day_lines(r.out), day_lines(table.out)), "");
    EXPECT_EQ(met_test::line_of(r.out, 1),
              std::string("SITE: point (lat 41.8141 lon -88.0503), years 2018-2019, 365-day "
                          "years; data: CF NetCDF w.nc, ") +
                  (stations ? "station" : "cell") +
                  " at lat 41.7500 lon -88.0000, elevation 240.0 m, 8.26 km from the site "
                  "(nearest " +
                  (stations ? "station" : "cell centre") + ")");
  }
}

// Every accepted form of a quantity gives the plain form's day lines, to
// the printed precision.
TEST(MetNetcdf, EveryAcceptedFormOfAQuantityConvertsToTheSameDays) {
  const TempDir dir;
  const lisle_record lisle(2018, 2018);
  write_fixture(dir.path() / "plain.nc", lisle.plain());
  const met_test::MetRun plain =
      run_met(std::string("netcdf plain.nc ") + kSite, dir.path().string());
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto& d = lisle.days;
  struct form {
    const char* what;
    size_t replaced;  // index in the plain variables
    std::vector<fixture_var> vars;
  };
  const std::vector<form> forms = {
      {"tmax in K",
       0,
       {{"tx", "air_temperature", "K", "time: maximum within days",
         [&](size_t t, size_t c) { return d[t].tmax + c + 273.15; }}}},
      {"tmin in degF",
       1,
       {{"tn", "air_temperature", "degF", "time: minimum",
         [&](size_t t, size_t c) { return (d[t].tmin + c) * 1.8 + 32; }}}},
      {"precipitation flux",
       2,
       {{"pr", "precipitation_flux", "kg m-2 s-1", "time: mean",
         [&](size_t t, size_t) { return d[t].prcp / 86400.0; }}}},
      {"lwe thickness in m",
       2,
       {{"pr", "lwe_thickness_of_precipitation_amount", "m", "",
         [&](size_t t, size_t) { return d[t].prcp / 1000.0; }}}},
      {"lwe rate in mm/h",
       2,
       {{"pr", "lwe_precipitation_rate", "mm h-1", "",
         [&](size_t t, size_t) { return d[t].prcp / 24.0; }}}},
      {"shortwave amount in MJ",
       3,
       {{"rs", "integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air", "MJ m-2", "",
         [&](size_t t, size_t) { return d[t].srad * 0.0864; }}}},
      {"vapour pressure in hPa",
       4,
       {{"e", "water_vapor_partial_pressure_in_air", "hPa", "",
         [&](size_t t, size_t) { return d[t].vp / 100.0; }}}},
      {"dew point",
       4,
       {{"td", "dew_point_temperature", "K", "",
         [&](size_t t, size_t) {
           // es inverted: es(td) = vp
           const double x = std::log(d[t].vp / 610.8);
           return 237.3 * x / (17.27 - x) + 273.15;
         }}}},
      {"specific humidity with pressure",
       4,
       {{"huss", "specific_humidity", "kg kg-1", "",
         [&](size_t t, size_t) {
           const double p = 98000.0, e = d[t].vp;
           return 0.622 * e / (p - 0.378 * e);
         }},
        {"ps", "surface_air_pressure", "hPa", "", [&](size_t, size_t) { return 980.0; }}}},
  };
  for (const form& fm : forms) {
    SCOPED_TRACE(fm.what);
    fixture f = lisle.plain();
    f.vars.erase(f.vars.begin() + static_cast<long>(fm.replaced));
    f.vars.insert(f.vars.end(), fm.vars.begin(), fm.vars.end());
    write_fixture(dir.path() / "form.nc", f);
    const met_test::MetRun r = run_met(std::string("netcdf form.nc ") + kSite, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = lines_of(day_lines(r.out));
    const std::vector<std::string> want = lines_of(day_lines(plain.out));
    ASSERT_EQ(got.size(), want.size());
    // Each value within one unit of its last printed digit.
    for (size_t i = 0; i < got.size(); i++) {
      std::istringstream g(got[i]), w(want[i]);
      for (double tick : {0.0, 0.0, 0.01, 0.01, 0.01, 0.01, 0.1, 0.1, 0.1}) {
        double a = 0, b = 0;
        g >> a;
        w >> b;
        ASSERT_LE(std::fabs(a - b), tick * 1.01)
            << "line " << i + 1 << ": " << got[i] << "\n want " << want[i];
      }
    }
  }
}

// One file a year, or one a variable, are read as one record; a gregorian
// axis in hours drops 29 February.
TEST(MetNetcdf, SeveralFilesAreOneRecord) {
  const TempDir dir;
  const lisle_record lisle;
  write_fixture(dir.path() / "all.nc", lisle.plain());
  const met_test::MetRun whole =
      run_met(std::string("netcdf all.nc ") + kSite, dir.path().string());
  ASSERT_EQ(whole.status, 0) << whole.err;
  for (int year : {2018, 2019}) {
    const lisle_record part(year, year);
    fixture f = part.plain();
    f.time_units = "days since " + std::to_string(year) + "-01-01 12:00";
    for (double& t : f.time) t -= (year - 2018) * 365;
    write_fixture(dir.path() / ("y" + std::to_string(year) + ".nc"), f);
  }
  fixture temps = lisle.plain(), rest = lisle.plain();
  temps.vars.resize(2);
  rest.vars.erase(rest.vars.begin(), rest.vars.begin() + 2);
  rest.elevation = false;
  write_fixture(dir.path() / "temps.nc", temps);
  write_fixture(dir.path() / "rest.nc", rest);
  for (const char* files : {"y2019.nc y2018.nc", "rest.nc temps.nc"}) {
    SCOPED_TRACE(files);
    const met_test::MetRun r =
        run_met(std::string("netcdf ") + files + " " + kSite, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_difference(day_lines(r.out), day_lines(whole.out)), "");
  }

  // 2020 on a gregorian axis in hours: 366 steps, 365 day lines, 1 March as day 60.
  fixture leap;
  leap.calendar = "standard";
  leap.time_units = "hours since 2020-01-01 00:00:00";
  for (int i = 0; i < 366; i++) leap.time.push_back(24.0 * i);
  for (fixture_var v : lisle.plain().vars) {
    v.value = [](size_t t, size_t) { return static_cast<double>(t % 50); };
    leap.vars.push_back(v);
  }
  write_fixture(dir.path() / "leap.nc", leap);
  const met_test::MetRun r = run_met(std::string("netcdf leap.nc ") + kSite, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> days = lines_of(day_lines(r.out));
  ASSERT_EQ(days.size(), 365u);
  EXPECT_EQ(days[59].substr(0, 24), "2020  60   10.00   10.00");  // step 60: 1 March
}

// Each refusal names the site and what is missing, and writes nothing.
TEST(MetNetcdf, RefusalsNameTheSiteAndWhatIsMissing) {
  const TempDir dir;
  const lisle_record lisle;
  fixture gap = lisle.plain();
  gap.time.erase(gap.time.begin() + 100);
  fixture fill = lisle.plain();
  fill.vars[2].fill = -9999.0;
  fill.vars[2].value = [&](size_t t, size_t c) { return t == 40 && c == 4 ? -9999.0 : 1.0; };
  fixture no_tmin = lisle.plain();
  no_tmin.vars.erase(no_tmin.vars.begin() + 1);
  fixture stations = lisle.plain();
  stations.stations = true;
  fixture hot = lisle.plain();
  hot.vars[0].value = [](size_t t, size_t) { return t == 7 ? 80.0 : 20.0; };
  write_fixture(dir.path() / "gap.nc", gap);
  write_fixture(dir.path() / "fill.nc", fill);
  write_fixture(dir.path() / "notmin.nc", no_tmin);
  write_fixture(dir.path() / "stations.nc", stations);
  write_fixture(dir.path() / "all.nc", lisle.plain());
  write_fixture(dir.path() / "hot.nc", hot);
  const lisle_record y2018(2018, 2018);
  write_fixture(dir.path() / "y2018.nc", y2018.plain());
  fixture part = y2018.plain();
  part.time.resize(200);
  write_fixture(dir.path() / "part.nc", part);
  struct Case {
    std::string args, error;
  };
  const std::vector<Case> cases = {
      {"gap.nc --site s1 " + std::string(kSite),
       "Error: site s1 (cell at lat 41.7500 lon -88.0000): no file gives tmax for 2018 day 101\n"},
      {"fill.nc --site s2 " + std::string(kSite),
       "Error: site s2 (cell at lat 41.7500 lon -88.0000): prcp is missing on 2018 day 41 in "
       "fill.nc (pr)\n"},
      {"all.nc --site s3 --lat 43 --lon -88",
       "Error: site s3 (lat 43.0000 lon -88.0000) lies outside the grid of all.nc (latitude "
       "41.5000 to 42.0000, longitude -88.2500 to -87.7500, cell centres)\n"},
      {"all.nc --site s4 --lat 41.8 --lon -87.5",
       "Error: site s4 (lat 41.8000 lon -87.5000) lies outside the grid of all.nc (latitude "
       "41.5000 to 42.0000, longitude -88.2500 to -87.7500, cell centres)\n"},
      {"stations.nc --site s5 --lat 43 --lon -88",
       "Error: site s5 (lat 43.0000 lon -88.0000): the nearest station (lat 42.0000 lon "
       "-88.0000) is 111.2 km away, beyond --max-distance 50 km\n"},
      {"hot.nc --site s6 " + std::string(kSite),
       "Error: site s6 (cell at lat 41.7500 lon -88.0000): tmax 80.0000 degC on 2018 day 8 is "
       "not a possible air temperature (-100 to 70 degC)\n"},
      {"notmin.nc " + std::string(kSite),
       "Error: no daily minimum air temperature (air_temperature, cell_methods time: minimum) "
       "in notmin.nc\n"},
      {"all.nc y2018.nc " + std::string(kSite),
       "Error: all.nc and y2018.nc both give tmax for 2018 day 1\n"},
      {"part.nc --site s7 " + std::string(kSite),
       "Error: site s7: the days of part.nc end at 2018 day 200: 2018 is a partial year (keep "
       "whole years with --years)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const met_test::MetRun r = run_met("netcdf " + c.args + " -o out.mtc", dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.path() / "out.mtc"));
  }
}

// A table of sites: a met file for each site found, the others refused by
// their id, and the sites' manifest of those written.
TEST(MetNetcdf, SitesTableWritesAFileForEachSiteAndTheManifest) {
  const TempDir dir;
  write_fixture(dir.path() / "w.nc", lisle_record().plain());
  std::ofstream(dir.path() / "sites.csv") << "id,name,lat,lon\n"
                                             "north,a,42.01,-87.8\n"
                                             "far,b,50,-88\n"
                                             "south,c,41.55,-88.2\n";
  const met_test::MetRun r =
      run_met("netcdf w.nc --sites sites.csv --out met", dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error: site far (lat 50.0000 lon -88.0000) lies outside the grid"),
            std::string::npos)
      << r.err;
  const fs::path met = fs::canonical(dir.path()) / "met";
  EXPECT_EQ(r.out, "Wrote 2 met files and " + (met / "sites_manifest.csv").string() +
                       " (1 sites failed)\n");
  EXPECT_EQ(read_file((met / "sites_manifest.csv").string()),
            "id,met.file,site.lat,site.elev\n"
            "north," +
                (met / "north.mtc").string() + ",42.0100,280.0000\n" + "south," +
                (met / "south.mtc").string() + ",41.5500,200.0000\n");
  EXPECT_NE(read_file((met / "north.mtc").string()).find("SITE: north (lat 42.0100 lon -87.8000)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(met / "far.mtc"));

  struct Case {
    std::string table, error;
  };
  const std::vector<Case> cases = {
      {"id,lat\nx,1\n",
       "Error: bad.csv:1: no column lon (the columns id, lat and lon are needed)\n"},
      {"id,lat,lon\n../x,1,2\n",
       "Error: bad.csv:2: '../x' cannot name a file: an id holds letters, digits, '.', '_' and '-' "
       "and does not start with '.'\n"},
      {"id,lat,lon\nx,1,2\nx,3,4\n", "Error: bad.csv:3: the id x is also on line 2\n"},
      {"id,lat,lon\nx,91,2\n", "Error: bad.csv:2: lat '91' is not a latitude (-90 to 90)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::ofstream(dir.path() / "bad.csv") << c.table;
    const met_test::MetRun b =
        run_met("netcdf w.nc --sites bad.csv --out met2", dir.path().string());
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.err, c.error);
  }
}

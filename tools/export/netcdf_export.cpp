// A binary output of a run as a NetCDF file that follows the CF conventions
// for the time series of one station: a time axis in days of a 365-day
// calendar, the station's position and name, the year and day or month of
// each record, one variable per output code with its UDUNITS units,
// standard name where there is one, and meaning.
#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nc_writer.h"
#include "pindor.h"
#include "pindor_output_attributes.h"
#include "pindor_version.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

// The names of the station's coordinates that the file holds, for the
// coordinates attribute of its variables.
std::string coordinates(const station& st) {
  std::string names = "lat";
  if (st.lon)
    names += " lon";
  names += " alt";
  if (!st.name.empty())
    names += " station_name";
  return names;
}

}  // namespace

int write_netcdf(const output_series& s, const run_setup& run, const station& st,
                 const std::string& history, const std::string& path) {
  nc_writer nc;
  bool created = false;
  if (!create_file(nc, path, created))
    return 1;

  const std::size_t nrec = static_cast<std::size_t>(s.records());
  nc.records = nrec;
  int nv_dim = -1;
  int name_dim = -1;
  nc([&] { return nc_def_dim(nc.ncid, "time", NC_UNLIMITED, &nc.time_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "nv", 2, &nv_dim); });
  if (!st.name.empty())
    nc([&] { return nc_def_dim(nc.ncid, "name_strlen", st.name.size(), &name_dim); });

  char units[64];
  std::snprintf(units, sizeof units, "days since %04d-01-01 00:00:00", s.time_origin_year);
  const int time_var = nc.define("time", NC_DOUBLE, {nc.time_dim});
  describe_time(nc, time_var, units, s.spinup);
  const int bnds_var = nc.define("time_bnds", NC_DOUBLE, {nc.time_dim, nv_dim});
  nc.text(bnds_var, "long_name", "start and end of the period of each record");

  // The station: scalar coordinates, which CDO reads as a grid of one point.
  const int lat_var = nc.define("lat", NC_DOUBLE, {});
  nc.text(lat_var, "units", "degrees_north");
  nc.text(lat_var, "standard_name", "latitude");
  nc.text(lat_var, "long_name", "latitude of the site");
  int lon_var = -1;
  if (st.lon) {
    lon_var = nc.define("lon", NC_DOUBLE, {});
    nc.text(lon_var, "units", "degrees_east");
    nc.text(lon_var, "standard_name", "longitude");
    nc.text(lon_var, "long_name", "longitude of the site");
  }
  const int alt_var = nc.define("alt", NC_DOUBLE, {});
  nc.text(alt_var, "units", "m");
  nc.text(alt_var, "standard_name", "altitude");
  nc.text(alt_var, "long_name", "elevation of the site above sea level");
  nc.text(alt_var, "positive", "up");
  nc.text(alt_var, "axis", "Z");
  int name_var = -1;
  if (!st.name.empty()) {
    name_var = nc.define("station_name", NC_CHAR, {name_dim});
    nc.text(name_var, "long_name", "name of the site");
    nc.text(name_var, "cf_role", "timeseries_id");
    // So that netCDF4-python and xarray read it as text, not bytes.
    nc.text(name_var, "_Encoding", "utf-8");
  }
  const std::string coords = coordinates(st);

  const int year_var = nc.define("year", NC_INT, {nc.time_dim});
  nc.text(year_var, "long_name",
          s.spinup ? "year of the spinup, counted from 0" : "simulation year (calendar year)");
  nc.text(year_var, "coordinates", coords);
  int period_var = -1;
  if (s.info->period_name != nullptr) {
    period_var = nc.define(s.info->period_name, NC_INT, {nc.time_dim});
    nc.text(period_var, "long_name",
            s.info->kind == output_kind::daily ? "day of year (1-365)" : "month (1-12)");
    nc.text(period_var, "coordinates", coords);
  }

  // The year and day or month of each record are auxiliary coordinates of
  // the variables, not variables of their own.
  std::string variable_coords = "year";
  if (period_var >= 0)
    variable_coords += std::string(" ") + s.info->period_name;
  variable_coords += " " + coords;
  std::vector<int> vars;
  for (std::size_t i = 0; i < s.codes.size(); i++) {
    const int var = nc.define(s.names[i].c_str(), NC_FLOAT, {nc.time_dim});
    describe_output(nc, var, s.codes[i], s.info->kind, variable_coords);
    vars.push_back(var);
  }

  nc.text(NC_GLOBAL, "title", std::string("Pindor ") + s.info->title);
  nc.text(NC_GLOBAL, "source", "Pindor " PINDOR_VERSION);
  nc.text(NC_GLOBAL, "pindor_version", pindor::project_version());
  nc.text(NC_GLOBAL, "model_version", pindor::model_version());
  // The run record: the inputs' SHA-256s and the settings the run was made with.
  nc.text_if(NC_GLOBAL, "pindor_run_record", run_record_text(run));
  nc.text(NC_GLOBAL, "init_file", run.init_name);
  nc.text(NC_GLOBAL, "binary_output", s.source);
  nc.text_if(NC_GLOBAL, "site", st.description);
  nc.number(NC_GLOBAL, "site_latitude", st.lat);
  nc.text(NC_GLOBAL, "site_latitude_units", "degrees_north");
  nc.number(NC_GLOBAL, "site_elevation", st.elev);
  nc.text(NC_GLOBAL, "site_elevation_units", "m");
  // A station's time series needs both horizontal coordinates.
  if (st.lon)
    nc.text(NC_GLOBAL, "featureType", "timeSeries");
  nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
  nc.text(NC_GLOBAL, "history", history);
  nc([&] { return nc_enddef(nc.ncid); });

  nc([&] { return nc_put_var_double(nc.ncid, lat_var, &st.lat); });
  if (st.lon)
    nc([&] { return nc_put_var_double(nc.ncid, lon_var, &*st.lon); });
  nc([&] { return nc_put_var_double(nc.ncid, alt_var, &st.elev); });
  if (name_var >= 0)
    nc([&] { return nc_put_var_text(nc.ncid, name_var, st.name.data()); });

  std::vector<double> time(nrec), bounds(2 * nrec);
  std::vector<int> year(nrec), period(nrec);
  for (std::size_t r = 0; r < nrec; r++) {
    const record_time t = time_of_record(s, static_cast<std::int64_t>(r));
    time[r] = t.time;
    bounds[2 * r] = t.start;
    bounds[2 * r + 1] = t.end;
    year[r] = t.year;
    period[r] = t.period;
  }
  const std::size_t start[2] = {0, 0};
  const std::size_t count[2] = {nrec, 2};
  nc([&] { return nc_put_vara_double(nc.ncid, time_var, start, count, time.data()); });
  nc([&] { return nc_put_vara_double(nc.ncid, bnds_var, start, count, bounds.data()); });
  nc([&] { return nc_put_vara_int(nc.ncid, year_var, start, count, year.data()); });
  if (period_var >= 0)
    nc([&] { return nc_put_vara_int(nc.ncid, period_var, start, count, period.data()); });
  std::vector<float> column(nrec);
  const std::size_t ncodes = s.codes.size();
  for (std::size_t i = 0; i < ncodes; i++) {
    for (std::size_t r = 0; r < nrec; r++) column[r] = s.values[r * ncodes + i];
    nc([&] { return nc_put_vara_float(nc.ncid, vars[i], start, count, column.data()); });
  }

  return nc.finish(created, path);
}

}  // namespace pindor_export

// The daily output of a run in the model-intercomparison convention of
// PEcAn (after MsTMIP and ALMA): one NetCDF file per year, YYYY.nc, the
// convention's variables derived from the output codes by the table
// kPecanVariables, fluxes per second.
#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nc_writer.h"
#include "pindor.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

constexpr int kDaysPerYear = 365;

}  // namespace

std::vector<const convention_variable*> pecan_variables_of(const std::vector<int>& codes,
                                                           std::vector<std::string>& left_out) {
  std::vector<const convention_variable*> found;
  for (const convention_variable& v : kPecanVariables) {
    bool all = true;
    for (std::size_t t = 0; t < v.term_count; ++t)
      all = all && std::find(codes.begin(), codes.end(), v.terms[t].code) != codes.end();
    if (all)
      found.push_back(&v);
    else
      left_out.push_back(v.name);
  }
  return found;
}

std::vector<float> convention_values(const convention_variable& v, const output_series& s,
                                     std::int64_t first, std::int64_t count) {
  const std::size_t ncodes = s.codes.size();
  std::vector<std::size_t> columns;
  for (std::size_t t = 0; t < v.term_count; ++t)
    columns.push_back(static_cast<std::size_t>(
        std::find(s.codes.begin(), s.codes.end(), v.terms[t].code) - s.codes.begin()));
  std::vector<float> out(static_cast<std::size_t>(count));
  for (std::int64_t r = 0; r < count; ++r) {
    double sum = 0.0;
    for (std::size_t t = 0; t < v.term_count; ++t)
      sum +=
          v.terms[t].sign *
          static_cast<double>(s.values[static_cast<std::size_t>(first + r) * ncodes + columns[t]]);
    out[static_cast<std::size_t>(r)] = static_cast<float>(sum * v.factor);
  }
  return out;
}

int write_pecan_year(const output_series& s, int year_index, const station& st,
                     const std::vector<const convention_variable*>& vars,
                     const std::string& history, const std::string& path) {
  nc_writer nc;
  bool created = false;
  if (!create_file(nc, path, created))
    return 1;
  const std::size_t ndays = kDaysPerYear;
  nc.records = ndays;
  int nv_dim = -1, lat_dim = -1, lon_dim = -1;
  nc([&] { return nc_def_dim(nc.ncid, "time", NC_UNLIMITED, &nc.time_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "lat", 1, &lat_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "lon", 1, &lon_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "nv", 2, &nv_dim); });
  const int year = s.first_year + year_index;
  char units[64];
  std::snprintf(units, sizeof units, "days since %04d-01-01 00:00:00",
                s.time_origin_year + year_index);
  const int time_var = nc.define("time", NC_DOUBLE, {nc.time_dim});
  describe_time(nc, time_var, units, s.spinup);
  const int bnds_var = nc.define("time_bnds", NC_DOUBLE, {nc.time_dim, nv_dim});
  nc.text(bnds_var, "long_name", "start and end of each day");
  const int lat_var = nc.define("lat", NC_DOUBLE, {lat_dim});
  nc.text(lat_var, "units", "degrees_north");
  nc.text(lat_var, "standard_name", "latitude");
  nc.text(lat_var, "long_name", "Latitude");
  const int lon_var = nc.define("lon", NC_DOUBLE, {lon_dim});
  nc.text(lon_var, "units", "degrees_east");
  nc.text(lon_var, "standard_name", "longitude");
  nc.text(lon_var, "long_name", "Longitude");
  std::vector<int> ids;
  for (const convention_variable* v : vars) {
    const int var = nc.define(v->name, NC_FLOAT, {nc.time_dim, lat_dim, lon_dim});
    nc.text(var, "units", v->units);
    nc.text(var, "long_name", v->long_name);
    nc.text_if(var, "standard_name", v->standard_name);
    nc.text(var, "cell_methods", v->factor == 1.0 ? "time: point" : "time: mean");
    nc.text(var, "pindor_derivation", v->derivation);
    ids.push_back(var);
  }
  nc.text(NC_GLOBAL, "title",
          "Pindor daily output of the year " + std::to_string(year) +
              " in the model-intercomparison (PEcAn) convention");
  nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
  nc.text(NC_GLOBAL, "source", std::string("Pindor ") + pindor::project_version());
  nc.text(NC_GLOBAL, "pindor_version", pindor::project_version());
  nc.text(NC_GLOBAL, "model_version", pindor::model_version());
  nc.text(NC_GLOBAL, "binary_output", s.source);
  nc.text_if(NC_GLOBAL, "site", st.description);
  nc.text(NC_GLOBAL, "history", history);
  nc([&] { return nc_enddef(nc.ncid); });

  std::vector<double> time(ndays), bounds(2 * ndays);
  for (std::size_t d = 0; d < ndays; ++d) {
    time[d] = static_cast<double>(d) + 0.5;
    bounds[2 * d] = static_cast<double>(d);
    bounds[2 * d + 1] = static_cast<double>(d) + 1.0;
  }
  const std::size_t start[3] = {0, 0, 0};
  const std::size_t count[3] = {ndays, 1, 1};
  const std::size_t bcount[2] = {ndays, 2};
  nc([&] { return nc_put_vara_double(nc.ncid, time_var, start, count, time.data()); });
  nc([&] { return nc_put_vara_double(nc.ncid, bnds_var, start, bcount, bounds.data()); });
  nc([&] { return nc_put_var_double(nc.ncid, lat_var, &st.lat); });
  nc([&] { return nc_put_var_double(nc.ncid, lon_var, &*st.lon); });
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::vector<float> values = convention_values(
        *vars[i], s, static_cast<std::int64_t>(year_index) * kDaysPerYear, kDaysPerYear);
    nc([&] { return nc_put_vara_float(nc.ncid, ids[i], start, count, values.data()); });
  }
  return nc.finish(created, path);
}

}  // namespace pindor_export

// A binary output of a run as a NetCDF file (classic format, CF conventions):
// a time axis in days of a 365-day calendar, the year and day or month of
// each record, one variable per output code with its units and meaning.
#include <netcdf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pindor_output_table.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

// Stops at the first failing library call and keeps its status.
class nc_writer {
 public:
  bool ok() const { return status_ == NC_NOERR; }
  int status() const { return status_; }

  // Runs one library call unless an earlier one failed.
  template <class Call>
  void operator()(Call call) {
    if (ok())
      status_ = call();
  }

  void text(int var, const char* name, const std::string& value) {
    (*this)([&] { return nc_put_att_text(ncid, var, name, value.size(), value.c_str()); });
  }
  void number(int var, const char* name, double value) {
    (*this)([&] { return nc_put_att_double(ncid, var, name, NC_DOUBLE, 1, &value); });
  }
  void integer(int var, const char* name, int value) {
    (*this)([&] { return nc_put_att_int(ncid, var, name, NC_INT, 1, &value); });
  }
  int define(const char* name, nc_type type, std::vector<int> dims) {
    int var = -1;
    (*this)([&] {
      return nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &var);
    });
    return var;
  }

  int ncid = -1;

 private:
  int status_ = NC_NOERR;
};

}  // namespace

int write_netcdf(const output_series& s, const run_setup& run, const std::string& history,
                 const std::string& path) {
  nc_writer nc;
  nc([&] { return nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc.ncid); });
  const bool created = nc.ok();

  int time_dim = -1;
  int nv_dim = -1;
  const std::size_t nrec = static_cast<std::size_t>(s.records());
  nc([&] { return nc_def_dim(nc.ncid, "time", NC_UNLIMITED, &time_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "nv", 2, &nv_dim); });

  char units[64];
  std::snprintf(units, sizeof units, "days since %04d-01-01 00:00:00", s.time_origin_year);
  const int time_var = nc.define("time", NC_DOUBLE, {time_dim});
  nc.text(time_var, "units", units);
  nc.text(time_var, "calendar", "noleap");
  nc.text(time_var, "long_name", "time");
  nc.text(time_var, "standard_name", "time");
  nc.text(time_var, "axis", "T");
  nc.text(time_var, "bounds", "time_bnds");
  if (s.spinup)
    nc.text(time_var, "comment",
            "spinup run: its years count 0, 1, 2, ... through the whole spinup and carry no "
            "calendar date; spinup year 0 starts at 0001-01-01 of this axis");
  const int bnds_var = nc.define("time_bnds", NC_DOUBLE, {time_dim, nv_dim});
  nc.text(bnds_var, "long_name", "start and end of the period of each record");

  const int year_var = nc.define("year", NC_INT, {time_dim});
  nc.text(year_var, "long_name",
          s.spinup ? "year of the spinup, counted from 0" : "simulation year (calendar year)");
  int period_var = -1;
  if (s.info->period_name != nullptr) {
    period_var = nc.define(s.info->period_name, NC_INT, {time_dim});
    nc.text(period_var, "long_name",
            s.info->kind == output_kind::daily ? "day of year (1-365)" : "month (1-12)");
  }

  std::vector<int> vars;
  for (std::size_t i = 0; i < s.codes.size(); i++) {
    const output_var* v = find_output_var(s.codes[i]);
    const int var = nc.define(s.names[i].c_str(), NC_FLOAT, {time_dim});
    nc.text(var, "units", v != nullptr ? v->units : "");
    nc.text(var, "long_name", v != nullptr ? v->meaning : "");
    nc.integer(var, "pindor_code", s.codes[i]);
    if (s.info->kind == output_kind::monthly_average || s.info->kind == output_kind::annual_average)
      nc.text(var, "cell_methods", "time: mean");
    vars.push_back(var);
  }

  nc.text(NC_GLOBAL, "title", std::string("Pindor ") + s.info->title);
  nc.text(NC_GLOBAL, "source", "Pindor");
  nc.text(NC_GLOBAL, "init_file", run.init_name);
  nc.text(NC_GLOBAL, "binary_output", s.source);
  nc.number(NC_GLOBAL, "site_latitude", run.sitec.lat);
  nc.text(NC_GLOBAL, "site_latitude_units", "degrees_north");
  nc.number(NC_GLOBAL, "site_elevation", run.sitec.elev);
  nc.text(NC_GLOBAL, "site_elevation_units", "m");
  nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
  nc.text(NC_GLOBAL, "history", history);
  nc([&] { return nc_enddef(nc.ncid); });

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

  int status = nc.status();
  if (created) {
    const int closed = nc_close(nc.ncid);
    if (status == NC_NOERR)
      status = closed;
  }
  if (status != NC_NOERR) {
    std::printf("Error writing %s: %s\n", path.c_str(), nc_strerror(status));
    return 1;
  }
  return 0;
}

}  // namespace pindor_export

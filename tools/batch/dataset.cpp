// The dataset of a study in one CF NetCDF-4 file: the orthogonal layout of
// the time series of many stations, a station being a run. The runs are
// read in the manifest's order, once to find the union of their years and
// output codes and again to write their values, so that the memory taken is
// that of one run's output.
#include "dataset.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch.h"
#include "csv.h"
#include "manifest.h"
#include "nc_writer.h"
#include "pindor.h"
#include "pindor_parameter_table.h"
#include "run_outputs.h"
#include "status_table.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;
using pindor_export::describe_time;
using pindor_export::nc_writer;
using pindor_export::output_kind_info;
using pindor_export::output_series;
using pindor_export::run_setup;

constexpr int kDaysPerYear = 365;
// Values per chunk of a variable along (time, run): about 256 kB.
constexpr std::size_t kChunkValues = 65536;

// The roles of a run's inputs in its run record, in the order of the file.
constexpr const char* kInputRoles[] = {"init", "epc", "met", "co2", "ndep", "restart"};

// A manifest column as a variable name: the dots of the table name become
// underscores (epc.leaf_cn: epc_leaf_cn).
std::string column_variable(std::string name) {
  // Changes are made in the by-value copy, so the caller's column name stays as it is in the
  // manifest; it is still needed for find_parameter and the pindor_parameter attribute.
  for (char& c : name)
    if (c == '.')
      c = '_';
  return name;
}

// A null parameter, which is what a column without a table entry gives, counts as text. The same
// test picks the variable's type, its fill value and the put call, so a column must get the same
// answer in all of these places.
bool numeric(const parameter* p) {
  return p != nullptr && (p->type == parameter_type::integer || p->type == parameter_type::flag ||
                          p->type == parameter_type::real);
}

// What the dataset holds of one run.
struct run_entry {
  // A run without a usable status line keeps this value; read_run replaces it once it is given
  // one.
  std::string status = "not run";  // ok, failed, not run, outputs missing
  // The defaults are NetCDF fill values, so a number that was never read goes into the file as
  // missing, without a separate flag.
  int exit_status = NC_FILL_INT;
  std::string message;
  // One element per manifest column, in the order of the columns, and the same for numbers. Both
  // stay empty when the run's inputs cannot be read, which the writing code tests before it
  // indexes them.
  std::vector<std::string> texts;             // the manifest columns' values as the run took them
  std::vector<double> numbers;                // and as numbers (the fill value for a text column)
  double lat = NC_FILL_DOUBLE;                // degrees north
  double elev = NC_FILL_DOUBLE;               // m
  std::optional<double> lon;                  // degrees east, from the met file's first line
  std::map<std::string, std::string> sha256;  // by input role
  // Set as the last step of a successful read_run, so it doubles as the mark of a run with values:
  // the years, codes and spinup below mean something only when it is set.
  std::optional<run_setup> setup;             // when its output can be read
  bool spinup = false;
  int first_calendar_year = 0;  // of its first year on the time axis
  // With a first label of 0 on an origin year of 1, for instance, the offset is 1 and calendar
  // year 5 has label 4.
  int year_label_offset = 0;    // year label = calendar year - offset
  int years = 0;
  std::vector<int> codes;
};

// The SHA-256s of the inputs a run record lists, by role.
std::map<std::string, std::string> input_digests(const fs::path& record) {
  // The digests are optional. A record that is absent or is not JSON makes the parse throw, and
  // the map is returned with whatever was put in before the exception; a run without an entry for
  // a role gets an empty text in the dataset.
  std::map<std::string, std::string> digests;
  std::ifstream in(record, std::ios::binary);
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    digests["init"] = j.at("init_file").at("sha256").get<std::string>();
    for (const auto& input : j.at("inputs"))
      digests[input.at("role").get<std::string>()] = input.at("sha256").get<std::string>();
  } catch (const nlohmann::json::exception&) {
  }
  return digests;
}

// The header's parameter columns of the manifest (all but id and init).
std::vector<std::string> parameter_columns(const fs::path& manifest) {
  std::ifstream in(manifest, std::ios::binary);
  std::string line;
  std::getline(in, line);
  // The file is opened in binary mode, so a "\r\n" line break leaves its "\r" here, and it would
  // become part of the last column's name.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  std::vector<std::string> columns, values;
  split_csv_line(line, values);
  // The chain column is left out as well: like id and init it is no parameter, and read_run would
  // look it up among the run's inputs.
  for (const std::string& c : values)
    if (c != "id" && c != "init" && c != "chain")
      columns.push_back(c);
  return columns;
}

// The last status line of every run of the directory's status tables, as
// fields (id, status, exit_status, message, ...).
std::map<std::string, std::vector<std::string>> run_statuses(const fs::path& dir,
                                                             std::vector<std::string>& warnings) {
  // One status_lines object gathers all the tables. A table that cannot be read adds a warning and
  // does not stop the others.
  status_lines table;
  for (const fs::path& t : status_tables(dir))
    if (const std::string why = read_status(t, table, warnings); !why.empty())
      warnings.push_back(why);
  std::map<std::string, std::vector<std::string>> fields;
  for (const auto& [id, entry] : table.last) {
    std::vector<std::string> f;
    // read_run indexes fields 1 to 3 without checking, so a line that does not split or has fewer
    // than four fields is dropped here; its run then counts as not run.
    if (split_csv_line(entry.line, f).empty() && f.size() >= 4)
      fields[id] = f;
  }
  return fields;
}

// Reads what the dataset holds of run p; its output of the kind is read
// only to check it and find its years and codes.
run_entry read_run(const planned_run& p, const std::vector<std::string>& columns,
                   const std::vector<std::string>* status, const output_kind_info& info,
                   std::vector<std::string>& warnings) {
  // Every return before the last one leaves setup unset, so the run keeps its place in the dataset
  // with its metadata as far as they were read, while its values stay missing.
  run_entry e;
  if (status != nullptr) {
    e.status = (*status)[1] == "ok" ? "ok" : "failed";
    e.exit_status = std::atoi((*status)[2].c_str());
    e.message = (*status)[3];
  }
  pindor::run_inputs inputs;
  // The settings are applied to the initialization file here, so the column values below are what
  // the run really used and not the raw text of the manifest.
  if (const std::string why = pindor::read_inputs(p.init_name, p.settings, p.init_dir, inputs);
      !why.empty()) {
    warnings.push_back("run " + p.id + ": " + why);
    return e;
  }
  for (const std::string& c : columns) {
    std::string text;
    double number = NC_FILL_DOUBLE;
    inputs.get(c, text);
    // A numeric parameter whose value cannot be had as a number falls back to the fill value,
    // whatever the failed call left in number.
    if (numeric(find_parameter(c)) && !inputs.get(c, number).empty())
      number = NC_FILL_DOUBLE;
    e.texts.push_back(text);
    e.numbers.push_back(number);
  }
  inputs.get("site.lat", e.lat);
  inputs.get("site.elev", e.elev);
  const std::string prefix = (p.run_dir / p.prefix_base).string();
  // Read before the status is tested, so that a failed run still shows the digests of its inputs
  // if it left a record.
  e.sha256 = input_digests(prefix + ".run.json");
  if (e.status != "ok")
    return e;
  // The status line alone is not enough: outputs may have been removed since the run ended, so an
  // "ok" run must also pass the check of its record before its output is opened.
  if (const std::string why = pindor::run_record_complete(prefix, {}, {&p.settings, true});
      !why.empty()) {
    e.status = "outputs missing";
    e.message = why;
    warnings.push_back("run " + p.id + ": " + why + ": its values are missing");
    return e;
  }
  run_setup setup;
  std::string messages;
  if (pindor_export::read_run_init(inputs, setup, &messages)) {
    e.status = "outputs missing";
    e.message = "its initialization file cannot be read again";
    warnings.push_back("run " + p.id + ": " + e.message);
    return e;
  }
  // The longitude is taken only if the met file gives no latitude or one within 0.01 degrees of
  // the run's own. With a site at 52.10, a met file saying 52.105 is accepted and one saying 52.12
  // is not, since its longitude may then belong to another place.
  if (const std::optional<pindor_export::met_site> site =
          pindor_export::parse_site_line(setup.met_first_line);
      site && site->lon && (!site->lat || std::fabs(*site->lat - e.lat) <= 0.01))
    e.lon = site->lon;
  // info holds pointers to members, so the same line tests the switch and the code list of
  // whichever output kind was asked for. Such a run keeps its status "ok", because writing none of
  // this kind is no failure.
  if (setup.output.*info.wanted == 0 || (setup.output.*info.codes).empty()) {
    warnings.push_back("run " + p.id + " writes no " + info.title + ": its values are missing");
    return e;
  }
  // The series lives only until the return. Its years and codes are copied out and its values
  // dropped; write_dataset loads it again when the variables exist.
  output_series s;
  if (pindor_export::load_output_series(setup, info, s)) {
    e.status = "outputs missing";
    e.message = "its " + std::string(info.title) + " cannot be read";
    warnings.push_back("run " + p.id + ": " + e.message);
    return e;
  }
  e.spinup = s.spinup;
  e.first_calendar_year = s.time_origin_year;
  e.year_label_offset = s.time_origin_year - s.first_year;
  e.years = s.years;
  e.codes = s.codes;
  // Moved last, after load_output_series has used it; from here on the entry counts as having
  // values.
  e.setup = std::move(setup);
  return e;
}

// Whether every run has the same value (NaN and unknown alike).
template <class Get>
bool varies(const std::vector<run_entry>& runs, Get get) {
  // Compares each run with the first and stops at the first difference. The result decides whether
  // a site coordinate becomes one scalar or one value per run. An empty list gives false without
  // touching front().
  for (const run_entry& e : runs)
    if (get(e) != get(runs.front()))
      return true;
  return false;
}

// The _FillValue attribute of a variable, which readers take as missing.
void fill_value(nc_writer& nc, int var, nc_type type) {
  // NetCDF wants _FillValue to have the type of its variable, hence a branch per type; any type
  // other than float and double is written as an int. It has to be set before data are written to
  // the variable.
  if (type == NC_FLOAT) {
    const float f = NC_FILL_FLOAT;
    nc([&] { return nc_put_att_float(nc.ncid, var, "_FillValue", NC_FLOAT, 1, &f); });
  } else if (type == NC_DOUBLE) {
    const double d = NC_FILL_DOUBLE;
    nc([&] { return nc_put_att_double(nc.ncid, var, "_FillValue", NC_DOUBLE, 1, &d); });
  } else {
    const int i = NC_FILL_INT;
    nc([&] { return nc_put_att_int(nc.ncid, var, "_FillValue", NC_INT, 1, &i); });
  }
}

// The library reads as many pointers as the variable has elements, so texts must hold exactly one
// string per run. The pointers refer into texts, which must not change before the call returns.
void put_strings(nc_writer& nc, int var, const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  pointers.reserve(texts.size());
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  nc([&] { return nc_put_var_string(nc.ncid, var, pointers.data()); });
}

}  // namespace

std::string write_batch_record(const fs::path& out, const fs::path& manifest,
                               const std::vector<fs::path>& chain) {
  std::string sha;
  // The digest lets write_dataset notice later that the manifest was edited after the batch ran.
  if (!pindor::sha256_file(manifest.string(), sha))
    return "cannot read the manifest " + manifest.string();
  nlohmann::ordered_json j;
  // Made absolute, so that the dataset can be written later from another working directory.
  j["manifest"] = fs::absolute(manifest).lexically_normal().string();
  j["manifest_sha256"] = sha;
  // The key is written only for a chain; write_dataset takes its absence as no chain.
  if (!chain.empty()) {
    j["chain"] = nlohmann::ordered_json::array();
    for (const fs::path& init : chain) j["chain"].push_back(init.string());
  }
  return pindor::write_whole_file((out / kBatchRecordName).string(), j.dump(2) + "\n");
}

// Returns 0 when the dataset is in place and 1 after any failure. The checks and the first reading
// of all runs come before any file is created, and everything is written to a ".partial" file that
// is renamed at the end, so an existing dataset is replaced only by a finished one.
int write_dataset(const dataset_options& o) {
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
  };
  const fs::path dir = absolute_dir(o.dir);
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return fail("the batch directory " + o.dir.string() + " does not exist");
  fs::path manifest = o.manifest;
  std::vector<fs::path> chain = o.chain;
  std::string recorded_sha;
  // A manifest named by the caller is taken as it is: the batch record is not read, recorded_sha
  // stays empty and the comparison of digests below is skipped.
  if (manifest.empty()) {
    const fs::path record = dir / kBatchRecordName;
    std::ifstream in(record, std::ios::binary);
    try {
      const nlohmann::json j = nlohmann::json::parse(in);
      manifest = j.at("manifest").get<std::string>();
      recorded_sha = j.at("manifest_sha256").get<std::string>();
      // The recorded files are appended to those of the options, in the recorded order.
      if (j.contains("chain"))
        for (const auto& init : j.at("chain")) chain.emplace_back(init.get<std::string>());
    } catch (const nlohmann::json::exception&) {
      return fail(record.string() +
                  " does not name the batch's manifest (a batch of an earlier version): name it "
                  "with --manifest FILE");
    }
  }
  manifest = fs::absolute(manifest).lexically_normal();
  std::string manifest_sha;
  if (!pindor::sha256_file(manifest.string(), manifest_sha))
    return fail("cannot read the manifest " + manifest.string());
  if (!recorded_sha.empty() && recorded_sha != manifest_sha)
    return fail("the manifest " + manifest.string() +
                " has changed since the batch ran: its runs are not those of the directory");

  std::vector<planned_run> runs;
  if (!plan_batch(manifest, dir, runs, chain))
    return 1;
  // A chain's row holds the outputs of its last run.
  for (planned_run& p : runs) {
    // The last run is first moved into a variable of its own, because it lives inside p.next:
    // assigning it to p directly would replace the vector that owns the source during the
    // assignment.
    if (!p.next.empty()) {
      planned_run last = std::move(p.next.back());
      p = std::move(last);
    }
  }
  // The dataset must be none of the batch's files: not the manifest, not in
  // a run's directory, not one of the tables.
  const fs::path file = fs::absolute(o.file).lexically_normal();
  // The temporary name is checked along with the final one, since creating it would overwrite a
  // file of that name just as well.
  std::vector<pindor::named_file> reads = {{"manifest", manifest.string()},
                                           {"batch record", (dir / kBatchRecordName).string()}};
  for (const planned_run& p : runs) reads.insert(reads.end(), p.reads.begin(), p.reads.end());
  if (const std::string clash = pindor::file_clash(
          reads, {{"dataset", file.string()}, {"temporary dataset", file.string() + ".partial"}});
      !clash.empty())
    return fail(clash);
  for (const planned_run& p : runs) {
    // A relative path that starts with ".." leaves the run's directory. For the run directory
    // /b/r1 the file /b/x.nc gives "../x.nc" and passes, while /b/r1/x.nc gives "x.nc" and is
    // refused.
    const fs::path rel = file.lexically_relative(p.run_dir);
    if (!rel.empty() && *rel.begin() != "..")
      return fail("the dataset " + o.file.string() + " is in the directory of run " + p.id +
                  "; name another file");
  }
  if (file.parent_path() == dir) {
    const std::string name = file.filename().string();
    if (name == kBatchRecordName || name.starts_with("status.") || name.starts_with("annual."))
      return fail("the dataset " + o.file.string() + " is one of the batch's tables");
  }

  // The kind is used as an index, so the table's entries must stay in the order of the
  // enumeration.
  const output_kind_info& info = pindor_export::kOutputKinds[static_cast<int>(o.kind)];
  const std::vector<std::string> columns = parameter_columns(manifest);
  std::vector<std::string> warnings;
  const auto statuses = run_statuses(dir, warnings);
  std::vector<run_entry> entries;
  std::set<int> calendar_years;
  std::vector<int> codes;
  std::optional<bool> spinup;
  std::vector<std::string> roles;
  // One entry is pushed per run, readable or not, so entries[r] and runs[r] belong together and r
  // is also the index along the run dimension.
  for (const planned_run& p : runs) {
    const auto s = statuses.find(p.id);
    entries.push_back(
        read_run(p, columns, s == statuses.end() ? nullptr : &s->second, info, warnings));
    const run_entry& e = entries.back();
    if (!e.setup)
      continue;
    // Runs without values were skipped above, so they neither set the kind of the axis nor clash
    // with it.
    if (spinup && *spinup != e.spinup)
      return fail("run " + p.id + " is " + (e.spinup ? "a spinup" : "a normal run") +
                  " and an earlier one is not: spinup years and calendar years do not share an "
                  "axis");
    spinup = e.spinup;
    // The set sorts the years and drops duplicates: runs of 1990-1995 and 1993-1999 give the ten
    // years 1990 to 1999. A gap between runs stays a gap, as years that no run has are not added.
    for (int y = 0; y < e.years; ++y) calendar_years.insert(e.first_calendar_year + y);
    // Codes keep the order in which they are first met. The position in codes is also the position
    // in names and vars.
    for (int c : e.codes)
      if (std::find(codes.begin(), codes.end(), c) == codes.end())
        codes.push_back(c);
  }
  // A role gets a variable only if at least one run has a digest for it; the outer loop keeps the
  // order of kInputRoles whatever the order in the records.
  for (const char* role : kInputRoles)
    for (const run_entry& e : entries)
      if (e.sha256.count(role) != 0) {
        roles.push_back(role);
        break;
      }
  print_all(warnings, "warning: ");
  // From here on there is at least one run, which the run dimension and the chunk size below rely
  // on.
  if (runs.empty())
    return fail("the manifest " + manifest.string() + " has no runs");

  const std::vector<int> years(calendar_years.begin(), calendar_years.end());
  const std::size_t per_year = static_cast<std::size_t>(info.records_per_year);
  const std::size_t ntime = years.size() * per_year;
  const std::size_t nrun = runs.size();
  // With no year at all, 1 merely keeps the time units well formed.
  const int first_year = years.empty() ? 1 : years.front();
  int label_offset = 0;
  for (const run_entry& e : entries)
    if (e.setup)
      label_offset = e.year_label_offset;

  // The names this function defines itself, with the manifest columns and digests added below, are
  // handed to variable_names so that an output variable does not take one of them.
  std::vector<std::string> reserved = {"run",  "time",   "time_bnds", "year",
                                       "yday", "month",  "lat",       "lon",
                                       "alt",  "status", "message",   "exit_status"};
  for (const std::string& c : columns) reserved.push_back(column_variable(c));
  for (const std::string& r : roles) reserved.push_back(r + "_sha256");
  const std::vector<std::string> names = pindor_export::variable_names(codes, reserved);

  const bool lat_varies = varies(entries, [](const run_entry& e) { return e.lat; });
  const bool elev_varies = varies(entries, [](const run_entry& e) { return e.elev; });
  const bool lon_varies = varies(entries, [](const run_entry& e) { return e.lon; });
  // Two questions are kept apart: one known longitude is enough for a lon variable, but the
  // dataset is declared a timeSeries only if every run has one.
  const bool lon_known = std::all_of(entries.begin(), entries.end(),
                                     [](const run_entry& e) { return e.lon.has_value(); });
  const bool any_lon = std::any_of(entries.begin(), entries.end(),
                                   [](const run_entry& e) { return e.lon.has_value(); });

  const std::string temp = file.string() + ".partial";
  // Opening the file with stdio first gives the system's reason when the place cannot be written.
  // The empty file left behind is overwritten by nc_create through NC_CLOBBER.
  if (std::FILE* probe = std::fopen(temp.c_str(), "wb")) {
    std::fclose(probe);
  } else {
    return fail("cannot write " + temp + ": " + std::strerror(errno));
  }
  nc_writer nc;
  nc([&] { return nc_create(temp.c_str(), NC_CLOBBER | NC_NETCDF4, &nc.ncid); });
  nc.compress = true;
  // Noted before any definition, so that it tells whether the file was created even if a later
  // call fails; close needs to know this.
  const bool created = nc.ok();
  int run_dim = -1, time_dim = -1, nv_dim = -1;
  // A length of 0 is NC_UNLIMITED to NetCDF, so a dataset without any year gets an unlimited time
  // dimension with no records in it.
  nc([&] { return nc_def_dim(nc.ncid, "time", ntime, &time_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "run", nrun, &run_dim); });
  nc([&] { return nc_def_dim(nc.ncid, "nv", 2, &nv_dim); });

  // The ids are an auxiliary coordinate: CDO reads a coordinate variable of
  // the run dimension as numbers.
  const int run_var = nc.define("run_id", NC_STRING, {run_dim});
  nc.text(run_var, "long_name", "the run's id in the manifest");
  nc.text(run_var, "cf_role", "timeseries_id");

  char units[64];
  // "%04d" pads the year: 1990 gives "days since 1990-01-01 00:00:00" and year 1 gives 0001.
  std::snprintf(units, sizeof units, "days since %04d-01-01 00:00:00", first_year);
  const int time_var = nc.define("time", NC_DOUBLE, {time_dim});
  describe_time(nc, time_var, units, spinup.value_or(false));
  const int bnds_var = nc.define("time_bnds", NC_DOUBLE, {time_dim, nv_dim});
  nc.text(bnds_var, "long_name", "start and end of the period of each record");
  const int year_var = nc.define("year", NC_INT, {time_dim});
  nc.text(year_var, "long_name",
          spinup.value_or(false) ? "year of the spinup, counted from 0"
                                 : "simulation year (calendar year)");
  int period_var = -1;
  if (info.period_name != nullptr) {
    period_var = nc.define(info.period_name, NC_INT, {time_dim});
    nc.text(period_var, "long_name",
            info.kind == output_file_kind::daily ? "day of year (1-365)" : "month (1-12)");
  }

  // The names for the "coordinates" text are collected while the variables are defined: site_var
  // and the column loop add to it. The output variables use it, so they must be defined after all
  // of these.
  std::string coords = "run_id year";
  if (period_var >= 0)
    coords += std::string(" ") + info.period_name;
  auto site_var = [&](const char* name, bool along_run, const char* units_text,
                      const char* standard_name, const char* long_name) {
    // A value shared by all runs becomes a scalar without a dimension; otherwise there is one per
    // run, with a fill value for runs that lack it.
    const int var =
        along_run ? nc.define(name, NC_DOUBLE, {run_dim}) : nc.define(name, NC_DOUBLE, {});
    if (along_run)
      fill_value(nc, var, NC_DOUBLE);
    nc.text(var, "units", units_text);
    nc.text(var, "standard_name", standard_name);
    nc.text(var, "long_name", long_name);
    coords += std::string(" ") + name;
    return var;
  };
  const int lat_var =
      site_var("lat", lat_varies, "degrees_north", "latitude", "latitude of the site");
  const int lon_var = any_lon ? site_var("lon", lon_varies || !lon_known, "degrees_east",
                                         "longitude", "longitude of the site")
                              : -1;
  const int alt_var =
      site_var("alt", elev_varies, "m", "altitude", "elevation of the site above sea level");
  nc.text(alt_var, "positive", "up");
  nc.text(alt_var, "axis", "Z");

  std::vector<int> column_vars;
  for (const std::string& c : columns) {
    // A column unknown to the parameter table is stored as text and gets only the pindor_parameter
    // attribute.
    const parameter* p = find_parameter(c);
    const int var =
        nc.define(column_variable(c).c_str(), numeric(p) ? NC_DOUBLE : NC_STRING, {run_dim});
    if (numeric(p))
      fill_value(nc, var, NC_DOUBLE);
    nc.text(var, "pindor_parameter", c);
    if (p != nullptr) {
      nc.text(var, "long_name", p->meaning);
      if (numeric(p)) {
        nc.text_if(var, "units", pindor_export::parameter_cf_units(p->unit));
        nc.text_if(var, "pindor_units", p->unit);
      }
    }
    coords += " " + column_variable(c);
    column_vars.push_back(var);
  }
  const int status_var = nc.define("status", NC_STRING, {run_dim});
  nc.text(status_var, "long_name", "how the run ended: ok, failed, not run or outputs missing");
  const int exit_var = nc.define("exit_status", NC_INT, {run_dim});
  fill_value(nc, exit_var, NC_INT);
  nc.text(exit_var, "long_name", "the exit status pindor would have given the run");
  const int message_var = nc.define("message", NC_STRING, {run_dim});
  nc.text(message_var, "long_name",
          "the run's telling message: its first error, or its last warning when it ended well");
  std::vector<int> sha_vars;
  for (const std::string& r : roles) {
    const int var = nc.define((r + "_sha256").c_str(), NC_STRING, {run_dim});
    nc.text(var, "long_name", "SHA-256 of the run's " + r + " file (\"\" when it read none)");
    sha_vars.push_back(var);
  }

  // A chunk holds whole time series of as many runs as fit. For ten years of daily records ntime
  // is 3650, so 65536 / 3650 gives 17 runs, or 62050 floats. The bounds keep it from 1 to nrun,
  // because NetCDF rejects a chunk of 0 or one longer than a fixed dimension.
  const std::size_t run_chunk =
      std::clamp<std::size_t>(kChunkValues / std::max<std::size_t>(ntime, 1), 1, nrun);
  // A series longer than kChunkValues is split along time, and the division above then gives 0,
  // raised to one run per chunk.
  const std::size_t time_chunk = std::clamp<std::size_t>(ntime, 1, kChunkValues);
  std::vector<int> vars;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int var =
        nc.define_chunked(names[i].c_str(), NC_FLOAT, {time_dim, run_dim}, {time_chunk, run_chunk});
    fill_value(nc, var, NC_FLOAT);
    pindor_export::describe_output(nc, var, codes[i], info.kind, coords);
    vars.push_back(var);
  }

  nc.text(NC_GLOBAL, "title",
          "Pindor study " + manifest.stem().string() + ": " + info.title + " of " +
              std::to_string(nrun) + " runs");
  nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
  if (lon_known)
    nc.text(NC_GLOBAL, "featureType", "timeSeries");
  nc.text(NC_GLOBAL, "source", std::string("Pindor ") + pindor::project_version());
  nc.text(NC_GLOBAL, "pindor_version", pindor::project_version());
  nc.text(NC_GLOBAL, "model_version", pindor::model_version());
  nc.text(NC_GLOBAL, "manifest", manifest.string());
  nc.text(NC_GLOBAL, "manifest_sha256", manifest_sha);
  nc.text(NC_GLOBAL, "batch_directory", dir.string());
  nc.text(NC_GLOBAL, "history", o.history);
  // All variables and attributes are defined by now; only data follow.
  nc([&] { return nc_enddef(nc.ncid); });

  std::vector<std::string> ids, status_texts, messages;
  std::vector<int> exits;
  std::vector<double> lats, lons, elevs;
  for (std::size_t r = 0; r < nrun; ++r) {
    const run_entry& e = entries[r];
    ids.push_back(runs[r].id);
    status_texts.push_back(e.status);
    messages.push_back(e.message);
    exits.push_back(e.exit_status);
    lats.push_back(e.lat);
    // An unknown longitude becomes the fill value, which goes with the _FillValue that lon has
    // when it runs along the runs.
    lons.push_back(e.lon.value_or(NC_FILL_DOUBLE));
    elevs.push_back(e.elev);
  }
  put_strings(nc, run_var, ids);
  put_strings(nc, status_var, status_texts);
  put_strings(nc, message_var, messages);
  nc([&] { return nc_put_var_int(nc.ncid, exit_var, exits.data()); });
  // The vector always has one value per run. When lat is a scalar the library reads just the
  // first, which then stands for all of them; the same holds for lon and alt.
  nc([&] { return nc_put_var_double(nc.ncid, lat_var, lats.data()); });
  if (lon_var >= 0)
    nc([&] { return nc_put_var_double(nc.ncid, lon_var, lons.data()); });
  nc([&] { return nc_put_var_double(nc.ncid, alt_var, elevs.data()); });
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    for (const run_entry& e : entries) {
      // A run whose inputs could not be read has no column values: it gets an empty text or the
      // fill value, so that the later runs keep their index.
      texts.push_back(e.texts.empty() ? "" : e.texts[c]);
      numbers.push_back(e.numbers.empty() ? NC_FILL_DOUBLE : e.numbers[c]);
    }
    if (numeric(find_parameter(columns[c])))
      nc([&] { return nc_put_var_double(nc.ncid, column_vars[c], numbers.data()); });
    else
      put_strings(nc, column_vars[c], texts);
  }
  for (std::size_t i = 0; i < roles.size(); ++i) {
    std::vector<std::string> texts;
    for (const run_entry& e : entries) {
      const auto at = e.sha256.find(roles[i]);
      texts.push_back(at == e.sha256.end() ? "" : at->second);
    }
    put_strings(nc, sha_vars[i], texts);
  }

  // The time axis: the union of the runs' years, each with its records.
  std::vector<double> time(ntime), bounds(2 * ntime);
  std::vector<int> year(ntime), period(ntime);
  output_series proto;
  proto.info = &info;
  for (std::size_t u = 0; u < years.size(); ++u) {
    // Each calendar year is 365 days long on this axis, leap years included: with a first year of
    // 1990, the records of 1992 are shifted by 730 days.
    const double shift = static_cast<double>(years[u] - first_year) * kDaysPerYear;
    // proto stands for a series that begins in this very year, so k counts records within the
    // year. Its first year is a label and not a calendar year, hence the offset is taken off.
    proto.first_year = years[u] - label_offset;
    for (std::size_t k = 0; k < per_year; ++k) {
      const pindor_export::record_time t =
          pindor_export::time_of_record(proto, static_cast<std::int64_t>(k));
      const std::size_t at = u * per_year + k;
      time[at] = t.time + shift;
      bounds[2 * at] = t.start + shift;
      bounds[2 * at + 1] = t.end + shift;
      year[at] = t.year;
      period[at] = t.period;
    }
  }
  // Without records the vectors are empty and there is nothing to write.
  if (ntime > 0) {
    nc([&] { return nc_put_var_double(nc.ncid, time_var, time.data()); });
    nc([&] { return nc_put_var_double(nc.ncid, bnds_var, bounds.data()); });
    nc([&] { return nc_put_var_int(nc.ncid, year_var, year.data()); });
    if (period_var >= 0)
      nc([&] { return nc_put_var_int(nc.ncid, period_var, period.data()); });
  }

  // The values, run by run; where a run has no value the fill value stays.
  int read_failures = 0;
  std::vector<float> column;
  // Stops at the first NetCDF error, as the file will be discarded anyway and loading further runs
  // would be wasted.
  for (std::size_t r = 0; r < nrun && nc.ok(); ++r) {
    const run_entry& e = entries[r];
    if (!e.setup)
      continue;
    output_series s;
    // The same output was readable in the first pass, so a failure now means that it changed in
    // between. It is counted, and the whole dataset is given up below.
    if (pindor_export::load_output_series(*e.setup, info, s)) {
      ++read_failures;
      continue;
    }
    // The index of the run's first record on the shared axis. With years from 1990 and 365 records
    // a year, a run starting in 1995 begins at 5 * 365 = 1825. All years of a run are in the
    // sorted union, so they lie next to each other and one block holds them.
    const std::size_t first =
        static_cast<std::size_t>(
            std::lower_bound(years.begin(), years.end(), e.first_calendar_year) - years.begin()) *
        per_year;
    const std::size_t nrec = static_cast<std::size_t>(s.records());
    column.resize(nrec);
    for (std::size_t i = 0; i < s.codes.size(); ++i) {
      const std::size_t v = static_cast<std::size_t>(
          std::find(codes.begin(), codes.end(), s.codes[i]) - codes.begin());
      // The values are stored record by record with all codes side by side, so one code is picked
      // out with a stride: with 3 codes, record 2 of code 1 is at 2 * 3 + 1 = 7.
      for (std::size_t k = 0; k < nrec; ++k) column[k] = s.values[k * s.codes.size() + i];
      const std::size_t start[2] = {first, r};
      const std::size_t count[2] = {nrec, 1};
      nc([&] { return nc_put_vara_float(nc.ncid, vars[v], start, count, column.data()); });
    }
  }

  // Closing may still flush data, so its status is checked before the file gets its final name.
  const int status = nc.close(created);
  if (status != NC_NOERR || read_failures > 0) {
    unlink(temp.c_str());
    return fail(status != NC_NOERR ? "writing " + temp + ": " + nc_strerror(status)
                                   : "a run's output changed while it was read: nothing written");
  }
  // The temporary file lies beside the final one, so this stays within one directory, and on POSIX
  // it replaces an older dataset in one step.
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return fail("renaming " + temp + " to " + file.string() + ": " + why);
  }
  std::size_t ok = 0;
  for (const run_entry& e : entries) ok += e.setup ? 1 : 0;
  std::fprintf(stderr,
               "pindor-batch: %s: %zu runs, %zu with values, %zu variables of %zu records\n",
               file.c_str(), nrun, ok, codes.size(), ntime);
  return 0;
}

}  // namespace pindor_batch

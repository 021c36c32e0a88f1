// The outputs of a finished run as the export tools see them: the run's
// set-up read from its initialization file, and each binary output file as
// a series of records with their calendar positions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pindor_output_attributes.h"
#include "pindor_records.h"

namespace pindor {
class run_inputs;
struct parameter_setting;
}  // namespace pindor

namespace pindor_export {

// The four binary outputs of a run.
using output_kind = output_file_kind;

struct output_kind_info {
  output_kind kind;
  const char* suffix;                   // appended to the output prefix, e.g. ".dayout"
  int outputctrl::*wanted;              // the switch that asks for the file
  file outputctrl::*source;             // the file (its name)
  std::vector<int> outputctrl::*codes;  // the codes of its records
  const char* codes_block;              // the init-file block listing those codes
  int records_per_year;                 // 365, 12, 1 or 1
  const char* period_name;  // name of the second CSV column ("yday", "month") or nullptr
  const char* title;        // what the file holds, for the NetCDF title
};

// In the order the run creates the files.
extern const output_kind_info kOutputKinds[4];

// What the export needs from the initialization file of a run.
struct run_setup {
  std::string init_name;           // the initialization file, as given
  control ctrl;                    // simyears, simstartyear, spinup (the rest unused)
  siteconst sitec;                 // elevation (m) and latitude (degrees north)
  outputctrl output;               // prefix, switches, code lists, file names; no file open
  std::string met_name;            // the met file
  std::string met_first_line;      // its first line, without the line end
  std::filesystem::path base_dir;  // relative file names are taken from here ("": the current one)

  // The path of a file the run names: below base_dir unless absolute.
  std::string path(const std::string& name) const;
};

// Reads the whole initialization file with the run's own block readers, in
// the run's order, opening no output or restart file (the met, constants,
// CO2 and N-deposition files are only read, then closed). On failure the
// readers' messages are followed by one line naming the reader.
//   inputs    in: the run's inputs as pindor::read_inputs reads them (the readers take its
//             settings in place of their lines' words)
//   run       out: the set-up
//   messages  out: the readers' messages, appended (null: printed on standard output)
int read_run_init(const pindor::run_inputs& inputs, run_setup& run,
                  std::string* messages = nullptr);
// The same for an initialization file without settings, its file names
// taken from the current directory.
int read_run_init(const std::string& init_name, run_setup& run);

// What the first line of a met file says of its site when it reads
// "SITE: NAME (lat LAT lon LON), years ...", as the bundled met files and
// pindor-met write it.
struct met_site {
  std::string name;           // NAME
  std::string description;    // everything after "SITE: "
  std::optional<double> lat;  // degrees north
  std::optional<double> lon;  // degrees east
};

// The site of a met file's first line; nullopt when the line names none.
// Coordinates outside -90..90 and -180..360 are left out.
std::optional<met_site> parse_site_line(const std::string& line);

// The run's site as the NetCDF files locate it.
struct station {
  double lat = 0;             // degrees north, as the run used it
  double elev = 0;            // m above sea level, as the run used it
  std::optional<double> lon;  // degrees east; empty when unknown
  std::string name;           // the met file's site name; "" when it has none
  std::string description;    // the met file's description of the site, or ""
};

// The station of a run: latitude and elevation from its initialization
// file, name and description from its met file, and the longitude given
// (lon), else the met file's, unless that file places the site at another
// latitude. Warns on standard error when the longitude stays unknown.
station locate_station(const run_setup& run, std::optional<double> lon);

// Checks the run record beside the outputs (P.run.json): it must be there
// and say that the run completed (pindor::run_record_complete), and the code
// lists it says the outputs were written with must be those the
// initialization file lists now.
int check_run_record(const run_setup& run);

// The run record beside the outputs as one line of JSON; "" when there is
// none that reads.
std::string run_record_text(const run_setup& run);

// What a run record (P.run.json) says a run was made from: its
// initialization file, the absolute directory its file names are taken
// from, and its settings in order. "" or why the file says none of it.
std::string read_run_record_inputs(const std::string& record_path, std::string& init_name,
                                   std::string& base_dir,
                                   std::vector<pindor::parameter_setting>& settings);

// One binary output file of a run, checked against the run.
struct output_series {
  const output_kind_info* info = nullptr;
  std::string source;              // the binary file
  std::vector<int> codes;          // output codes of a record, in init-file order
  std::vector<std::string> names;  // one unique variable name per code
  int years = 0;                   // whole years of records
  int first_year = 0;              // year label of the first year (0 in a spinup)
  bool spinup = false;             // the years count through a spinup run
  int time_origin_year = 0;        // calendar year at which the time axis starts
  std::vector<float> values;       // records x codes, as written by the run

  std::int64_t records() const { return static_cast<std::int64_t>(years) * info->records_per_year; }
};

// The calendar position of record r of a series.
struct record_time {
  int year;      // year label: simstartyear + simulation year, or spinup year
  int period;    // day of year 1-365, month 1-12, or 0 for annual records
  double time;   // days since the start of the time axis: middle of the
                 // record's period, or the end of the year for annual values
  double start;  // days since the start of the axis: the period's first instant
  double end;    // and its last
};
record_time time_of_record(const output_series& s, std::int64_t r);

// The unique variable names of a list of codes: each code's table label,
// with "_2", "_3", ... added to a code listed more than once, none of them
// equal to a name in reserved.
std::vector<std::string> variable_names(const std::vector<int>& codes,
                                        const std::vector<std::string>& reserved);

// Reads one binary output of the run and checks it: its size must be a
// whole number of records, and it must hold every record of the run
// (simyears years, or whole years of a spinup run).
//   run   in: the set-up
//   info  in: which output
//   s     out: the series
int load_output_series(const run_setup& run, const output_kind_info& info, output_series& s);

// Writes a series as CSV: a header row "year[,yday|,month],<names>", then one
// row per record, each value printed with "%.9g" so that it reads back to the
// same float.
int write_csv(const output_series& s, const std::string& path);

// Writes a series as a NetCDF file (NetCDF-4 classic model, compressed,
// where the library writes NetCDF-4; 64-bit offset otherwise) that follows
// the CF conventions for one station's time series: the time coordinate
// (noleap calendar) with its bounds, the station's lat, lon, alt and name,
// year (and yday or month), one float variable per code with the
// attributes of output_var_attributes and pindor_code, and global
// attributes naming the run.
//   st       in: the station
//   history  in: the line of the history attribute
int write_netcdf(const output_series& s, const run_setup& run, const station& st,
                 const std::string& history, const std::string& path);

// A parameter's unit (the parameter table's) as UDUNITS reads it and the CF
// conventions write it ("kgC kgN-1": "kg kg-1"); "" for a unit it cannot read
// ("day of year").
std::string parameter_cf_units(const char* unit);

// The line of a file's history attribute: the time (UTC) and the command
// that made it, the program's name and its arguments after argv[0].
std::string history_line(const char* program, int argc, char** argv);

// What an export writes, and where.
struct export_request {
  bool csv = true;
  bool netcdf = true;
  std::string out;            // empty: the directory of the output prefix
  std::optional<double> lon;  // empty: from the met file
  bool quiet = false;         // no "Wrote" lines, the readers' messages kept back
  bool pecan = false;         // the PEcAn convention's yearly files instead
};

// The variables of the PEcAn convention that a daily output of the codes
// gives; the names of the others in left_out.
std::vector<const convention_variable*> pecan_variables_of(const std::vector<int>& codes,
                                                           std::vector<std::string>& left_out);

// The values of a convention variable over count records of s from first:
// the sum of its terms in double, times its factor, as float.
std::vector<float> convention_values(const convention_variable& v, const output_series& s,
                                     std::int64_t first, std::int64_t count);

// Writes the year year_index (from 0) of a daily series as a file of the
// PEcAn convention at path: time (days of the year, noleap), lat and lon of
// one point, the variables vars along (time, lat, lon).
int write_pecan_year(const output_series& s, int year_index, const station& st,
                     const std::vector<const convention_variable*>& vars,
                     const std::string& history, const std::string& path);

// Exports the binary outputs of the finished run of the inputs, as
// pindor-export does; 0 or 1 after printing why not on standard output.
int export_run(const pindor::run_inputs& inputs, const export_request& request,
               const std::string& history);

// The pindor-export program: argument list as main receives it; returns the
// exit status.
int export_main(int argc, char** argv);

}  // namespace pindor_export

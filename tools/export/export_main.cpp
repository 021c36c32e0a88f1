// The pindor-export program: reads the initialization file of a finished
// run, checks each binary output it wrote against the run, and writes every
// one as CSV and NetCDF. Every file is written under a temporary name and
// renamed only when all of them are complete, so a failure leaves no partial
// file and keeps earlier exports of the run as they were.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "pindor.h"
#include "pindor_program.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

const char* const kUsage =
    "usage: pindor-export INIT [--set NAME=VALUE ...] [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n"
    "       pindor-export --record P.run.json [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n";

const char* const kHelp =
    "pindor-export: writes the binary outputs of a finished pindor run as CSV and NetCDF files.\n"
    "\n"
    "usage: pindor-export INIT [--set NAME=VALUE ...] [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n"
    "       pindor-export --record P.run.json [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n"
    "\n"
    "  INIT             the initialization file of the run; run pindor-export from the\n"
    "                   directory pindor ran in, as the file names inside INIT are\n"
    "                   relative to it. The file is only read: no output is touched.\n"
    "  --set NAME=VALUE the settings the run was made with, as pindor took them\n"
    "                   (pindor INIT --set NAME=VALUE ...); may be given many times\n"
    "  --record P.run.json\n"
    "                   the run record beside the outputs: the initialization file,\n"
    "                   its directory and the settings are those it names, so that\n"
    "                   a run of pindor-batch or of a Slurm job exports as it stands\n"
    "  --format csv     write the CSV files only\n"
    "  --format netcdf  write the NetCDF files only (default: both formats)\n"
    "  --out DIR        write into DIR, made when missing (default: the directory of the\n"
    "                   output prefix)\n"
    "  --lon DEGREES_EAST\n"
    "                   the longitude of the site, -180 to 360 (default: the one on the\n"
    "                   met file's first line, SITE: NAME (lat LAT lon LON), ...)\n"
    "  --convention pecan\n"
    "                   write the daily output in the model-intercomparison convention\n"
    "                   of PEcAn instead: one file per year, DIR/YYYY.nc (default DIR:\n"
    "                   P_pecan beside the outputs), with GPP, NPP, AutoResp,\n"
    "                   HeteroResp, TotalResp, NEE, LAI, TotLivBiom, TotSoilCarb, TVeg,\n"
    "                   Evap and Qle (fluxes per second); docs/outputs.md gives the\n"
    "                   derivation of each and the daily codes it needs\n"
    "  --help           show this text\n"
    "\n"
    "With the output prefix P of OUTPUT_CONTROL, each binary output that the run\n"
    "wrote (P.dayout, P.monavgout, P.annavgout, P.annout) becomes NAME.csv and\n"
    "NAME.nc, NAME being its file name (e.g. P.dayout.csv). A CSV file has a header\n"
    "row of variable names: year, then yday (1-365) in daily and month (1-12) in\n"
    "monthly files, then one column per output code, named after its variable.\n"
    "A NetCDF file (CF conventions, the time series of one station) has a time axis\n"
    "(days of a 365-day calendar), the site's lat, lon, alt and station_name, the\n"
    "year and day or month of each record, and one variable per code with its\n"
    "units (UDUNITS), standard_name where one exists, long_name and pindor_code.\n"
    "Without a longitude the files have no lon, and a warning says so. A file that\n"
    "does not hold exactly the records of the run (a run that stopped early,\n"
    "another code list) is refused, and nothing is written.\n"
    "\n"
    "Examples:\n"
    "  cd examples && pindor-export enf_oakridge.ini\n"
    "  pindor-export run.ini --format csv --out exports\n"
    "  pindor-export run.ini --set output.prefix=out/r2 --set epc.leaf_cn=30\n"
    "  pindor-export --record study_runs/r001/enf.run.json --format netcdf\n"
    "  pindor-export run.ini --format netcdf --lon 8.55\n";

struct arguments : export_request {
  std::string init;
  std::vector<pindor::parameter_setting> settings;  // --set, in order
  std::string record;                               // --record: the run record
  bool help = false;
};

// The longitude that the whole of text writes, in degrees east from -180 to
// 360; nullopt for anything else.
std::optional<double> parse_longitude(const std::string& text) {
  char* end = nullptr;
  const double lon = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(lon) || lon < -180.0 || lon > 360.0)
    return std::nullopt;
  return lon;
}

// 0 with the arguments read; 1 after printing the reason and the usage line.
int parse_arguments(int argc, char** argv, arguments& a) {
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      a.help = true;
      return 0;
    }
    if (arg == "--format" || arg == "--out" || arg == "--lon" || arg == "--set" ||
        arg == "--record" || arg == "--convention") {
      if (i + 1 == argc) {
        std::printf("Error: %s needs a value\n%s", arg.c_str(), kUsage);
        return 1;
      }
      const std::string value = argv[++i];
      if (arg == "--set") {
        pindor::parameter_setting setting;
        if (const std::string why = pindor::parse_setting(value, setting); !why.empty()) {
          std::printf("Error: %s\n%s", why.c_str(), kUsage);
          return 1;
        }
        a.settings.push_back(setting);
      } else if (arg == "--record") {
        a.record = value;
      } else if (arg == "--convention") {
        if (value != "pecan") {
          std::printf("Error: unknown convention %s (pecan)\n%s", value.c_str(), kUsage);
          return 1;
        }
        a.pecan = true;
      } else if (arg == "--out") {
        a.out = value;
      } else if (arg == "--lon") {
        a.lon = parse_longitude(value);
        if (!a.lon) {
          std::printf("Error: --lon takes a longitude in degrees east, -180 to 360, not %s\n%s",
                      value.c_str(), kUsage);
          return 1;
        }
      } else if (value == "csv" || value == "netcdf") {
        a.csv = value == "csv";
        a.netcdf = value == "netcdf";
      } else {
        std::printf("Error: unknown format %s (csv or netcdf)\n%s", value.c_str(), kUsage);
        return 1;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::printf("Error: unknown option %s\n%s", arg.c_str(), kUsage);
      return 1;
    } else if (!a.init.empty()) {
      std::printf("Error: one initialization file only (%s and %s)\n%s", a.init.c_str(),
                  arg.c_str(), kUsage);
      return 1;
    } else {
      a.init = arg;
    }
  }
  if (!a.record.empty() && (!a.init.empty() || !a.settings.empty())) {
    std::printf(
        "Error: --record names the initialization file and the settings of the run: "
        "give neither beside it\n%s",
        kUsage);
    return 1;
  }
  if (a.init.empty() && a.record.empty()) {
    std::printf("Error: no initialization file given\n%s", kUsage);
    return 1;
  }
  return 0;
}

// The binary outputs the run asked for and wrote, checked; skips those that
// do not exist or have no codes, saying so.
int load_outputs(const run_setup& run, std::vector<output_series>& series) {
  bool asked = false;
  for (const output_kind_info& info : kOutputKinds) {
    if (run.output.*info.wanted == 0)
      continue;
    asked = true;
    const std::string name = run.path((run.output.*info.source).name);
    if (!std::filesystem::exists(name)) {
      std::printf("Skipping %s: the file does not exist\n", name.c_str());
      continue;
    }
    if ((run.output.*info.codes).empty()) {
      std::printf("Skipping %s: %s lists no codes\n", name.c_str(), info.codes_block);
      continue;
    }
    output_series s;
    if (load_output_series(run, info, s))
      return 1;
    series.push_back(std::move(s));
  }
  if (!asked) {
    std::printf("Error: %s asks for no binary output (the four output flags are 0)\n",
                run.init_name.c_str());
    return 1;
  }
  if (series.empty()) {
    std::printf("Error: no binary output of %s exists: run pindor on it first\n",
                run.init_name.c_str());
    return 1;
  }
  // A spinup run has no fixed length: its files must agree on it.
  for (const output_series& s : series) {
    if (s.years != series.front().years) {
      std::printf("Error: %s holds %d years but %s holds %d: the files are not from one run\n",
                  s.source.c_str(), s.years, series.front().source.c_str(), series.front().years);
      return 1;
    }
  }
  return 0;
}

// One file to write: its final name and the temporary one it is written to.
struct pending {
  std::string final_name;
  std::string temp_name;
};

// unlink, not remove: a directory in the way of a temporary name stays.
void remove_temporaries(const std::vector<pending>& files) {
  for (const pending& p : files) unlink(p.temp_name.c_str());
}

// The inputs of the run to export: the initialization file with the
// settings given, or those its run record names.
int read_export_inputs(const arguments& a, pindor::run_inputs& inputs) {
  std::string init = a.init;
  std::vector<pindor::parameter_setting> settings = a.settings;
  std::string base_dir;
  if (!a.record.empty()) {
    if (const std::string why = read_run_record_inputs(a.record, init, base_dir, settings);
        !why.empty()) {
      std::printf("Error: %s: nothing exported\n", why.c_str());
      return 1;
    }
  }
  if (const std::string why = pindor::read_inputs(init, settings, base_dir, inputs); !why.empty()) {
    std::printf("Error: %s: nothing exported\n", why.c_str());
    return 1;
  }
  return 0;
}

// One export file: the series it holds, its format and its names.
struct planned {
  const output_series* series;
  bool netcdf;
  pending names;
  int pecan_year = -1;  // the year of a file of the PEcAn convention, from 0
};

// The files of an export, each under its final and its temporary name.
std::vector<pindor::named_file> plan_outputs(const std::vector<planned>& plan) {
  std::vector<pindor::named_file> files;
  for (const planned& f : plan) {
    const char* format = f.netcdf ? "NetCDF" : "CSV";
    files.push_back({std::string(format) + " export", f.names.final_name});
    files.push_back({std::string("temporary ") + format + " export", f.names.temp_name});
  }
  return files;
}

// The first export file that is a file of the run (one it read or one it
// wrote) or another export file, as a sentence naming both; "" for none.
std::string export_clash(const pindor::run_inputs& inputs,
                         const std::vector<pindor::named_file>& exports) {
  std::vector<pindor::named_file> run_files = pindor::files_read(inputs);
  for (pindor::named_file& f : pindor::files_written(inputs)) run_files.push_back(std::move(f));
  return pindor::file_clash(run_files, exports);
}

}  // namespace

int export_run(const pindor::run_inputs& inputs, const export_request& a,
               const std::string& history) {
  run_setup run;
  std::string messages;
  if (read_run_init(inputs, run, a.quiet ? &messages : nullptr))
    return 1;
  namespace fs = std::filesystem;
  const fs::path prefix(run.path(run.output.outprefix));
  const fs::path prefix_dir = prefix.parent_path().empty() ? fs::path(".") : prefix.parent_path();
  // The files of the convention go into a directory of their own, P_pecan.
  const fs::path dir = !a.out.empty() ? fs::path(a.out)
                       : a.pecan      ? prefix_dir / (prefix.filename().string() + "_pecan")
                                      : prefix_dir;
  std::error_code ec;
  if (!fs::is_directory(prefix_dir, ec)) {
    std::printf("Error: the output directory %s does not exist\n", prefix_dir.string().c_str());
    return 1;
  }
  std::vector<output_series> series;
  if (check_run_record(run) || load_outputs(run, series))
    return 1;
  const output_series* daily = nullptr;
  for (const output_series& s : series)
    if (s.info->kind == output_kind::daily)
      daily = &s;
  std::vector<const convention_variable*> convention;
  if (a.pecan) {
    std::vector<std::string> left_out;
    if (daily != nullptr)
      convention = pecan_variables_of(daily->codes, left_out);
    if (convention.empty()) {
      std::printf(
          "Error: the PEcAn convention is derived from the daily output, which %s: "
          "nothing exported\n",
          daily == nullptr ? "the run did not write" : "holds none of the codes it needs");
      return 1;
    }
    if (!left_out.empty()) {
      std::string names;
      for (const std::string& n : left_out) names += " " + n;
      std::fprintf(stderr,
                   "Note: the daily output lacks the codes of%s, which are left out "
                   "(docs/outputs.md lists the codes of each)\n",
                   names.c_str());
    }
  }
  // An output directory named with --out (or the convention's) is made when it is missing.
  if (dir != prefix_dir && !fs::is_directory(dir, ec) && (!fs::create_directories(dir, ec) || ec)) {
    std::printf("Error: cannot create the output directory %s: %s\n", dir.string().c_str(),
                ec ? ec.message().c_str() : "it is in the way of a file");
    return 1;
  }
  const station st = a.netcdf || a.pecan ? locate_station(run, a.lon) : station{};
  if (a.pecan && !st.lon) {
    std::printf(
        "Error: the PEcAn convention places the site by its longitude, which is "
        "unknown: give it with --lon DEGREES_EAST: nothing exported\n");
    return 1;
  }

  std::vector<planned> plan;
  for (int y = 0; a.pecan && y < daily->years; ++y) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.nc", daily->first_year + y);
    const std::string path = (dir / name).string();
    plan.push_back({daily, true, {path, path + ".partial"}, y});
  }
  for (const output_series& s : series) {
    if (a.pecan)
      break;
    const std::string base = (dir / (prefix.filename().string() + s.info->suffix)).string();
    for (const bool netcdf : {false, true})
      if (netcdf ? a.netcdf : a.csv) {
        const std::string name = base + (netcdf ? ".nc" : ".csv");
        plan.push_back({&s, netcdf, {name, name + ".partial"}});
      }
  }
  if (const std::string clash = export_clash(inputs, plan_outputs(plan)); !clash.empty()) {
    std::printf("Error: %s: nothing exported\n", clash.c_str());
    return 1;
  }
  std::vector<pending> files;
  for (const planned& f : plan) {
    const std::string& name = f.names.final_name;
    if (fs::is_directory(name, ec)) {
      remove_temporaries(files);
      std::printf("Error: %s is a directory: nothing exported\n", name.c_str());
      return 1;
    }
    files.push_back(f.names);
    const std::string& temp = f.names.temp_name;
    if (f.pecan_year >= 0 ? write_pecan_year(*f.series, f.pecan_year, st, convention, history, temp)
        : f.netcdf        ? write_netcdf(*f.series, run, st, history, temp)
                          : write_csv(*f.series, temp)) {
      remove_temporaries(files);
      std::printf("Error: nothing exported\n");
      return 1;
    }
  }
  for (std::size_t i = 0; i < files.size(); i++) {
    if (std::rename(files[i].temp_name.c_str(), files[i].final_name.c_str()) != 0) {
      std::printf("Error renaming %s to %s: %s\n", files[i].temp_name.c_str(),
                  files[i].final_name.c_str(), std::strerror(errno));
      remove_temporaries(
          std::vector<pending>(files.begin() + static_cast<std::ptrdiff_t>(i), files.end()));
      return 1;
    }
  }
  if (!a.quiet)
    for (const pending& p : files) std::printf("Wrote %s\n", p.final_name.c_str());
  return 0;
}

namespace {

int run_export(const arguments& a, const std::string& history) {
  pindor::run_inputs inputs;
  if (read_export_inputs(a, inputs))
    return 1;
  return export_run(inputs, a, history);
}

}  // namespace

int export_main(int argc, char** argv) {
  if (const int status = pindor_program::standard_options({"pindor-export", kHelp}, argc, argv,
                                                          {{"--format", true},
                                                           {"--out", true},
                                                           {"--lon", true},
                                                           {"--set", true},
                                                           {"--record", true},
                                                           {"--convention", true}});
      status >= 0)
    return status;
  arguments a;
  if (parse_arguments(argc, argv, a))
    return 1;
  if (a.help) {
    std::printf("%s", kHelp);
    return 0;
  }
  return run_export(a, history_line("pindor-export", argc, argv));
}

}  // namespace pindor_export

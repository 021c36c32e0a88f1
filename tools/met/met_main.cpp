// The pindor-met program: reads a weather download or table, converts it
// and writes the met file to standard output or, under a temporary name
// renamed when complete, to the file given with -o. Nothing is written when
// anything fails, and the input file is never written over.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "met_convert.h"
#include "met_io.h"
#include "met_netcdf.h"
#include "met_rows.h"
#include "pindor_files.h"
#include "pindor_program.h"

namespace pindor_met {

// The command line as a shell would take it back: the program's name, then
// each argument, in single quotes where it holds anything but letters,
// digits and @%_+=:,./-.
std::string command_line(int argc, char** argv) {
  std::string line = "pindor-met";
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    const bool plain = !arg.empty() && arg.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789@%_+=:,./-") == std::string::npos;
    if (plain) {
      line += " " + arg;
      continue;
    }
    line += " '";
    for (char c : arg) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  return line;
}

// "Y1-Y2" or "Y": years 1 to 9999, the first not after the last.
int read_years(const std::string& value, year_range& years) {
  const size_t dash = value.find('-');
  const std::string first = value.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : value.substr(dash + 1);
  for (const std::string& y : {first, last})
    if (y.empty() || y.size() > 4 || y.find_first_not_of("0123456789") != std::string::npos)
      return 1;
  const year_range r{std::stoi(first), std::stoi(last)};
  if (r.first < 1 || r.first > r.last)
    return 1;
  years = r;
  return 0;
}

int screen_arguments(int argc, char** argv, int first, bool& help, std::string& error) {
  for (int i = first; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return 0;
    }
    for (char c : arg) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        error = "argument " + std::to_string(i) +
                " holds a control character (the met file's header names the command)";
        return 1;
      }
    }
  }
  return 0;
}

int read_input(const std::string& path, std::string& text, std::string& error) {
  if (const std::string why = pindor::read_text_input(path, text); !why.empty()) {
    error = "cannot read " + path + ": " + why;
    return 1;
  }
  return 0;
}

// Writes text to path through a temporary file beside it, created anew
// (never an existing file) and renamed over path when complete.
int write_output(const std::string& path, const std::string& shown,
                 const std::vector<std::string>& inputs, const std::string& text,
                 std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& input : inputs) {
    if (fs::exists(path, ec) && fs::equivalent(path, input, ec)) {
      error = shown + " is the input file: choose another name (the input is never written over)";
      return 1;
    }
  }
  if (fs::is_directory(path, ec)) {
    error = shown + " is a directory";
    return 1;
  }
  const std::string temp = path + ".partial-" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return 1;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return 1;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return 1;
  }
  return 0;
}

namespace {

const char* const kUsage =
    "usage: pindor-met daymet FILE.csv [options]\n"
    "       pindor-met silo FILE.met [options]\n"
    "       pindor-met csv FILE --columns LIST [options]\n"
    "       pindor-met netcdf FILE.nc... (--lat LAT --lon LON | --sites SITES.csv --out DIR)\n"
    "       pindor-met --help\n";

std::string help_text() {
  return std::string(
             "pindor-met: converts daily weather to a pindor met file.\n"
             "\n") +
         kUsage +
         "\n"
         "Sources:\n"
         "  daymet  a Daymet single-pixel CSV file (year, yday, dayl, prcp, srad, swe, tmax,\n"
         "          tmin, vp), 365 days a year as Daymet numbers them (31 December is left\n"
         "          out of leap years). Daylength, the daylight-average shortwave srad and\n"
         "          the vapour pressure are taken as given.\n"
         "  silo    a SILO weather file in the APSIM .met layout (year, day, radn, maxt,\n"
         "          mint, rain, evap, vp, code). 29 February is dropped and the days after\n"
         "          it renumbered; the daylength is the astronomical one (FAO-56) from the\n"
         "          latitude and the calendar day of year; the daylight-average shortwave\n"
         "          is radn / daylength; the 09:00 vapour pressure stands for the day.\n"
         "  csv     a daily table of your own, its columns named by --columns.\n"
         "  netcdf  CF-convention daily weather on a grid or at stations, for a point or\n"
         "          for every site of a table (see pindor-met netcdf --help).\n"
         "\n"
         "Options:\n"
         "  -o OUT           write the met file to OUT (default: standard output); OUT is\n"
         "                   written whole or not at all, and never over the input file\n"
         "  --site NAME      the site's name for the header (default: the SILO station,\n"
         "                   or the file's name)\n"
         "  --data TEXT      what the data are, for the header (default: the source)\n"
         "  --years Y1-Y2    keep only these years (or --years Y), which must be whole in\n"
         "                   the file; without it every year of the file must be whole\n"
         "  --lat DEGREES    latitude, degrees north, where the file gives none\n"
         "  --lon DEGREES    longitude, degrees east, where the file gives none\n"
         "  --help           show this text\n"
         "Options of csv:\n"
         "  --columns LIST   the table's columns in order, separated by commas, each\n"
         "                   quantity with its unit after a colon, for example\n"
         "                   date,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:hPa\n"
         "  --calendar gregorian|noleap\n"
         "                   gregorian (default): leap years have 366 days and 29 February\n"
         "                   is dropped; noleap: every year has 365 days, taken as they are\n"
         "  --skip N         lines before the first day line (default 1, a row of names);\n"
         "                   blank lines and lines starting with # are passed over\n"
         "  Fields are separated by commas, semicolons, tabs or blanks, as the first day\n"
         "  line shows; the days are given by date, by year and yday, or by year, month\n"
         "  and day; tmax, tmin, prcp, one of srad, swmean and swavgfd and one of vp and\n"
         "  tdew are needed; without dayl the daylength comes from --lat.\n"
         "\n"
         "Columns of csv and their units:\n" +
         columns_help() +
         "\n"
         "Output: four header lines (SITE, MADE_BY with this command, COLUMNS, UNITS: set 4\n"
         "header lines in MET_INPUT), then one line a day of 365-day years: year yday tmax\n"
         "tmin tday prcp vpd swavgfd dayl, with tday = tavg + 0.212 (tmax - tavg), tavg =\n"
         "(tmax + tmin) / 2, vpd = es(tday) - ea not below 0, es(T) = 610.8 exp(17.27 T /\n"
         "(T + 237.3)) Pa (FAO-56), prcp in cm.\n"
         "\n"
         "Refused with the file's line, and nothing written: a missing, repeated or\n"
         "out-of-order day, a partial year, a missing or non-numeric value, a wrong number\n"
         "of fields, negative precipitation, radiation or vapour pressure, a daylength\n"
         "outside 0 to 86400 s, an air temperature outside -100 to 70 degC. A day with\n"
         "tmin above tmax is kept, with a warning on standard error. Exit status 0 when\n"
         "the met file is written, 1 otherwise.\n"
         "\n"
         "Examples:\n"
         "  pindor-met daymet daymet.csv --site 'Oak Ridge, Tennessee, USA' -o oakridge.mtc\n"
         "  pindor-met silo Roma.met --years 2020-2024 -o roma_2020_2024.mtc\n"
         "  pindor-met csv station.csv --columns date,tmax:degC,tmin:degC,prcp:mm,"
         "srad:MJ/m2,vp:hPa \\\n"
         "      --lat -26.55 --lon 148.77 -o station.mtc\n";
}

struct arguments {
  std::string source;  // daymet, silo or csv
  std::string input;
  std::string output;  // empty: standard output
  convert_options options;
  table_layout layout;
  bool help = false;
};

// The options as given, before they are read.
struct given_options {
  std::optional<std::string> output, site, data, years, lat, lon, columns, cal, skip;
};

struct option_entry {
  const char* name;
  std::optional<std::string> given_options::*value;
  bool csv_only;
};

constexpr option_entry kOptions[] = {
    {"-o", &given_options::output, false},     {"--output", &given_options::output, false},
    {"--site", &given_options::site, false},   {"--data", &given_options::data, false},
    {"--years", &given_options::years, false}, {"--lat", &given_options::lat, false},
    {"--lon", &given_options::lon, false},     {"--columns", &given_options::columns, true},
    {"--calendar", &given_options::cal, true}, {"--skip", &given_options::skip, true},
};

int read_coordinate(const std::optional<std::string>& given, const char* option,
                    std::optional<double>& value, std::string& error) {
  if (!given)
    return 0;
  double v = 0.0;
  if (read_number(*given, v) != number_status::ok) {
    error = std::string(option) + " " + *given + ": expected a number of degrees";
    return 1;
  }
  value = v;
  return 0;
}

int parse_arguments(int argc, char** argv, arguments& a, std::string& error) {
  if (screen_arguments(argc, argv, 1, a.help, error) || a.help)
    return error.empty() ? 0 : 1;
  given_options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    const option_entry* opt = nullptr;
    for (const option_entry& e : kOptions)
      if (arg == e.name)
        opt = &e;
    if (!opt) {
      if (arg.size() > 1 && arg[0] == '-') {
        error = "unknown option " + arg;
        return 1;
      }
      positional.push_back(arg);
      continue;
    }
    if (i + 1 == argc) {
      error = arg + " needs a value";
      return 1;
    }
    std::optional<std::string>& value = o.*opt->value;
    if (value) {
      error = arg + " is given twice";
      return 1;
    }
    value = argv[++i];
  }
  if (positional.empty()) {
    error = "no source given (daymet, silo, csv or netcdf)";
    return 1;
  }
  a.source = positional[0];
  if (a.source != "daymet" && a.source != "silo" && a.source != "csv") {
    error = "unknown source " + a.source + " (daymet, silo, csv or netcdf)";
    return 1;
  }
  if (positional.size() != 2) {
    error = positional.size() == 1
                ? "no input file given"
                : "one input file only (" + positional[1] + " and " + positional[2] + ")";
    return 1;
  }
  a.input = positional[1];
  for (const option_entry& e : kOptions) {
    if (e.csv_only && (o.*e.value) && a.source != "csv") {
      error = std::string(e.name) + " applies to csv tables only";
      return 1;
    }
  }
  if (o.output && o.output->empty()) {
    error = "-o needs a file name";
    return 1;
  }
  a.output = o.output.value_or("");
  a.options.site = o.site.value_or("");
  a.options.data = o.data.value_or("");
  if (o.years && read_years(*o.years, a.options.years)) {
    error = "--years " + *o.years + ": expected Y1-Y2 (e.g. 2020-2024) or one year";
    return 1;
  }
  if (read_coordinate(o.lat, "--lat", a.options.lat, error) ||
      read_coordinate(o.lon, "--lon", a.options.lon, error))
    return 1;
  if (a.source == "csv") {
    if (!o.columns) {
      error = "csv needs --columns (see pindor-met --help)";
      return 1;
    }
    if (o.cal && *o.cal != "gregorian" && *o.cal != "noleap") {
      error = "--calendar " + *o.cal + ": expected gregorian or noleap";
      return 1;
    }
    if (parse_columns(*o.columns, a.layout, error))
      return 1;
    a.layout.cal = o.cal == "noleap" ? calendar::noleap : calendar::gregorian;
    if (o.skip) {
      if (o.skip->empty() || o.skip->size() > 6 ||
          o.skip->find_first_not_of("0123456789") != std::string::npos) {
        error = "--skip " + *o.skip + ": expected a number of lines";
        return 1;
      }
      a.layout.skip = std::stoi(*o.skip);
    }
  }
  a.options.command = command_line(argc, argv);
  return 0;
}

int run(const arguments& a, std::string& error) {
  std::string text;
  if (read_input(a.input, text, error))
    return 1;
  met_source src;
  const year_range& years = a.options.years;
  if ((a.source == "daymet" && read_daymet(a.input, text, years, src, error)) ||
      (a.source == "silo" && read_silo(a.input, text, years, src, error)) ||
      (a.source == "csv" && read_table(a.input, text, a.layout, years, src, error)))
    return 1;
  met_file met;
  std::vector<std::string> warnings;
  const int status = convert(src, a.options, met, warnings, error);
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  if (status)
    return 1;
  if (a.output.empty()) {
    if (std::fwrite(met.text.data(), 1, met.text.size(), stdout) != met.text.size() ||
        std::fflush(stdout) != 0) {
      error = "cannot write the met file to standard output";
      return 1;
    }
    return 0;
  }
  if (write_output(a.output, "-o " + a.output, {a.input}, met.text, error))
    return 1;
  std::printf("Wrote %s: years %d-%d, %d days\n", a.output.c_str(), met.first_year, met.last_year,
              met.days);
  return 0;
}

}  // namespace

int met_main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "netcdf")
    return netcdf_main(argc, argv);
  std::vector<pindor_program::option> known;
  for (const option_entry& e : kOptions) known.push_back({e.name, true});
  const std::string help = help_text();
  if (const int status = pindor_program::standard_options({"pindor-met", help}, argc, argv, known);
      status >= 0)
    return status;
  arguments a;
  std::string error;
  if (parse_arguments(argc, argv, a, error)) {
    std::fprintf(stderr, "Error: %s\n%s", error.c_str(), kUsage);
    return 1;
  }
  if (a.help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (run(a, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace pindor_met

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/checked_run.h"
#include "export_support.h"
#include "pindor_output_attributes.h"
#include "pindor_output_table.h"
#include "run_outputs.h"
#include "tools/udunits_support.h"

using export_test::kBinaryOutputs;
using export_test::listing;
using export_test::run_export;
using pindor_test::RunResult;
using pindor_test::Site;

namespace {

const char* const kUsage =
    "usage: pindor-export INIT [--set NAME=VALUE ...] [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n"
    "       pindor-export --record P.run.json [--format csv|netcdf] [--out DIR]\n"
    "                     [--lon DEGREES_EAST] [--convention pecan]\n";

// What every export of the driver site prints when it succeeds.
std::string wrote(const std::string& dir, bool csv, bool netcdf) {
  std::string out = pindor_test::kEpcSumLine;
  for (const char* name : {"run.dayout", "run.monavgout", "run.annavgout", "run.annout"}) {
    if (csv)
      out += "Wrote " + dir + "/" + name + ".csv\n";
    if (netcdf)
      out += "Wrote " + dir + "/" + name + ".nc\n";
  }
  return out;
}

// A CSV file as its header names and rows of fields.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string f;
  while (std::getline(in, f, ',')) fields.push_back(f);
  return fields;
}

Csv read_csv(const std::string& path) {
  Csv c;
  std::istringstream in(pindor_test::read_file(path));
  std::string line;
  if (std::getline(in, line))
    c.header = split(line);
  while (std::getline(in, line)) c.rows.push_back(split(line));
  return c;
}

std::vector<std::string> labels(const std::vector<int>& codes) {
  std::vector<std::string> names;
  for (int code : codes) names.push_back(output_var_label(*find_output_var(code)));
  return names;
}

const std::vector<int> kDayCodes = {20, 509, 623, 620, 621, 626, 43, 307};
const std::vector<int> kAnnCodes = {636, 637, 638, 639, 545};

// The binary outputs' files, their leading columns and codes.
struct Output {
  const char* name;
  std::vector<std::string> columns;
  const std::vector<int>* codes;
  int per_year;
};
const Output kOutputs[] = {
    {"run.dayout", {"year", "yday"}, &kDayCodes, 365},
    {"run.monavgout", {"year", "month"}, &kDayCodes, 12},
    {"run.annavgout", {"year"}, &kDayCodes, 1},
    {"run.annout", {"year"}, &kAnnCodes, 1},
};

// A text attribute of a variable (nullptr: a global attribute) of an open
// NetCDF file; "<none>" when there is no such attribute.
std::string text_attribute(int nc, const char* var, const char* name) {
  int id = NC_GLOBAL;
  std::size_t len = 0;
  if ((var != nullptr && nc_inq_varid(nc, var, &id) != NC_NOERR) ||
      nc_inq_attlen(nc, id, name, &len) != NC_NOERR)
    return "<none>";
  std::string text(len, '\0');
  nc_get_att_text(nc, id, name, text.data());
  return text;
}

// The driver site after a complete two-year run.
struct FinishedRun {
  Site site;
  FinishedRun() {
    const RunResult r = site.run();
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // Every file of out/ with its contents (directories left out).
  std::map<std::string, std::string> out_files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : listing(site.path("out")))
      if (std::filesystem::is_regular_file(site.path("out/" + name)))
        files[name] = site.contents("out/" + name);
    return files;
  }
};

}  // namespace

// Export, then read back: the CSV fields and the NetCDF variables are the
// run's binary floats, bit for bit, in the order of the code lists.
TEST(ExportMain, RoundTripGivesBackTheBinaryValues) {
  FinishedRun run;
  const RunResult r = run_export("run.ini", run.site.path(""));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, wrote("out", true, true));

  for (const Output& o : kOutputs) {
    const std::vector<float> floats = run.site.floats(std::string("out/") + o.name);
    const std::size_t ncodes = o.codes->size();
    const std::size_t nrec = floats.size() / ncodes;
    ASSERT_EQ(nrec, static_cast<std::size_t>(2 * o.per_year)) << o.name;

    const Csv csv = read_csv(run.site.path(std::string("out/") + o.name + ".csv"));
    std::vector<std::string> header = o.columns;
    for (const std::string& l : labels(*o.codes)) header.push_back(l);
    EXPECT_EQ(csv.header, header) << o.name;
    ASSERT_EQ(csv.rows.size(), nrec) << o.name;
    const std::size_t lead = o.columns.size();
    for (std::size_t rec = 0; rec < nrec; rec++) {
      const std::vector<std::string>& row = csv.rows[rec];
      ASSERT_EQ(row.size(), lead + ncodes);
      EXPECT_EQ(row[0], std::to_string(1925 + rec / o.per_year)) << o.name << rec;
      if (lead == 2) {
        EXPECT_EQ(row[1], std::to_string(rec % o.per_year + 1)) << o.name << rec;
      }
      for (std::size_t i = 0; i < ncodes; i++) {
        const float want = floats[rec * ncodes + i];
        const float got = std::strtof(row[lead + i].c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << o.name << " " << rec << " " << i;
      }
    }

    int nc = -1;
    ASSERT_EQ(nc_open(run.site.path(std::string("out/") + o.name + ".nc").c_str(), NC_NOWRITE, &nc),
              NC_NOERR);
    const std::vector<std::string> names = labels(*o.codes);
    for (std::size_t i = 0; i < ncodes; i++) {
      int var = -1;
      ASSERT_EQ(nc_inq_varid(nc, names[i].c_str(), &var), NC_NOERR) << names[i];
      std::vector<float> got(nrec);
      ASSERT_EQ(nc_get_var_float(nc, var, got.data()), NC_NOERR);
      for (std::size_t rec = 0; rec < nrec; rec++)
        EXPECT_EQ(got[rec], floats[rec * ncodes + i]) << o.name << " " << names[i] << rec;
    }
    EXPECT_EQ(text_attribute(nc, "time", "units"), "days since 1925-01-01 00:00:00");
    EXPECT_EQ(text_attribute(nc, nullptr, "init_file"), "run.ini");
    nc_close(nc);
  }
  // The run's own files are as the run left them.
  for (const std::string& name : kBinaryOutputs)
    EXPECT_TRUE(run.site.exists("out/" + name)) << name;
}

// Every variable of every exported NetCDF file, with every code of the output
// table switched on: its units are the table's with a factor of exactly 1
// (UDUNITS converts 1 to 1 and 0 to 0, not merely convertible units) and its
// values are the binary floats, bit for bit.
TEST(ExportMain, EveryNetcdfVariableHoldsTheBinaryValuesInTheTableUnits) {
  const pindor_test::Udunits udunits;
  ASSERT_TRUE(udunits.loaded()) << "the UDUNITS-2 database could not be read";
  std::vector<int> codes;
  for (const output_var& v : output_vars) codes.push_back(v.code);
  Site site;
  site.set_codes(codes, codes);
  const RunResult run = site.run();
  ASSERT_EQ(run.status, 0) << run.output;
  const RunResult r = run_export("run.ini --format netcdf", site.path(""));
  ASSERT_EQ(r.status, 0) << r.output;

  for (const Output& o : kOutputs) {
    const std::vector<float> floats = site.floats(std::string("out/") + o.name);
    const std::size_t nrec = floats.size() / codes.size();
    ASSERT_EQ(nrec, static_cast<std::size_t>(2 * o.per_year)) << o.name;
    int nc = -1;
    ASSERT_EQ(nc_open(site.path(std::string("out/") + o.name + ".nc").c_str(), NC_NOWRITE, &nc),
              NC_NOERR);
    int nvars = 0;
    ASSERT_EQ(nc_inq_nvars(nc, &nvars), NC_NOERR);
    std::set<int> seen;
    for (int var = 0; var < nvars; var++) {
      int code = -1;
      if (nc_get_att_int(nc, var, "pindor_code", &code) != NC_NOERR)
        continue;  // a coordinate
      char name[NC_MAX_NAME + 1] = {};
      ASSERT_EQ(nc_inq_varname(nc, var, name), NC_NOERR);
      const auto column =
          static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
      ASSERT_LT(column, codes.size()) << o.name << " " << name << ": code " << code;
      EXPECT_TRUE(seen.insert(code).second) << o.name << " " << name << ": code " << code;

      const std::string table = find_output_var(code)->units;
      const std::string file = text_attribute(nc, name, "units");
      const std::string what =
          std::string(o.name) + ".nc " + name + ": table \"" + table + "\", file \"" + file + "\"";
      EXPECT_EQ(udunits.convert(pindor_test::udunits_spelling(table), file, 1.0), 1.0) << what;
      EXPECT_EQ(udunits.convert(pindor_test::udunits_spelling(table), file, 0.0), 0.0) << what;

      std::vector<float> got(nrec);
      ASSERT_EQ(nc_get_var_float(nc, var, got.data()), NC_NOERR);
      for (std::size_t rec = 0; rec < nrec; rec++) {
        const float want = floats[rec * codes.size() + column];
        if (std::memcmp(&got[rec], &want, sizeof want) != 0) {
          ADD_FAILURE() << what << ": record " << rec << " is " << got[rec] << ", the binary "
                        << want;
          break;
        }
      }
    }
    EXPECT_EQ(seen.size(), codes.size()) << o.name;
    nc_close(nc);
  }
}

// The NetCDF variables of the export of a binary output, read back, are
// the binary file's floats, bit for bit.
void expect_netcdf_holds(const std::string& nc_path, const std::vector<float>& floats,
                         const std::vector<int>& codes) {
  int nc = -1;
  ASSERT_EQ(nc_open(nc_path.c_str(), NC_NOWRITE, &nc), NC_NOERR) << nc_path;
  const std::size_t nrec = floats.size() / codes.size();
  const std::vector<std::string> names = labels(codes);
  for (std::size_t i = 0; i < codes.size(); i++) {
    int var = -1;
    ASSERT_EQ(nc_inq_varid(nc, names[i].c_str(), &var), NC_NOERR) << names[i];
    std::vector<float> got(nrec);
    ASSERT_EQ(nc_get_var_float(nc, var, got.data()), NC_NOERR);
    for (std::size_t rec = 0; rec < nrec; rec++)
      ASSERT_EQ(got[rec], floats[rec * codes.size() + i]) << nc_path << " " << names[i] << rec;
  }
  nc_close(nc);
}

// A run made with --set exports with the same settings, and from its run
// record alone from any directory; the settings are refused as pindor
// refuses them.
TEST(ExportMain, RunsMadeWithSettingsExportByTheirSettingsOrTheirRecord) {
  Site site;
  const std::string settings = "--set output.prefix=out/leaf30 --set epc.leaf_cn=30";
  ASSERT_EQ(site.run(settings).status, 0);
  RunResult r = run_export("run.ini " + settings + " --format netcdf --out by_set", site.path(""));
  ASSERT_EQ(r.status, 0) << r.output;
  // From elsewhere, by the record: the record names the run's directory.
  r = run_export(
      "--record " + site.path("out/leaf30.run.json") + " --out " + site.path("by_record"), "/");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const Output& o : kOutputs) {
    const std::string name = std::string("leaf30") + (o.name + 3);  // run.dayout: leaf30.dayout
    const std::vector<float> floats = site.floats("out/" + name);
    expect_netcdf_holds(site.path("by_set/" + name + ".nc"), floats, *o.codes);
    expect_netcdf_holds(site.path("by_record/" + name + ".nc"), floats, *o.codes);
  }
  // Without the settings, the prefix is another run's: nothing to export.
  EXPECT_EQ(run_export("run.ini --set epc.leaf_cn=30 --format csv", site.path("")).status, 1);

  const struct {
    const char* args;
    const char* output;
  } refusals[] = {
      {"run.ini --set epc.leaf_cn", "Error: --set epc.leaf_cn: a setting is NAME=VALUE\n"},
      {"run.ini --set epc.no_such=1", nullptr},
      {"run.ini --set epc.leaf_cn=thirty", nullptr},
      {"--record out/leaf30.run.json run.ini",
       "Error: --record names the initialization file and the settings of the run: give neither "
       "beside it\n"},
      {"--record run.ini",
       "Error: run.ini is not the run record of a pindor run: nothing exported\n"},
  };
  for (const auto& c : refusals) {
    r = run_export(c.args, site.path(""));
    EXPECT_EQ(r.status, 1) << c.args;
    if (c.output != nullptr) {
      EXPECT_EQ(r.output.substr(0, std::strlen(c.output)), c.output) << c.args;
    } else {
      EXPECT_NE(r.output.find("Error: "), std::string::npos) << c.args << r.output;
    }
  }
}

// The PEcAn convention: a file per year whose variables are what their
// derivations say of the daily output; respiration adds up and NEE is -NEP.
TEST(ExportMain, ThePecanConventionHoldsWhatItsDerivationsSay) {
  Site site;
  const std::vector<int> codes = {623, 620, 624, 625, 626, 621, 509, 636,
                                  637, 638, 43,  38,  42,  40,  20};
  site.set_codes(codes, kAnnCodes);
  ASSERT_EQ(site.run().status, 0);
  const RunResult r = run_export("run.ini --convention pecan 2>/dev/null", site.path(""));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(listing(site.path("out/run_pecan")), (std::vector<std::string>{"1925.nc", "1926.nc"}));

  const std::vector<float> floats = site.floats("out/run.dayout");
  auto column = [&](int code, std::size_t day) {
    const std::size_t k =
        static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    return static_cast<double>(floats[day * codes.size() + k]);
  };
  for (int year = 0; year < 2; ++year) {
    int nc = -1;
    const std::string path = site.path("out/run_pecan/" + std::to_string(1925 + year) + ".nc");
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &nc), NC_NOERR);
    std::map<std::string, std::vector<float>> v;
    for (const convention_variable& c : kPecanVariables) {
      int id = -1;
      ASSERT_EQ(nc_inq_varid(nc, c.name, &id), NC_NOERR) << c.name;
      v[c.name].resize(365);
      ASSERT_EQ(nc_get_var_float(nc, id, v[c.name].data()), NC_NOERR);
      EXPECT_EQ(text_attribute(nc, c.name, "units"), c.units);
      // Each value is the derivation of the day's outputs.
      for (std::size_t d = 0; d < 365; ++d) {
        double sum = 0.0;
        for (std::size_t t = 0; t < c.term_count; ++t)
          sum += c.terms[t].sign * column(c.terms[t].code, 365 * year + d);
        ASSERT_EQ(v[c.name][d], static_cast<float>(sum * c.factor)) << c.name << " " << d;
      }
    }
    nc_close(nc);
    for (std::size_t d = 0; d < 365; ++d) {
      const double day = 365.0 * year + d;
      EXPECT_NEAR(v["TotalResp"][d], v["AutoResp"][d] + v["HeteroResp"][d],
                  1e-6 * std::fabs(v["TotalResp"][d]))
          << day;
      EXPECT_FLOAT_EQ(v["NEE"][d] * 86400.0, -column(621, 365 * year + d)) << day;
      EXPECT_NEAR(v["NPP"][d], v["GPP"][d] - v["AutoResp"][d], 1e-6 * v["GPP"][d]) << day;
      EXPECT_FLOAT_EQ(v["Qle"][d], v["Evap"][d] * 2.45e6) << day;
    }
  }
}

TEST(ExportMain, FormatAndOutputDirectory) {
  FinishedRun run;
  RunResult r = run_export("run.ini --format csv", run.site.path(""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, wrote("out", true, false));
  // A missing --out directory is made, with the directories above it.
  r = run_export("--out exports/nc run.ini --format netcdf", run.site.path(""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, wrote("exports/nc", false, true));
  EXPECT_EQ(listing(run.site.path("exports/nc")),
            (std::vector<std::string>{"run.annavgout.nc", "run.annout.nc", "run.dayout.nc",
                                      "run.monavgout.nc"}));
  std::vector<std::string> out = kBinaryOutputs;
  for (const char* n : {"run.annavgout.csv", "run.annout.csv", "run.dayout.csv",
                        "run.monavgout.csv", "run.run.json"})
    out.push_back(n);
  std::sort(out.begin(), out.end());
  EXPECT_EQ(listing(run.site.path("out")), out);
}

// A file the run asked for but that is not there is skipped, saying so.
TEST(ExportMain, SkipsAMissingOutput) {
  FinishedRun run;
  std::filesystem::remove(run.site.path("out/run.monavgout"));
  const RunResult r = run_export("run.ini --format csv", run.site.path(""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string(pindor_test::kEpcSumLine) +
                          "Skipping out/run.monavgout: the file does not exist\n"
                          "Wrote out/run.dayout.csv\nWrote out/run.annavgout.csv\n"
                          "Wrote out/run.annout.csv\n");
}

TEST(ExportMain, BadArgumentsPrintTheUsageLine) {
  const auto not_a_longitude = [](const std::string& value) {
    return "Error: --lon takes a longitude in degrees east, -180 to 360, not " + value + "\n" +
           kUsage;
  };
  struct Case {
    const char* args;
    std::string output;
  } cases[] = {
      {"", std::string("Error: no initialization file given\n") + kUsage},
      {"run.ini --format xml", std::string("Error: unknown format xml (csv or netcdf)\n") + kUsage},
      {"run.ini --out", std::string("Error: --out needs a value\n") + kUsage},
      {"--format", std::string("Error: --format needs a value\n") + kUsage},
      {"a.ini b.ini",
       std::string("Error: one initialization file only (a.ini and b.ini)\n") + kUsage},
      {"run.ini --lon", std::string("Error: --lon needs a value\n") + kUsage},
      {"run.ini --lon east", not_a_longitude("east")},
      {"run.ini --lon 8.5E", not_a_longitude("8.5E")},
      {"run.ini --lon -180.5", not_a_longitude("-180.5")},
      {"run.ini --lon 360.01", not_a_longitude("360.01")},
      {"run.ini --lon nan", not_a_longitude("nan")},
  };
  pindor_test::TempDir dir;
  for (const Case& c : cases) {
    const RunResult r = run_export(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.output, c.output) << c.args;
  }
  EXPECT_TRUE(listing(dir.path().string()).empty());
}

TEST(ExportMain, HelpShowsUsageAndExamples) {
  pindor_test::TempDir dir;
  for (const char* arg : {"--help", "-h", "run.ini --help"}) {
    const RunResult r = run_export(arg, dir.path().string());
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_EQ(r.output.rfind("pindor-export: writes the binary outputs", 0), 0u) << arg;
    EXPECT_NE(r.output.find(kUsage), std::string::npos);
    EXPECT_NE(r.output.find("Examples:\n  cd examples && pindor-export enf_oakridge.ini\n"),
              std::string::npos);
  }
}

// The station comes from the met file's first line; --lon places a site
// whose met file does not say where it is, and an unplaced site is exported
// with a warning on standard error, never on standard output.
TEST(ExportMain, TheSiteIsPlacedFromTheMetFileOrLon) {
  struct Case {
    const char* what;
    const char* first_line;  // of the met file; nullptr: as the fixture has it
    const char* args;
    double lon;  // NAN: no lon
    const char* name;
    bool warned;
  } cases[] = {
      {"from the met file", nullptr, "run.ini", -84.2625, "Oak Ridge, Tennessee, USA", false},
      {"--lon first", nullptr, "run.ini --lon 275.7375", 275.7375, "Oak Ridge, Tennessee, USA",
       false},
      {"no site line", "made by hand", "run.ini", NAN, nullptr, true},
      {"no site line, --lon", "made by hand", "run.ini --lon -84.2625", -84.2625, nullptr, false},
      {"a site without coordinates", "SITE: Walker Branch, years 2006-2006", "run.ini", NAN,
       "Walker Branch", true},
  };
  for (const Case& c : cases) {
    FinishedRun run;
    if (c.first_line != nullptr) {
      std::string met = run.site.contents("met_1yr.mtc");
      met.replace(0, met.find('\n'), c.first_line);
      run.site.write("met_1yr.mtc", met);
    }
    const RunResult r = run_export(std::string(c.args) + " 2>err.txt", run.site.path(""));
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.output, wrote("out", true, true)) << c.what;
    const std::string err = run.site.contents("err.txt");
    EXPECT_EQ(err.starts_with("Warning: the longitude of the site is unknown"), c.warned)
        << c.what << ": " << err;
    if (!c.warned) {
      EXPECT_EQ(err, "") << c.what;
    }
    int nc = -1;
    ASSERT_EQ(nc_open(run.site.path("out/run.annout.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    int lon = -1;
    const bool has_lon = nc_inq_varid(nc, "lon", &lon) == NC_NOERR;
    EXPECT_EQ(has_lon, !std::isnan(c.lon)) << c.what;
    double value = NAN;
    if (has_lon && nc_get_var_double(nc, lon, &value) == NC_NOERR) {
      EXPECT_EQ(value, c.lon) << c.what;
    }
    EXPECT_EQ(text_attribute(nc, nullptr, "featureType"), has_lon ? "timeSeries" : "<none>")
        << c.what;
    int name = -1;
    EXPECT_EQ(nc_inq_varid(nc, "station_name", &name) == NC_NOERR, c.name != nullptr) << c.what;
    nc_close(nc);
  }
}

// A met file that places the site elsewhere than the initialization file
// does gives no longitude.
TEST(ExportMain, AMetFileOfAnotherLatitudeGivesNoLongitude) {
  FinishedRun run;
  std::string met = run.site.contents("met_1yr.mtc");
  met.replace(0, met.find('\n'), "SITE: Elsewhere (lat 46.0 lon 7.0), years 2006-2006");
  run.site.write("met_1yr.mtc", met);
  const RunResult r = run_export("run.ini --format netcdf 2>err.txt", run.site.path(""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(run.site.contents("err.txt"),
            "Warning: the first line of met_1yr.mtc places the site at latitude 46, the "
            "initialization file at 36.0133: its longitude is not used\n"
            "Warning: the longitude of the site is unknown, so the NetCDF files have no lon "
            "coordinate and tools that need one (CDO) cannot place them: give it with --lon "
            "DEGREES_EAST, or in the met file's first line as \"SITE: NAME (lat LAT lon LON), "
            "...\"\n");
  // The CSV files need no site: nothing is said.
  EXPECT_EQ(run_export("run.ini --format csv 2>err.txt", run.site.path("")).status, 0);
  EXPECT_EQ(run.site.contents("err.txt"), "");
}

// Every refusal prints its reason, exits with status 1, writes no file and
// leaves the export made before it as it was.
TEST(ExportMain, RefusalsLeaveEarlierExportsUntouched) {
  const std::string sum = pindor_test::kEpcSumLine;
  struct Case {
    const char* what;
    void (*change)(Site&);
    const char* args;
    std::string output;
  } cases[] = {
      {"missing init", [](Site&) {}, "none.ini",
       "Can't open none.ini for ascii read ... Exiting\n"
       "Error opening the initialization file none.ini: nothing exported\n"},
      {"the same number of other codes",
       [](Site& s) {
         s.set_codes({20, 509, 623, 620, 621, 626, 43, 21}, {636, 637, 638, 639, 545});
         s.write("run.ini", s.ini());
       },
       "run.ini",
       sum + "Error: the outputs of out/run were written with the DAILY_OUTPUT codes "
             "20,509,623,620,621,626,43,307 (out/run.run.json), but run.ini now lists "
             "20,509,623,620,621,626,43,21: nothing exported\n"},
      {"an --out directory that is a file", [](Site& s) { s.write("out/taken", "a file\n"); },
       "run.ini --out out/taken",
       sum + "Error: cannot create the output directory out/taken: Not a directory\n"},
      {"a run record that is none",
       [](Site& s) { s.write("out/run.run.json", "{\"daily_codes\": 3}"); }, "run.ini",
       sum + "Error: out/run.run.json is not the run record of a pindor run: nothing "
             "exported\n"},
      {"all switches off",
       [](Site& s) {
         for (const char* flag : {"1 = write daily output", "1 = monthly avg of daily",
                                  "1 = annual avg of daily", "1 = write annual output"})
           s.set(flag, "0");
         s.write("run.ini", s.ini());
       },
       "run.ini", sum + "Error: run.ini asks for no binary output (the four output flags are 0)\n"},
      {"no output exists",
       [](Site& s) {
         for (const char* n :
              {"out/run.dayout", "out/run.monavgout", "out/run.annavgout", "out/run.annout"})
           std::filesystem::remove(s.path(n));
       },
       "run.ini",
       sum + "Skipping out/run.dayout: the file does not exist\n"
             "Skipping out/run.monavgout: the file does not exist\n"
             "Skipping out/run.annavgout: the file does not exist\n"
             "Skipping out/run.annout: the file does not exist\n"
             "Error: no binary output of run.ini exists: run pindor on it first\n"},
      {"partial record",
       [](Site& s) { std::filesystem::resize_file(s.path("out/run.annout"), 30); }, "run.ini",
       sum + "Error: out/run.annout holds 30 bytes, not a whole number of 20-byte records (5 "
             "codes)\n"},
      {"run stopped after a year",
       [](Site& s) { std::filesystem::resize_file(s.path("out/run.dayout"), 365 * 32); }, "run.ini",
       sum + "Error: out/run.dayout holds 365 records, while a complete run of 2 years writes "
             "730: the run did not end or the file is not from this run\n"},
      {"another code list",
       [](Site& s) {
         s.set_codes({20, 509, 623, 620, 621, 626, 43, 307, 21}, {636, 637, 638, 639, 545});
         s.write("run.ini", s.ini());
       },
       "run.ini",
       sum + "Error: the outputs of out/run were written with the DAILY_OUTPUT codes "
             "20,509,623,620,621,626,43,307 (out/run.run.json), but run.ini now lists "
             "20,509,623,620,621,626,43,307,21: nothing exported\n"},
      {"another length",
       [](Site& s) {
         s.set("(int) number of simulation years", "3");
         s.write("run.ini", s.ini());
       },
       "run.ini",
       sum + "Error: out/run.dayout holds 730 records, while a complete run of 3 years writes "
             "1095: the run did not end or the file is not from this run\n"},
      {"a file that cannot be written, after others were",
       [](Site& s) { std::filesystem::create_directory(s.path("out/run.annout.csv.partial")); },
       "run.ini --format csv",
       sum + "Error creating out/run.annout.csv.partial: Is a directory\n"
             "Error: nothing exported\n"},
      {"a directory in the way",
       [](Site& s) {
         std::filesystem::remove(s.path("out/run.annout.nc"));
         std::filesystem::create_directory(s.path("out/run.annout.nc"));
       },
       "run.ini", sum + "Error: out/run.annout.nc is a directory: nothing exported\n"},
  };
  for (const Case& c : cases) {
    FinishedRun run;
    ASSERT_EQ(run_export("run.ini", run.site.path("")).status, 0);
    const auto before = run.out_files();
    c.change(run.site);
    const auto changed = run.out_files();
    const RunResult r = run_export(c.args, run.site.path(""));
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_TRUE(run.out_files() == changed) << c.what;
    EXPECT_EQ(listing(run.site.path("")),
              (std::vector<std::string>{"enf.epc", "met_1yr.mtc", "out", "run.ini"}))
        << c.what;
    for (const auto& [name, contents] : before) {
      const bool exported = name.ends_with(".csv") || name.ends_with(".nc");
      if (exported && changed.count(name) != 0) {
        EXPECT_TRUE(changed.at(name) == contents) << c.what << " " << name;
      }
    }
  }
}

// The readers print what they print for pindor; only the last line differs.
TEST(ExportMain, InitFileErrorsAreThoseOfTheRun) {
  Site site;
  site.set("(int) number of simulation years", "two");
  const RunResult run = site.run();
  ASSERT_EQ(run.status, 1);
  const RunResult r = run_export("run.ini", site.path(""));
  EXPECT_EQ(r.status, 1);
  const std::string pindor_last = "Error in call to time_init() from pointpindor... Exiting\n";
  ASSERT_GE(run.output.size(), pindor_last.size());
  EXPECT_EQ(run.output.substr(run.output.size() - pindor_last.size()), pindor_last);
  EXPECT_EQ(r.output, run.output.substr(0, run.output.size() - pindor_last.size()) +
                          "Error in time_init() reading run.ini: nothing exported\n");
}

// A spinup run writes whole years of records, as many as the spinup took:
// their number comes from the files, and they must agree on it. With one
// met year and at most one spinup year, the spinup runs one cycle of three
// 100-year blocks. Its restart record is kept.
TEST(ExportMain, SpinupYearsCountFromZeroAndMustAgree) {
  Site site;
  site.set("(flag) 1 = spinup simulation", "1");
  site.set("(int) maximum number of spinup years", "1");
  site.set("(flag) 1 = write daily output", "0");
  site.set("(flag) 1 = write restart file", "1");
  const RunResult spinup = site.run();
  ASSERT_EQ(spinup.status, 0) << spinup.output;
  const std::string restart = site.contents("out/run_out.rst");
  ASSERT_EQ(restart.size(), sizeof(restart_data));

  RunResult r = run_export("run.ini", site.path(""));
  ASSERT_EQ(r.status, 0) << r.output;
  const Csv annual = read_csv(site.path("out/run.annout.csv"));
  ASSERT_EQ(annual.rows.size(), 300u);
  EXPECT_EQ(annual.rows[0][0], "0");
  EXPECT_EQ(annual.rows[299][0], "299");
  const Csv monthly = read_csv(site.path("out/run.monavgout.csv"));
  ASSERT_EQ(monthly.rows.size(), 300u * 12);
  EXPECT_EQ(monthly.rows.back()[0], "299");
  EXPECT_EQ(monthly.rows.back()[1], "12");
  const std::vector<float> ann = site.floats("out/run.annout");
  EXPECT_EQ(std::strtof(annual.rows[299][1].c_str(), nullptr), ann[299 * 5]);
  int nc = -1;
  ASSERT_EQ(nc_open(site.path("out/run.annout.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  EXPECT_EQ(text_attribute(nc, "time", "units"), "days since 0001-01-01 00:00:00");
  nc_close(nc);
  EXPECT_EQ(site.contents("out/run_out.rst"), restart);

  std::filesystem::resize_file(site.path("out/run.annout"), 299 * 5 * sizeof(float));
  std::filesystem::remove(site.path("out/run.annout.csv"));
  r = run_export("run.ini", site.path(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, std::string(pindor_test::kEpcSumLine) +
                          "Error: out/run.annout holds 299 years but out/run.monavgout holds 300: "
                          "the files are not from one run\n");
  EXPECT_FALSE(site.exists("out/run.annout.csv"));
}

// The outputs of a run that did not complete are not exported, and the
// export of the complete run made before is left as it was. Found: a spinup
// killed by SIGTERM left an .annout cut after a stdio flush, which was
// exported with exit 0 as a shorter spinup, replacing the complete export.
TEST(ExportMain, OutputsOfARunThatDidNotCompleteAreRefused) {
  pindor_test::LongSpinup site;
  for (const char* flag :
       {"1 = write daily output", "1 = monthly avg of daily", "1 = annual avg of daily"})
    site.set(flag, "0");
  ASSERT_EQ(site.run().status, 0);
  ASSERT_EQ(run_export("run.ini --format csv", site.path("")).status, 0);
  const std::string exported = site.contents("out/run.annout.csv");

  pindor_test::TempDir logs;
  pindor_test::Background run(PINDOR_BINARY, {"run.ini"}, site.path(""), logs.write("stdout", ""),
                              logs.write("stderr", ""));
  // Killed once its .annout, emptied, holds a stdio flush or more, but not
  // the whole spinup.
  const std::uintmax_t whole = std::filesystem::file_size(site.path("out/run.annout"));
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(pindor_test::wait_until([&] {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(site.path("out/run.annout"), ec);
    return !ec && size >= 4096 && size < whole;
  }));
  run.signal(SIGTERM);
  run.wait();
  const RunResult r = run_export("run.ini --format csv", site.path(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, std::string(pindor_test::kEpcSumLine) +
                          "Error: out/run.run.json says the run did not complete: nothing "
                          "exported\n");
  EXPECT_EQ(site.contents("out/run.annout.csv"), exported);
}

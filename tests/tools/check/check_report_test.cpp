// pindor-check on the driver fixtures and the bundled examples: a table of
// broken inputs with their exact reports and exit statuses, the JSON form,
// and a directory that the check leaves exactly as it was.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver/site.h"
#include "pindor_records.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::RunResult;
using pindor_test::Site;

namespace {

// The hint after a met day line refused for a wrong count of header lines,
// up to the count given.
const std::string kFourHeaderLines =
    "; the file appears to have 4 header lines (its first day line is line 5; a file made by "
    "pindor-met has 4), not ";

// A raw download of a source that pindor-met converts, from its tests.
std::string raw_source(const std::string& name) {
  return pindor_test::read_file(std::string(PINDOR_TEST_DATA) + "/tools/met/data/" + name);
}

RunResult run_check(const Site& site, const std::string& args) {
  RunResult r = pindor_test::run_program(PINDOR_CHECK_BINARY, args, site.path(""));
  // The directory of the site shows as $D.
  const std::string dir = fs::path(site.path("")).lexically_normal().parent_path().string();
  for (std::size_t at; (at = r.output.find(dir)) != std::string::npos;)
    r.output.replace(at, dir.size(), "$D");
  return r;
}

// Replaces field (0-based) of the met file's day line (1-based line of the
// file) with value.
void set_met_field(Site& site, const std::string& name, int line, int field,
                   const std::string& value) {
  std::string met = site.contents(name);
  std::size_t at = 0;
  for (int l = 1; l < line; ++l) at = met.find('\n', at) + 1;
  const std::size_t end = met.find('\n', at);
  std::istringstream words(met.substr(at, end - at));
  std::vector<std::string> f(9);
  for (auto& w : f) words >> w;
  f[field] = value;
  std::string text;
  for (const auto& w : f) text += (text.empty() ? "" : " ") + w;
  met.replace(at, end - at, text);
  site.write(name, met);
}

// A restart record of zeros but for 0.5 kg m-2 of soil water (a record of
// zeros alone is refused), whose met year is metyr.
std::string restart_record(int metyr) {
  std::string bytes(sizeof(restart_data), '\0');
  const double soilwater = 0.5;
  std::memcpy(bytes.data() + offsetof(restart_data, soilwater), &soilwater, sizeof soilwater);
  const std::int32_t v = metyr;
  std::memcpy(bytes.data() + offsetof(restart_data, metyr), &v, sizeof v);
  return bytes;
}

// The warning every check of the fixture's constants gives.
const std::string kIntCoef =
    "enf.epc:32: warning: epc.int_coef is 0.041, outside its plausible range 0.005 to 0.03 "
    "(observed interception loss is 10 to 35 % of rain for forests (12 to 21 % for pines); at "
    "an all-sided LAI of 10 to 15 that gives about 0.01 to 0.025; Carlyle-Moses & Gash 2011)\n";

}  // namespace

// Each case of broken inputs: what the run would refuse, with its messages,
// and what it would take but is likely wrong; --quiet prints the problems
// alone.
TEST(PindorCheck, ReportsEveryProblemWithItsFileAndLine) {
  struct Case {
    const char* what;
    std::function<void(Site&)> prepare;
    std::string args;
    int status;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"the fixture as it is", [](Site&) {}, "", 2, kIntCoef},
      {"a kept restart met year shifts the met file's years",
       [](Site& s) { s.write("out/in.rst", restart_record(1)); },
       "--set met.file=met_3yr.mtc --set time.metyears=3 --set time.simyears=3 "
       "--set time.simstartyear=2000 --set restart.read_restart=1 --set "
       "restart.input_file=out/in.rst --set restart.keep_metyr=1",
       2,
       kIntCoef +
           "met_3yr.mtc:5: warning: simulated year 2002 is driven by the met year 2000 from this "
           "line, while the file holds 2002 from line 735 (time.simstartyear 2000, the restart "
           "record's met year 1 kept)\n"
           "met_3yr.mtc:370: warning: simulated year 2000 is driven by the met year 2001 from "
           "this line, while the file holds 2000 from line 5 (time.simstartyear 2000, the "
           "restart record's met year 1 kept)\n"
           "met_3yr.mtc:735: warning: simulated year 2001 is driven by the met year 2002 from "
           "this line, while the file holds 2001 from line 370 (time.simstartyear 2000, the "
           "restart record's met year 1 kept)\n"},
      {"a first year of 1850 with a CO2 file from 1975",
       [](Site& s) { s.write("co2_1975.txt", "1975 331.13\n1976 332.03\n1977 333.84\n"); },
       "--set time.simstartyear=1850 --set co2.varco2=1 --set co2.file=co2_1975.txt", 2,
       kIntCoef +
           "co2_1975.txt:1: warning: the CO2 of the year 1975 is used for simulated year 1850 "
           "(the pairs are taken in order from time.simstartyear 1850)\n"
           "co2_1975.txt:2: warning: the CO2 of the year 1976 is used for simulated year 1851 "
           "(the pairs are taken in order from time.simstartyear 1850)\n"
           "co2_1975.txt:3: warning: the file holds 3 pairs; the run uses the first 2 "
           "(time.simyears), the rest from this line on is not used\n"},
      {"a spinup's CO2 series longer than its blocks",
       [](Site& s) {
         std::string pairs;
         for (int y = 1900; y < 2005; ++y) pairs += std::to_string(y) + " 300\n";
         s.write("co2_long.txt", pairs);
       },
       "--set time.spinup=1 --set time.simyears=105 --set co2.varco2=1 --set "
       "co2.file=co2_long.txt",
       2,
       kIntCoef + "co2_long.txt:101: warning: the file holds 105 pairs; the spinup uses the "
                  "first 100 (one a year of its 100-year blocks), the rest from this line on is "
                  "not used\n"},
      {"a latitude of 141.8", [](Site&) {}, "--set site.lat=141.8", 1,
       "run.ini:38: error: site.lat is 141.8; it must be from -90 to 90\n"
       "    Error: site latitude must be from -90.0 to 90.0 degrees, not 141.8, sitec_init()\n"
       "    Error in call to sitec_init() from pointpindor... Exiting\n" +
           kIntCoef},
      {"a Rubisco fraction of 1.5", [](Site&) {}, "--set epc.flnr=1.5", 1,
       kIntCoef + "enf.epc:37: error: epc.flnr is 1.5; it must be from 0 to 1\n"
                  "    sum 1.0000000000\n"
                  "    Error: Rubisco N fraction must be from 0.0 to 1.0, not 1.5, epc_init()\n"
                  "    change the values in ECOPHYS block of initialization file\n"
                  "    Error in call to epc_init() from pointpindor... Exiting\n"},
      {"a woody flag of 3 and a light extinction of 0", [](Site&) {},
       "--set epc.woody=3 --set epc.ext_coef=0", 2,
       "enf.epc:2: warning: epc.woody is 3, outside its plausible range 0 to 1\n" + kIntCoef +
           "enf.epc:33: warning: epc.ext_coef is 0, outside its plausible range 0.4 to 0.55 "
           "for an evergreen needleleaf forest (needleleaf 0.4 to 0.55; broadleaf 0.5 to 0.7; "
           "grasses 0.4 to 0.7; Jarvis & "
           "Leverenz 1983)\n"},
      {"a leaf C:N of 0, an SLA of -30 and a met file short of a year: all at once", [](Site&) {},
       "--set epc.leaf_cn=0 --set epc.avg_proj_sla=-30 --set time.metyears=2", 1,
       "enf.epc:19: error: epc.leaf_cn is 0; it must be greater than 0\n"
       "    Error: average leaf C:N must be greater than 0.0, not 0, epc_init()\n"
       "    change the values in ECOPHYS block of initialization file\n"
       "    Error in call to epc_init() from pointpindor... Exiting\n" +
           kIntCoef +
           "enf.epc:35: error: epc.avg_proj_sla is -30; it must be greater than 0\n"
           "met_1yr.mtc:369: error: the file ends after day 365: 4 header lines + 365 x 2 met "
           "years = 734 lines expected, 369 found\n"
           "    Error reading year field: metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a spinup whose maximum is below the plausible range", [](Site&) {},
       "--set time.spinup=1 --set time.maxspinyears=300", 2,
       "run.ini:18: warning: time.maxspinyears is 300, outside its plausible range 500 to 10000 "
       "(spinups of 1,000 to 3,000 years are typical for soil carbon)\n" +
           kIntCoef},
      {"one header line too few", [](Site&) {}, "--set met.header_lines=3", 1,
       kIntCoef +
           "met_1yr.mtc:4: error: day 1: year is \"UNITS:\", not a whole number; a day line "
           "holds nine numbers: year yday tmax tmin tday prcp vpd swavgfd dayl" +
           kFourHeaderLines + "the 3 of met.header_lines: set met.header_lines to 4\n" +
           "    Error reading year field: metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"one header line too many", [](Site&) {}, "--set met.header_lines=5", 1,
       kIntCoef +
           "met_1yr.mtc:6: error: day 1: year 2006 yearday 2 is not the next day, yearday 1, the "
           "first day of met year 1 (a day repeated or left out, or the days out of order?)" +
           kFourHeaderLines + "the 5 of met.header_lines: set met.header_lines to 4\n" +
           "    Error: met file met_1yr.mtc, line 6: year 2006 yearday 2 is not the next day "
           "(yearday 1, the first day of met year 1): metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a latitude that is not the met file's", [](Site&) {}, "--set site.lat=-36.0133", 2,
       "run.ini:38: warning: site.lat is -36.0133, but the header of met_1yr.mtc (line 1) gives "
       "the latitude 36.0133: they differ by more than 0.1 degrees (the latitude sets the "
       "daylength and the hemisphere of the phenology)\n" +
           kIntCoef},
      {"a met file of more years than the run reads", [](Site&) {}, "--set met.file=met_3yr.mtc", 2,
       "run.ini:14: warning: time.metyears is 1, but met_3yr.mtc holds 3 years of days: the run "
       "reads the first 1 and leaves the rest unused\n" +
           kIntCoef},
      {"a raw Daymet download as the met file",
       [](Site& s) { s.write("daymet.csv", raw_source("lisle_il_daymet_2018_2019.csv")); },
       "--set met.file=daymet.csv", 1,
       kIntCoef +
           "daymet.csv:5: error: day 1: year is "
           "\"2018,4,32486.400390625,0,208,0,-10,-19,120,41.81405,-88.05032\", not a whole number; "
           "a day line holds nine numbers: year yday tmax tmin tday prcp vpd swavgfd dayl; the "
           "file looks like a raw Daymet download (its column line \"year,yday,...\"), not a met "
           "file: convert it with pindor-met daymet FILE -o NEW.mtc and give NEW.mtc as "
           "met.file, with met.header_lines 4\n"
           "    Error reading year field: metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a raw SILO file as the met file",
       [](Site& s) { s.write("roma.met", raw_source("roma_qld_silo_2020_2025.met")); },
       "--set met.file=roma.met", 1,
       kIntCoef +
           "roma.met:5: error: day 1: year is \"longitude\", not a whole number; a day line holds "
           "nine numbers: year yday tmax tmin tday prcp vpd swavgfd dayl; the file looks like a "
           "raw SILO file (its \"year day radn ...\" columns), not a met file: convert it with "
           "pindor-met silo FILE -o NEW.mtc and give NEW.mtc as met.file, with met.header_lines "
           "4\n"
           "    Error reading year field: metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a kept restart met year beyond the met record",
       [](Site& s) { s.write("out/in.rst", restart_record(2)); },
       "--set restart.read_restart=1 --set restart.input_file=out/in.rst "
       "--set restart.keep_metyr=1",
       1,
       kIntCoef +
           "out/in.rst: error: the record goes on at met year 2 (counted from 0) of the met file "
           "of the run that wrote it, beyond the met record of this run (time.metyears 1): start "
           "from a record of a run on this met file, or set restart.keep_metyr to 0 to start at "
           "the met file's first year\n"
           "    Error in restart record from out/in.rst: met year 2 is outside 0 to 1\n"},
      {"a met field that is not a number",
       [](Site& s) { set_met_field(s, "met_1yr.mtc", 14, 3, "x"); }, "", 1,
       kIntCoef +
           "met_1yr.mtc:14: error: day 10: tmin is \"x\", not a number; a day line holds nine "
           "numbers: year yday tmax tmin tday prcp vpd swavgfd dayl\n"
           "    Error reading met file, metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a negative precipitation", [](Site& s) { set_met_field(s, "met_1yr.mtc", 30, 5, "-0.2"); },
       "", 1,
       kIntCoef + "met_1yr.mtc:30: error: the precipitation -0.2 cm is negative\n"
                  "    Error: precipitation of met day 26 is -0.2 cm, it must not be negative: "
                  "metarr_init()\n"
                  "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"met values out of physical range",
       [](Site& s) {
         set_met_field(s, "met_1yr.mtc", 20, 2, "-30.0");
         set_met_field(s, "met_1yr.mtc", 21, 7, "-5.0");
         set_met_field(s, "met_1yr.mtc", 22, 8, "90000");
         set_met_field(s, "met_1yr.mtc", 23, 6, "15000");
         // Two on one day, in the order of the report.
         set_met_field(s, "met_1yr.mtc", 24, 6, "12000");
         set_met_field(s, "met_1yr.mtc", 24, 7, "-1");
       },
       "", 2,
       kIntCoef +
           "met_1yr.mtc:20: warning: tmax -30 is below tmin 0\n"
           "met_1yr.mtc:21: warning: the shortwave flux density -5 W m-2 is negative\n"
           "met_1yr.mtc:22: warning: the daylength 90000 s is longer than a day (86400 s)\n"
           "met_1yr.mtc:23: warning: the vapour pressure deficit 15000 Pa is above 10000 Pa, "
           "drier than any daylight air (Pa, not hPa or kPa?)\n"
           "met_1yr.mtc:24: warning: the shortwave flux density -1 W m-2 is negative\n"
           "met_1yr.mtc:24: warning: the vapour pressure deficit 12000 Pa is above 10000 Pa, "
           "drier than any daylight air (Pa, not hPa or kPa?)\n"},
      {"met years that are not consecutive",
       [](Site& s) {
         for (int line = 370; line < 370 + 365; ++line)
           set_met_field(s, "met_3yr.mtc", line, 0, "2005");
       },
       "--set met.file=met_3yr.mtc --set time.metyears=3", 2,
       kIntCoef +
           "met_3yr.mtc:370: warning: met year 2 starts with the year 2005 after 2000: the met "
           "years are not consecutive\n"
           "met_3yr.mtc:735: warning: met year 3 starts with the year 2002 after 2005: the met "
           "years are not consecutive\n"},
      {"a met year holding a day of another year",
       [](Site& s) { set_met_field(s, "met_3yr.mtc", 100, 0, "2001"); },
       "--set met.file=met_3yr.mtc --set time.metyears=3", 1,
       kIntCoef +
           "met_3yr.mtc:100: error: day 96: year 2001 yearday 96 is not the next day, yearday 96 "
           "of 2000 (a day repeated or left out, or the days out of order?)\n"
           "    Error: met file met_3yr.mtc, line 100: year 2001 yearday 96 is not the next day "
           "(yearday 96 of 2000): metarr_init()\n"
           "    Error in call to metarr_init() from pointpindor... Exiting\n"},
      {"a misspelt keyword", [](Site& s) { s.replace("\nSITE ", "\nSITES "); }, "", 1,
       "run.ini:32: error: line 32 holds \"SITES\" where the keyword SITE is expected\n"
       "    Expecting keyword --> SITE in run.ini\n"
       "    Error in call to sitec_init() from pointpindor... Exiting\n"},
      {"a missing restart file and a missing output directory", [](Site&) {},
       "--set restart.read_restart=1 --set restart.input_file=out/none.rst "
       "--set output.prefix=nodir/run",
       1,
       "run.ini:10: error: out/none.rst: No such file or directory; relative names are taken "
       "from $D, so the file looked for is $D/out/none.rst\n"
       "    Can't open out/none.rst for binary read ... Exiting\n"
       "    Error opening input restart file\n"
       "    Error in call to restart_init() from pointpindor... Exiting\n"
       "run.ini:74: error: nodir/run.dayout cannot be created: the directory $D/nodir does not "
       "exist\n" +
           kIntCoef},
      {"an output restart file that is the met file", [](Site&) {},
       "--set restart.write_restart=1 --set restart.output_file=out/../met_1yr.mtc", 1,
       "run.ini:11: error: the output restart file out/../met_1yr.mtc is the met file "
       "met_1yr.mtc; name another output file\n" +
           kIntCoef},
  };
  for (const Case& c : cases) {
    Site site(pindor_test::kDriverFixtures, {"met_1yr.mtc", "met_3yr.mtc", "enf.epc"}, "run.ini",
              "out");
    c.prepare(site);
    site.write("run.ini", site.ini());
    const RunResult r = run_check(site, "run.ini " + c.args + " --quiet");
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.output, c.report) << c.what << "\n" << r.output;
  }
}

// Without --quiet: where the reading stops, and a summary with the files read.
TEST(PindorCheck, SaysWhereTheReadingStopsAndSumsUp) {
  Site site;
  site.write("run.ini", site.ini());
  const RunResult ok = run_check(site, "run.ini --set epc.int_coef=0.02");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.output, "pindor-check: run.ini: no problems; read run.ini, met_1yr.mtc, enf.epc\n");
  // Past a misplaced keyword the epc file is not reached.
  site.replace("\nSITE ", "\nSITES ");
  site.write("run.ini", site.ini());
  const RunResult stopped = run_check(site, "run.ini");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.output,
            "run.ini:32: error: line 32 holds \"SITES\" where the keyword SITE is expected\n"
            "    Expecting keyword --> SITE in run.ini\n"
            "    Error in call to sitec_init() from pointpindor... Exiting\n"
            "note: the values of run.ini after line 32 are not checked: the lines of its "
            "blocks cannot be followed further\n"
            "note: the blocks after SITE are not read: where they start cannot be found\n"
            "note: the setup of the daily loop is not checked: the run stops before it\n"
            "pindor-check: run.ini: 1 error, 0 warnings; read run.ini, met_1yr.mtc\n");
}

TEST(PindorCheck, JsonReport) {
  Site site;
  site.write("run.ini", site.ini());
  const RunResult r = run_check(site, "run.ini --json --set epc.leaf_cn=0");
  EXPECT_EQ(r.status, 1);
  const nlohmann::json j = nlohmann::json::parse(r.output);
  EXPECT_EQ(j["init"], "run.ini");
  EXPECT_EQ(j["status"], 1);
  EXPECT_EQ(j["errors"], 1);
  EXPECT_EQ(j["warnings"], 1);
  EXPECT_EQ(j["files"], nlohmann::json::array({"run.ini", "met_1yr.mtc", "enf.epc"}));
  const nlohmann::json& p = j["problems"][0];
  EXPECT_EQ(p["severity"], "error");
  EXPECT_EQ(p["kind"], "value");
  EXPECT_EQ(p["file"], "enf.epc");
  EXPECT_EQ(p["line"], 19);
  EXPECT_EQ(p["parameter"], "epc.leaf_cn");
  EXPECT_EQ(p["message"], "epc.leaf_cn is 0; it must be greater than 0");
  EXPECT_EQ(p["run_messages"][0],
            "Error: average leaf C:N must be greater than 0.0, not 0, epc_init()");
  EXPECT_EQ(j["problems"][1]["kind"], "parameter_range");
  EXPECT_EQ(j["stops"][0], "the setup of the daily loop is not checked: the run stops before it");
}

// Nothing is created, emptied or changed: outputs of an earlier run, the
// restart file the run would write, and the run record stay as they were.
TEST(PindorCheck, WritesNothing) {
  Site site;
  ASSERT_EQ(site.run().status, 0);
  site.write("out/run_out.rst", "an earlier record");
  auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(site.path("")))
      if (e.is_regular_file())
        files[e.path().string()] =
            pindor_test::read_file(e.path().string()) +
            std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
    return files;
  };
  const auto before = listing();
  const RunResult r = run_check(site, "run.ini --set restart.write_restart=1 --json");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_EQ(listing(), before);
}

// The bundled examples give no problem; a transient run needs the restart
// record of its spinup, here one of zeros but its soil water.
TEST(PindorCheck, TheBundledExamplesHaveNoProblem) {
  Site examples(PINDOR_EXAMPLES, {"epc", "met", "co2"}, "enf_oakridge.ini", "outputs");
  for (const auto& e : fs::directory_iterator(PINDOR_EXAMPLES)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".ini")
      continue;
    fs::copy(e.path(), examples.path(name), fs::copy_options::overwrite_existing);
    if (const std::size_t at = name.find("_transient"); at != std::string::npos)
      examples.write("outputs/" + name.substr(0, at) + "_spinup.rst", restart_record(0));
  }
  for (const auto& e : fs::directory_iterator(PINDOR_EXAMPLES)) {
    if (e.path().extension() != ".ini")
      continue;
    const std::string name = e.path().filename().string();
    const RunResult r = run_check(examples, name + " --quiet");
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.output, "") << name;
  }
}

TEST(PindorCheck, ArgumentsItCannotTake) {
  Site site;
  site.write("run.ini", site.ini());
  const struct {
    const char* args;
    int status;
    const char* start;  // of standard output
  } cases[] = {
      {"--help", 0, "pindor-check: checks the inputs of a pindor run without running it.\n"},
      {"", 1, ""},
      {"run.ini other.ini", 1, ""},
      {"run.ini --verbose", 1, ""},
      {"run.ini --set", 1, ""},
      {"run.ini --set epc.leaf_cnn=3", 1, ""},
      {"none.ini", 1, "none.ini: error: No such file or directory; relative names are taken from "},
  };
  for (const auto& c : cases) {
    const RunResult r = run_check(site, std::string(c.args) + " 2>/dev/null");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.output.starts_with(c.start)) << c.args << "\n" << r.output;
  }
}

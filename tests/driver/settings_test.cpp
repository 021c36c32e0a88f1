// pindor INIT --set NAME=VALUE: a run with a value set by name is the run of
// the edited files, byte for byte; refused settings stop before any file is
// written. And the program's other faces: --help, --version, --list-parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "driver/site.h"
#include "pindor.h"
#include "pindor_parameter_table.h"
#include "pindor_version.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::kDriverFixtures;
using pindor_test::read_file;
using pindor_test::RunResult;
using pindor_test::Site;

namespace {

// Both met files are copied, though a run reads the one its init file names, so that a case can
// switch to met_3yr.mtc by name alone. Each call makes its own temporary directory, so two sites
// never share outputs.
Site fixture_site() {
  return Site(kDriverFixtures, {"met_1yr.mtc", "met_3yr.mtc", "enf.epc"}, "run.ini", "out");
}

// Every file of a directory with its contents, the run record left out (it
// names the settings and digests).
std::map<std::string, std::string> outputs_of(const std::string& dir) {
  // Keyed by bare file name, so that outputs from two different temporary directories can be
  // compared; the map's order also makes the reported difference the first by name.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.path().string().ends_with(".run.json"))
      files[e.path().filename().string()] = read_file(e.path().string());
  return files;
}

// "" when the two sets of outputs are the same, byte for byte; otherwise the
// first difference: a file on one side only, or the first differing byte.
std::string first_difference(const std::map<std::string, std::string>& edited,
                             const std::map<std::string, std::string>& set) {
  for (const auto& [name, bytes] : edited) {
    const auto other = set.find(name);
    if (other == set.end())
      return name + " is written by the edited run only";
    if (other->second == bytes)
      continue;
    // The scan stops at the end of the shorter text. If one file is the beginning of the other,
    // the reported position is the shorter length: "abc" against "abcd" gives byte 3 (3 and 4
    // bytes).
    std::size_t at = 0;
    while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
    return name + " differs first at byte " + std::to_string(at) + " (" +
           std::to_string(bytes.size()) + " and " + std::to_string(other->second.size()) +
           " bytes)";
  }
  // The loop above walks the edited run's files and so cannot see a file that only the other run
  // wrote.
  for (const auto& [name, bytes] : set)
    if (edited.count(name) == 0)
      return name + " is written by the run with --set only";
  return "";
}

// The value word at the start of the line of a file that holds comment.
void edit_line(std::string& text, const std::string& comment, const std::string& value) {
  const std::size_t at = text.find(comment);
  // A fatal assertion returns from this helper only: the test is marked failed, text stays
  // unchanged and the caller goes on.
  ASSERT_NE(at, std::string::npos) << comment;
  // On the first line rfind finds no newline and returns npos; adding 1 wraps that to 0, the start
  // of the text.
  const std::size_t line = text.rfind('\n', at) + 1;
  // Only the first word goes; the blanks and the comment after it stay. The line must begin with
  // its value, because a leading blank would make the replaced length 0 and the new value would be
  // inserted before the old one.
  text.replace(line, text.find_first_of(" \t", line) - line, value);
}

}  // namespace

// Each case is run twice in separate sites, once with the files edited and no setting, once with
// the files untouched and --set. Status, standard output, standard error and the output files must
// then agree.
TEST(Settings, ASetValueRunsAsTheEditedFileByteForByte) {
  struct Case {
    const char* what;
    const char* set;        // the --set arguments
    void (*edit)(Site& s);  // the same change made in the files
  } cases[] = {
      {"an epc constant", "--set epc.leaf_cn=30",
       [](Site& s) {
         // Site holds only the init file in memory, so a change to the constants has to be read
         // from disk and written back before the run. The init-file edits below reach the disk
         // when run() writes them.
         std::string epc = read_file(s.path("enf.epc"));
         edit_line(epc, "C:N of live leaves", "30");
         s.write("enf.epc", epc);
       }},
      {"a site value", "--set site.lat=-36.0133",
       [](Site& s) { s.set("(degrees) site latitude", "-36.0133"); }},
      {"a file name", "--set met.file=met_3yr.mtc",
       [](Site& s) { s.set("meteorology input filename", "met_3yr.mtc"); }},
      {"an output code list", "--set output.daily_codes=20,509,623",
       [](Site& s) {
         // set_codes rewrites both blocks, so the annual codes are given again as the fixture has
         // them; the setting itself touches the daily list only.
         s.set_codes({20, 509, 623}, {636, 637, 638, 639, 545});
       }},
      {"several, in order", "--set epc.leaf_cn=31 --set time.simyears=3 --set epc.leaf_cn=33",
       [](Site& s) {
         // epc.leaf_cn is set twice in this command, to 31 and then 33. The edited file carries
         // only 33, so the case holds only if the last setting of a name wins.
         std::string epc = read_file(s.path("enf.epc"));
         edit_line(epc, "C:N of live leaves", "33");
         s.write("enf.epc", epc);
         s.set("(int) number of simulation years", "3");
       }},
  };
  // The run without any change, against which each case must show a difference. Without it a
  // setting ignored on both sides would pass.
  Site plain = fixture_site();
  ASSERT_EQ(plain.run().status, 0);
  for (const Case& c : cases) {
    Site edited = fixture_site();
    c.edit(edited);
    // err.txt lands beside out/, not in it, so outputs_of does not pick it up.
    const RunResult e = edited.run("2>err.txt");
    Site set = fixture_site();
    const RunResult r = set.run(std::string(c.set) + " 2>err.txt");
    EXPECT_EQ(r.status, e.status) << c.what;
    EXPECT_EQ(r.output, e.output) << c.what;
    // Standard error too: the warnings of the edited file, no error.
    EXPECT_EQ(read_file(set.path("err.txt")), read_file(edited.path("err.txt"))) << c.what;
    // Two runs that failed alike would also agree in status and text, so agreement alone is not
    // enough.
    EXPECT_EQ(read_file(set.path("err.txt")).find("Error"), std::string::npos) << c.what;
    EXPECT_EQ(first_difference(outputs_of(edited.path("out")), outputs_of(set.path("out"))), "")
        << c.what;
    // The change shows: the outputs differ from those of the plain run.
    EXPECT_NE(outputs_of(set.path("out")), outputs_of(plain.path("out"))) << c.what;
  }
}

// Both settings come in one command: epc.file moves the run to other.epc, and epc.leaf_cn must
// then apply to that file and not to the enf.epc named in the init file.
TEST(Settings, AnEpcFileNamedBySetTakesTheEpcSettings) {
  Site edited = fixture_site();
  std::string epc = read_file(edited.path("enf.epc"));
  edit_line(epc, "C:N of live leaves", "30");
  edited.write("other.epc", epc);
  edited.set("evergreen needleleaf forest constants", "other.epc");
  ASSERT_EQ(edited.run().status, 0);

  Site set = fixture_site();
  // An unedited copy, so the 30 can reach the run through the setting only.
  set.write("other.epc", read_file(set.path("enf.epc")));
  const RunResult r = set.run("--set epc.file=other.epc --set epc.leaf_cn=30");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(first_difference(outputs_of(edited.path("out")), outputs_of(set.path("out"))), "");
  // The file named first is left as it was.
  EXPECT_EQ(read_file(set.path("other.epc")), read_file(set.path("enf.epc")));
}

TEST(Settings, ARefusedSettingStopsTheRunBeforeAnyFileIsWritten) {
  struct Case {
    std::string args;
    std::string error;  // the whole standard error
  } cases[] = {
      {"--set epc.leaf_c=30",
       "Error: unknown parameter \"epc.leaf_c\"; the closest names are epc.leaf_cn, epc.gl_c and "
       "epc.leaflitr_cn\n"},
      {"--set site.latitude=10",
       "Error: unknown parameter \"site.latitude\"; the closest names are site.lat, site.sand and "
       "site.silt\n"},
      {"--set time.simyears=2.5",
       "Error: time.simyears takes a whole number that fits an int, not \"2.5\"\n"},
      {"--set epc.leaf_cn=thirty",
       "Error: epc.leaf_cn takes a finite number (kgC kgN-1), not \"thirty\"\n"},
      {"--set epc.leaf_cn=", "Error: epc.leaf_cn takes a finite number (kgC kgN-1), not \"\"\n"},
      {"--set 'met.file=a b'", "Error: met.file takes one word without white space, not \"a b\"\n"},
      {"--set output.annual_codes=636,9999",
       "Error: output.annual_codes: code 9999 names no output variable (docs/outputs.md lists "
       "them)\n"},
      {"--set co2.file=co2.txt", "Error: co2.file is not read while co2.varco2 is 0\n"},
      {"--set ndep.file=n.txt",
       "Error: ndep.file is not read while ndep.doramp is 0 (it is read when ndep.doramp is 1)\n"},
      {"--set restart.output_file=x.rst",
       "Error: restart.output_file is not read while restart.write_restart is 0\n"},
      {"--set", "Error: --set needs NAME=VALUE\n"},
      {"--set epc.leaf_cn", "Error: --set epc.leaf_cn: a setting is NAME=VALUE\n"},
      {"--set =30", "Error: --set =30: a setting is NAME=VALUE\n"},
      {"--spinup-method semi-analytic",
       "Error: the semi-analytic spinup method applies to a spinup run only, and run.ini is a "
       "normal run (time.spinup is 0)\n"},
      {"--spinup-method fast",
       "Error: --spinup-method needs specified or semi-analytic, not fast\n"},
      {"--spinup-method", "Error: --spinup-method needs specified or semi-analytic\n"},
  };
  for (const Case& c : cases) {
    Site site = fixture_site();
    const RunResult r = site.run(c.args + " 2>err.txt");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.output, "") << c.args;
    EXPECT_EQ(read_file(site.path("err.txt")), c.error) << c.args;
    EXPECT_TRUE(fs::is_empty(site.path("out"))) << c.args;
  }
  // A setting for an init file that cannot be read has no text to go into.
  pindor_test::TempDir dir;
  const RunResult missing =
      pindor_test::run_pindor("none.ini --set site.lat=1 2>&1", dir.path().string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output,
            "Error: the initialization file none.ini cannot be read, so it cannot take the value "
            "of site.lat\n");
}

TEST(Settings, AFileLineIsReadOnceItsFlagIsSetInTheSameCommand) {
  Site site = fixture_site();
  site.write("co2.txt", "1925 300\n1926 310\n");
  // The file is named before its flag is set. Judged one by one in order, the first setting would
  // be refused as in the test above, so the check has to see the flag's final value.
  const RunResult r = site.run("--set co2.file=co2.txt --set co2.varco2=1 2>err.txt");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(site.path("err.txt")), pindor_test::kFixtureWarning);
  Site constant = fixture_site();
  ASSERT_EQ(constant.run().status, 0);
  // A clean exit does not show that the settings had an effect; the annual output must differ from
  // that of the unchanged site.
  EXPECT_NE(site.contents("out/run.annout"), constant.contents("out/run.annout"));
}

// Warnings go to standard error, one line each; --no-warnings silences them
// and nothing else: standard output and every output file are the same.
TEST(Program, NoWarningsSilencesTheWarningLinesOnly) {
  Site warned = fixture_site();
  const RunResult w = warned.run("--set epc.flnr=0.9 --set epc.woody=2 2>err.txt");
  ASSERT_EQ(w.status, 0) << w.output;
  // Three constants are out of range: the two set here and the fixture's own epc.int_coef.
  // epc.woody is named although epc.flnr is set first, and the other two are only counted.
  EXPECT_EQ(read_file(warned.path("err.txt")),
            "warning: epc.woody is 2 (enf.epc, line 2), outside its plausible range 0 to 1; 2 "
            "more values outside the plausible range (pindor-check lists them)\n");
  Site quiet = fixture_site();
  // The flag stands between two settings, so it must be accepted in any of these places and must
  // not swallow the setting after it.
  const RunResult q = quiet.run("--set epc.flnr=0.9 --no-warnings --set epc.woody=2 2>err.txt");
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(read_file(quiet.path("err.txt")), "");
  EXPECT_EQ(q.output, w.output);
  EXPECT_EQ(first_difference(outputs_of(warned.path("out")), outputs_of(quiet.path("out"))), "");
}

// The version is written once, in CMake's project(VERSION); CITATION.cff
// gives it to those who cite Pindor and is kept by hand.
TEST(Program, TheCitationGivesTheVersionOfTheBuild) {
  std::ifstream in(std::string(PINDOR_SOURCE_DIR) + "/CITATION.cff");
  std::string line, version;
  while (std::getline(in, line))
    if (line.starts_with("version: "))
      version = line.substr(9);
  EXPECT_EQ(version, "\"" PINDOR_VERSION "\"") << "CITATION.cff";
  EXPECT_STREQ(pindor::project_version(), PINDOR_VERSION);
}

TEST(Program, HelpVersionAndTheParameterTable) {
  pindor_test::TempDir dir;
  const RunResult help = pindor_test::run_pindor("--help", dir.path().string());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("pindor: a point ecosystem model")) << help.output;
  EXPECT_NE(
      help.output.find(
          "usage: pindor INIT [--set NAME=VALUE ...] [--spinup-method METHOD] [--no-warnings]\n"),
      std::string::npos);

  const RunResult version = pindor_test::run_pindor("--version", dir.path().string());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "pindor " PINDOR_VERSION " (model version 4.1.1)\n");

  const RunResult table = pindor_test::run_pindor("--list-parameters", dir.path().string());
  EXPECT_EQ(table.status, 0);
  std::vector<std::string> lines;
  std::istringstream in(table.output);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), parameters.size() + 1);
  EXPECT_EQ(lines[0], "name\ttype\tunit\tmin\tmax\tmeaning");
  EXPECT_EQ(lines[1], "met.file\tfile\t\t\t\tthe daily met data file");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "epc.leaf_cn\tdouble\tkgC kgN-1\t15\t60\tC:N of live leaves"),
            lines.end());
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // With an init file, its values (as set) in a last column.
  Site site = fixture_site();
  site.write("run.ini", site.ini());
  const RunResult values = pindor_test::run_pindor(
      "--list-parameters run.ini --set site.lat=-5 --set output.annual_codes=545", site.path(""));
  EXPECT_EQ(values.status, 0);
  EXPECT_NE(values.output.find("\nsite.lat\tdouble\tdegrees_north\t-90\t90\t"), std::string::npos);
  EXPECT_NE(values.output.find("\t-5\n"), std::string::npos);
  EXPECT_NE(
      values.output.find("\nepc.leaf_cn\tdouble\tkgC kgN-1\t15\t60\tC:N of live leaves\t45.0\n"),
      std::string::npos);
  EXPECT_NE(values.output.find("output codes of the annual file: the count, then one code per "
                               "line\t545\n"),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(site.path("out")));
}

// --spinup-method: the specified spinup is the default, byte for byte; the
// semi-analytic one prints the same lines, counts its passes among its years
// and says so in the run record.
TEST(Program, TheSpinupMethodIsChosenOnTheCommandLineAndRecorded) {
  const std::string spinup = "--set time.spinup=1 --set time.maxspinyears=6000 ";
  Site plain = fixture_site();
  ASSERT_EQ(plain.run(spinup + "2>/dev/null").status, 0);
  Site specified = fixture_site();
  const RunResult s = specified.run(spinup + "--spinup-method specified 2>/dev/null");
  ASSERT_EQ(s.status, 0) << s.output;
  EXPECT_EQ(first_difference(outputs_of(plain.path("out")), outputs_of(specified.path("out"))), "");
  EXPECT_NE(specified.contents("out/run.run.json").find("\"spinup_method\": \"specified\""),
            std::string::npos);

  Site solved = fixture_site();
  const RunResult r = solved.run(spinup + "--spinup-method semi-analytic 2>err.txt");
  ASSERT_EQ(r.status, 0) << r.output;
  // The fixture's warning and what the run saw of its stand (the one dry met
  // year leaches no mineral N), no fallback.
  const std::string err = read_file(solved.path("err.txt"));
  EXPECT_TRUE(err.starts_with(pindor_test::kFixtureWarning)) << err;
  EXPECT_EQ(err.find("the semi-analytic spinup could not"), std::string::npos) << err;
  const auto years = [](const std::string& out) {
    const std::size_t at = out.find("SPINUP: number of years = ");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 26));
  };
  EXPECT_LT(years(r.output), years(s.output));
  const std::string record = solved.contents("out/run.run.json");
  EXPECT_NE(record.find("\"spinup_method\": \"semi-analytic\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"spinup_fallback\": null"), std::string::npos) << record;
  EXPECT_NE(record.find("\"spinup_years\": " + std::to_string(years(r.output))), std::string::npos);
}

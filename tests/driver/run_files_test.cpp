// The files of a run: no output may name an input or another output, the
// files a run replaces are replaced whole or not at all (a failed or killed
// run leaves the restart record of the run before it, and its sidecar says
// that it did not complete), and one output prefix takes one run at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/checked_run.h"
#include "driver/site.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::Background;
using pindor_test::LongSpinup;
using pindor_test::Site;
using pindor_test::TempDir;

namespace {

// The names in dir and below it, sorted, directories with a trailing /.
std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// The files of the site, by name, with their contents.
std::map<std::string, std::string> contents(const Site& site) {
  std::map<std::string, std::string> files;
  for (const std::string& name : tree(site.path("")))
    if (!name.ends_with("/"))
      files[name] = site.contents(name);
  return files;
}

// The small evergreen site with annual CO2 and N-deposition files beside it.
struct SiteWithAnnualFiles : Site {
  SiteWithAnnualFiles() {
    write("co2.txt", "2006 380.0\n2007 382.0\n");
    write("ndep.txt", "2006 0.0008\n2007 0.0009\n");
    set("(flag) 0=constant 1=vary with file", "1");
    set("(flag) do a ramped N-deposition run?", "1");
    replace("ndep/none.txt", "ndep.txt");
  }
};

// The standard output of a run refused where the output files would be
// created.
std::string refused_output(const std::string& error) {
  return std::string(pindor_test::kEpcSumLine) + "Error: " + error +
         "\nError in call to output_init() from pointpindor... Exiting\n";
}

// Runs the site and expects it refused with the error, with every file as
// it was before.
void expect_refused_untouched(Site& site, const std::string& what, const std::string& error) {
  site.write("run.ini", site.ini());
  const auto before = contents(site);
  const auto r = site.run();
  EXPECT_EQ(r.status, 1) << what;
  EXPECT_EQ(r.output, refused_output(error)) << what;
  EXPECT_EQ(contents(site), before) << what;
}

// An output restart file a run of the site writes, a record from an earlier
// run that the next run must not lose.
std::string earlier_record() {
  return std::string(584, '\x5a');
}

}  // namespace

// An output named like an input, or like another output, is refused before
// any file is opened for writing: the message names both files, the exit
// status is 1, every input is as it was and no output file exists. Found:
// the met, epc, init, CO2 or N-deposition file named as the output restart
// was emptied when the init file was read (the met file left at 0 bytes,
// the run then failing with a misleading read error); a prefix whose
// _ann.txt was the CO2 file overwrote it and exited 0; an output restart
// named like the run's .annout replaced the annual records and exited 0.
TEST(RunFiles, AnOutputNamingAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  // The output restart file written under the name of an input or of
  // another output.
  const struct {
    const char* name;
    const char* is;  // what the file is
  } restarts[] = {
      {"met_1yr.mtc", "met file met_1yr.mtc"},
      {"enf.epc", "epc file enf.epc"},
      {"run.ini", "initialization file run.ini"},
      {"co2.txt", "CO2 file co2.txt"},
      {"ndep.txt", "N-deposition file ndep.txt"},
      {"out/../met_1yr.mtc", "met file met_1yr.mtc"},
      {"out/run.annout", "annual output out/run.annout"},
      {"out/run_ann.txt", "annual text file out/run_ann.txt"},
  };
  for (const auto& c : restarts) {
    SiteWithAnnualFiles site;
    site.set("(flag) 1 = write restart file", "1");
    site.replace("out/run_out.rst", c.name);
    expect_refused_untouched(site, c.name,
                             "the output restart file " + std::string(c.name) + " is the " + c.is +
                                 "; name another output file");
  }
  // An input under the name of an output, or reached through a link.
  struct Case {
    const char* what;
    void (*change)(Site&);
    const char* error;
  } cases[] = {
      {"restart over the epc file through a link",
       [](Site& s) {
         fs::create_symlink("../enf.epc", s.path("out/link.epc"));
         s.set("(flag) 1 = write restart file", "1");
         s.replace("out/run_out.rst", "out/link.epc");
       },
       "the output restart file out/link.epc is the epc file enf.epc; name another output file"},
      {"two outputs yet to be written, one through a link to the other's directory",
       [](Site& s) {
         fs::create_directory_symlink("out", s.path("alias"));
         s.set("(flag) 1 = write restart file", "1");
         s.replace("out/run_out.rst", "alias/run.annout");
       },
       "the output restart file alias/run.annout is the annual output out/run.annout; name "
       "another output file"},
      {"annual text over the CO2 file",
       [](Site& s) {
         fs::rename(s.path("co2.txt"), s.path("out/run_ann.txt"));
         s.replace("co2.txt", "out/run_ann.txt");
       },
       "the annual text file out/run_ann.txt is the CO2 file out/run_ann.txt; name another "
       "output file"},
      {"daily output over the input restart file",
       [](Site& s) {
         s.write("out/run.dayout", std::string(584, '\0'));
         s.set("(flag) 1 = read restart file", "1");
         s.replace("out/run_in.rst", "out/run.dayout");
       },
       "the daily output out/run.dayout is the input restart file out/run.dayout; name another "
       "output file"},
      {"sidecar over the N-deposition file",
       [](Site& s) {
         fs::rename(s.path("ndep.txt"), s.path("out/run.run.json"));
         s.replace("ndep.txt", "out/run.run.json");
       },
       "the run record out/run.run.json is the N-deposition file out/run.run.json; name another "
       "output file"},
  };
  for (const Case& c : cases) {
    SiteWithAnnualFiles site;
    c.change(site);
    expect_refused_untouched(site, c.what, c.error);
  }
}

// A run that fails, and a run that is killed, leave the restart record of
// the run before them as it was; a run that succeeds replaces it whole and
// leaves no temporary file beside it. Found: the output restart file was
// emptied when the init file was read and filled at the end, so a re-run
// that failed or was killed destroyed the chain's record.
TEST(RunFiles, AFailedOrKilledRunKeepsTheEarlierRestartRecord) {
  {
    Site failing;  // two met years asked of a file of one: fails reading the met file
    failing.set("(flag) 1 = write restart file", "1");
    failing.set("(int) number of meteorological data years", "2");
    failing.write("out/run_out.rst", earlier_record());
    EXPECT_EQ(failing.run().status, 1);
    EXPECT_EQ(failing.contents("out/run_out.rst"), earlier_record());
  }
  {
    Site complete;
    complete.set("(flag) 1 = write restart file", "1");
    complete.write("out/run_out.rst", earlier_record());
    EXPECT_EQ(complete.run().status, 0);
    EXPECT_EQ(complete.contents("out/run_out.rst").size(), 584u);
    EXPECT_NE(complete.contents("out/run_out.rst"), earlier_record());
    EXPECT_EQ(
        tree(complete.path("out")),
        (std::vector<std::string>{"run.annavgout", "run.annout", "run.dayout", "run.monavgout",
                                  "run.run.json", "run_ann.txt", "run_out.rst"}));
  }
  for (const int sig : {SIGTERM, SIGKILL}) {
    LongSpinup site;
    site.write("out/run_out.rst", earlier_record());
    site.write("run.ini", site.ini());
    TempDir logs;
    Background run(PINDOR_BINARY, {"run.ini"}, site.path(""), logs.write("stdout", ""),
                   logs.write("stderr", ""));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(pindor_test::wait_until([&] {
      std::error_code ec;
      return fs::file_size(site.path("out/run.annout"), ec) >= 4096 && !ec;
    }));
    run.signal(sig);
    EXPECT_NE(run.wait(), 0) << sig;
    EXPECT_EQ(site.contents("out/run_out.rst"), earlier_record()) << sig;
    EXPECT_NE(site.contents("out/run.run.json").find("\"complete\": false"), std::string::npos)
        << sig;
  }
}

// While a run writes the outputs of a prefix, a second run on that prefix
// is refused with a message and exit 1, and the first completes with the
// outputs it gives alone. Found: two runs with one prefix at once mixed
// their files silently (3 of 30 trials), and both exited 0.
TEST(RunFiles, ASecondRunOnTheSamePrefixIsRefusedWhileTheFirstRuns) {
  LongSpinup alone;
  ASSERT_EQ(alone.run().status, 0);

  LongSpinup site;
  site.write("run.ini", site.ini());
  LongSpinup second;  // a normal run of two years, written to the same prefix
  second.set("(flag) 1 = spinup simulation", "0");
  site.write("second.ini", second.ini());
  TempDir logs;
  Background first(PINDOR_BINARY, {"run.ini"}, site.path(""), logs.write("stdout", ""),
                   logs.write("stderr", ""));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(pindor_test::wait_until([&] { return site.exists("out/run.annout"); }));
  const auto r = pindor_test::run_pindor("second.ini", site.path(""));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, refused_output("another run is writing the outputs of the prefix out/run "
                                     "(out/run_ann.txt is locked by it); wait for it to end or "
                                     "name another output prefix"));
  EXPECT_EQ(first.wait(), 0);
  for (const char* name :
       {"out/run.dayout", "out/run.annout", "out/run_ann.txt", "out/run_out.rst"})
    EXPECT_TRUE(site.contents(name) == alone.contents(name)) << name;
}

// An output restart file named through a link: the file the link names is
// replaced whole, the link stays, and no temporary file is left beside it.
TEST(RunFiles, ARestartFileNamedThroughALinkReplacesTheFileItNames) {
  Site site;
  site.set("(flag) 1 = write restart file", "1");
  fs::create_directories(site.path("chain"));
  site.write("chain/state.rst", earlier_record());
  fs::create_symlink("../chain/state.rst", site.path("out/run_out.rst"));
  EXPECT_EQ(site.run().status, 0);
  EXPECT_TRUE(fs::is_symlink(site.path("out/run_out.rst")));
  EXPECT_EQ(site.contents("chain/state.rst").size(), 584u);
  EXPECT_NE(site.contents("chain/state.rst"), earlier_record());
  EXPECT_EQ(tree(site.path("chain")), std::vector<std::string>{"state.rst"});
}

// End-to-end tests of the pindor program: the real binary on a small
// complete site (tests/driver/fixtures), run in a temporary directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/site.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::kEpcSumLine;
using pindor_test::read_file;
using pindor_test::run_pindor;
using pindor_test::Site;
using pindor_test::TempDir;

TEST(Pointpindor, WrongArgumentCountPrintsOnlyTheUsageLine) {
  TempDir dir;
  for (const std::string args : {"", "a.ini b.ini"}) {
    const auto r = run_pindor(args, dir.path().string());
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.output, "usage: <executable name>  <initialization file name>\n") << args;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Pointpindor, InitFileThatCannotBeRead) {
  TempDir dir;
  dir.write("empty.ini", "");
  struct Case {
    std::string args, output;
  } cases[] = {
      {"missing.ini",
       "Can't open missing.ini for ascii read ... Exiting\nError opening init file, pointpindor\n"},
      {"empty.ini", "Error reading header string: pointpindor\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_pindor(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.output, c.output) << c.args;
  }
}

TEST(Pointpindor, HeaderLineOfNinetyNineCharactersIsReadWholeAndOneMoreIsNot) {
  Site whole;
  whole.ini().replace(0, whole.ini().find('\n'), std::string(99, 'h'));
  const auto ok = whole.run();
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_EQ(ok.output, kEpcSumLine);

  Site longer;
  longer.ini().replace(0, longer.ini().find('\n'), std::string(99, 'h') + "X rest of header");
  const auto r = longer.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "Expecting keyword --> MET_INPUT in file run.ini\n"
            "Error in call to met_init() from pointpindor... Exiting\n");
}

TEST(Pointpindor, ValidRunCreatesTheOutputFilesItAsksFor) {
  Site site;
  const auto r = site.run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kEpcSumLine);
  for (const char* name : {"out/run.dayout", "out/run.monavgout", "out/run.annavgout",
                           "out/run.annout", "out/run_ann.txt"})
    EXPECT_TRUE(site.exists(name)) << name;
  EXPECT_EQ(site.contents("out/run_ann.txt").rfind(pindor_test::kAnnualTextHeader, 0), 0u);
  EXPECT_FALSE(site.exists("out/run_out.rst"));
}

TEST(Pointpindor, OnlyTheAnnualTextFileWhenEveryBinarySwitchIsOff) {
  Site site;
  for (const char* line :
       {"1             (flag) 1 = write daily output", "1             (flag) 1 = monthly avg",
        "1             (flag) 1 = annual avg", "1             (flag) 1 = write annual output"}) {
    std::string from = line;
    std::string to = from;
    to[0] = '0';
    site.replace(from, to);
  }
  const auto r = site.run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(fs::directory_entry(site.path("out")).exists(), true);
  EXPECT_TRUE(site.exists("out/run_ann.txt"));
  for (const char* name :
       {"out/run.dayout", "out/run.monavgout", "out/run.annavgout", "out/run.annout"})
    EXPECT_FALSE(site.exists(name)) << name;
}

TEST(Pointpindor, BlockFailuresEndTheRunWithTheReadersLine) {
  struct Case {
    const char* from;
    const char* to;
    std::string output;
  } cases[] = {
      {"TIME_DEFINE", "TIME_DEFINED",
       "Expecting keyword --> TIME_DEFINE in file run.ini\n"
       "Error in call to time_init() from pointpindor... Exiting\n"},
      {"END_INIT", "THE_END",
       "sum 1.0000000000\n"
       "Error reading keyword for end of initialization file\n"
       "Expecting keyword --> END_INIT in file run.ini\n"
       "This indicates that you have the wrong number of lines\n"
       "of information in your initialization file.\n"
       "Refer to documentation to determine proper format.\n"
       "Error in call to end_init() from pointpindor... exiting\n"},
  };
  for (const Case& c : cases) {
    Site site;
    site.replace(c.from, c.to);
    const auto r = site.run();
    EXPECT_EQ(r.status, 1) << c.from;
    EXPECT_EQ(r.output, c.output) << c.from;
  }
}

TEST(Pointpindor, EndInitFailsAfterEveryOutputFileWasCreated) {
  Site site;
  site.replace("END_INIT", "");
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(site.contents("out/run_ann.txt"), pindor_test::kAnnualTextHeader);
  EXPECT_TRUE(site.exists("out/run.dayout"));
}

TEST(Pointpindor, RestartFileShorterThanOneRecordIsRefused) {
  Site site;
  std::ofstream(site.path("out/run_in.rst"), std::ios::binary) << std::string(100, '\0');
  site.replace("0             (flag) 1 = read restart file",
               "1             (flag) 1 = read restart file");
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "sum 1.0000000000\n"
            "Error reading restart record from out/run_in.rst: the file holds less than one "
            "584-byte record\n");
}

TEST(Pointpindor, RestartMetYearPastTheMetRecordIsRefusedOnlyWhenItIsKept) {
  // A record of a run on more met years than this site's one: met year 2
  // (and some soil water: a record of zeros is refused).
  std::string record(584, '\0');
  record[576] = 2;
  const double soilwater = 0.5;
  std::memcpy(record.data(), &soilwater, sizeof soilwater);
  const struct {
    const char* keep_metyr;
    int status;
    std::string output;
  } cases[] = {
      {"1", 1,
       std::string(kEpcSumLine) +
           "Error in restart record from out/run_in.rst: met year 2 is outside 0 to 1\n"},
      {"0", 0, kEpcSumLine},  // the met cycle starts at 0
  };
  for (const auto& c : cases) {
    Site site;
    site.write("out/run_in.rst", record);
    site.set("(flag) 1 = read restart file", "1");
    site.set("(flag) 1 = use restart metyear", c.keep_metyr);
    const auto r = site.run();
    EXPECT_EQ(r.status, c.status) << c.keep_metyr;
    EXPECT_EQ(r.output, c.output) << c.keep_metyr;
  }
}

TEST(Pointpindor, GarbageInsteadOfTheMetDataEndsInAMessage) {
  Site site;
  std::string met = site.contents("met_1yr.mtc");
  met.replace(met.size() / 2, 40, std::string("\x01\xff garbage \x7f nan inf 1e999 ") + "xxxxxxx");
  std::ofstream(site.path("met_1yr.mtc"), std::ios::binary) << met;
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Error in call to metarr_init() from pointpindor... Exiting\n"),
            std::string::npos)
      << r.output;
}

// The annual text file on a full device: its lines stay in the stream buffer
// until the file is closed, where the loss is found and reported.
TEST(Pointpindor, OutputThatCannotBeWrittenAtCloseFailsTheRun) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  Site site;
  fs::create_symlink("/dev/full", site.path("out/run_ann.txt"));
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, std::string(kEpcSumLine) +
                          "Error closing out/run_ann.txt: its last records could not be written\n");

  // A restart record that cannot be stored fails the run that made it.
  Site chain;
  chain.set("(flag) 1 = write restart file", "1");
  fs::create_symlink("/dev/full", chain.path("out/run_out.rst"));
  const auto c = chain.run();
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.output,
            std::string(kEpcSumLine) + "Error writing restart record to out/run_out.rst\n");
}

// A spinup of the driver site on its one met year, one cycle of three
// 100-year blocks, leaving its end state in a restart file.
void make_spinup(Site& site) {
  site.set("(flag) 1 = spinup simulation", "1");
  site.set("(int) maximum number of spinup years", "1");
  site.set("(flag) 1 = write restart file", "1");
}

TEST(Pointpindor, SpinupPrintsItsTwoLinesAndLeavesARestartRecordForTheNextRun) {
  Site spinup;
  make_spinup(spinup);
  const auto r = spinup.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, std::string(kEpcSumLine) +
                          "SPINUP: residual trend  = 0.042054\n"
                          "SPINUP: number of years = 300\n");
  const std::string record = spinup.contents("out/run_out.rst");
  ASSERT_EQ(record.size(), 584u);
  EXPECT_EQ(spinup.contents("out/run_ann.txt"), pindor_test::kAnnualTextHeader);  // no year lines

  // A normal run from the record continues from the spinup's end state and
  // prints neither SPINUP line.
  Site next;
  next.write("out/run_in.rst", record);
  next.set("(flag) 1 = read restart file", "1");
  next.set("(flag) 1 = use restart metyear", "1");
  const auto n = next.run();
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(n.output, kEpcSumLine);
  const std::vector<float> spun = spinup.floats("out/run.annout");
  const std::vector<float> continued = next.floats("out/run.annout");
  ASSERT_EQ(spun.size(), 300u * 5);
  ASSERT_EQ(continued.size(), 2u * 5);
  const float soilc_spun = spun[299 * 5 + 2], soilc_next = continued[2];
  EXPECT_NEAR(soilc_next, soilc_spun, 0.05);  // one more year of slow change
  EXPECT_GT(soilc_spun, 10.0f);               // far above the 8.2 kgC m-2 of the init file
}

TEST(Pointpindor, FailedSpinupPrintsNoSpinupLinesAndWritesNoRestartRecord) {
  // A spinup with variable CO2 reads one value per year of its 100-year
  // blocks; the init file's two simulation years give two.
  Site site;
  make_spinup(site);
  site.write("co2.txt", "1925 300.0\n1926 301.0\n");
  site.set("(flag) 0=constant 1=vary with file", "1");
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, std::string(kEpcSumLine) +
                          "Error: a spinup with variable CO2 needs 100 annual CO2 values (one per "
                          "year of its 100-year blocks), but only 2 were read: set simyears in "
                          "TIME_DEFINE to at least 100\n"
                          "Error in call to check_run_inputs() from pindor()\n"
                          "ERROR at year -1\nERROR at yday -1\n"
                          "Error in call to pindor()\n");
  EXPECT_EQ(site.contents("out/run_out.rst"), "");
}

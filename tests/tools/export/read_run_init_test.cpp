#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_support.h"
#include "run_outputs.h"

using export_test::listing;
using pindor_test::Site;

namespace {

// The driver site with every file name absolute, so that the readers find
// them from the test's own directory; a restart record is also asked for.
void make_absolute(Site& site) {
  site.replace("met_1yr.mtc ", site.path("met_1yr.mtc") + " ");
  site.replace("enf.epc ", site.path("enf.epc") + " ");
  site.replace("out/run ", site.path("out/run") + " ");
  site.replace("out/run_out.rst", site.path("out/run_out.rst"));
  site.set("(flag) 1 = write restart file", "1");
}

struct Read {
  int status = -1;
  std::string output;
  pindor_export::run_setup run;
};

Read read(Site& site) {
  site.write("run.ini", site.ini());
  Read r;
  testing::internal::CaptureStdout();
  r.status = pindor_export::read_run_init(site.path("run.ini"), r.run);
  r.output = testing::internal::GetCapturedStdout();
  return r;
}

}  // namespace

// Everything the export needs is read, and no output or restart file is
// created or emptied.
TEST(ReadRunInit, ReadsTheRunWithoutTouchingItsFiles) {
  Site site;
  make_absolute(site);
  site.write("out/run.dayout", "records");
  site.write("out/run_out.rst", "restart record");
  const Read r = read(site);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, pindor_test::kEpcSumLine);
  EXPECT_EQ(r.run.init_name, site.path("run.ini"));
  EXPECT_EQ(r.run.ctrl.simyears, 2);
  EXPECT_EQ(r.run.ctrl.simstartyear, 1925);
  EXPECT_EQ(r.run.ctrl.spinup, 0);
  EXPECT_EQ(r.run.sitec.lat, 36.0133);
  EXPECT_EQ(r.run.sitec.elev, 279.0);
  EXPECT_EQ(r.run.output.outprefix, site.path("out/run"));
  EXPECT_EQ(r.run.output.daycodes, (std::vector<int>{20, 509, 623, 620, 621, 626, 43, 307}));
  EXPECT_EQ(r.run.output.anncodes, (std::vector<int>{636, 637, 638, 639, 545}));
  EXPECT_EQ(r.run.output.annout.name, site.path("out/run.annout"));
  EXPECT_EQ(listing(site.path("out")), (std::vector<std::string>{"run.dayout", "run_out.rst"}));
  EXPECT_EQ(site.contents("out/run.dayout"), "records");
  EXPECT_EQ(site.contents("out/run_out.rst"), "restart record");
}

TEST(ReadRunInit, FailuresNameTheReader) {
  Site site;
  make_absolute(site);
  site.replace("END_INIT", "THE_END");
  Read r = read(site);
  EXPECT_EQ(r.status, 1);
  const std::string init = site.path("run.ini");
  EXPECT_EQ(r.output, std::string(pindor_test::kEpcSumLine) +
                          "Error reading keyword for end of initialization file\n"
                          "Expecting keyword --> END_INIT in file " +
                          init +
                          "\nThis indicates that you have the wrong number of lines\n"
                          "of information in your initialization file.\n"
                          "Refer to documentation to determine proper format.\n"
                          "Error in end_init() reading " +
                          init + ": nothing exported\n");

  site.ini() = "";
  r = read(site);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Error reading the header line of " + init + ": nothing exported\n");

  testing::internal::CaptureStdout();
  EXPECT_EQ(pindor_export::read_run_init(site.path("none.ini"), r.run), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Can't open " + site.path("none.ini") +
                " for ascii read ... Exiting\nError opening the initialization file " +
                site.path("none.ini") + ": nothing exported\n");
}

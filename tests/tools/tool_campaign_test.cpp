// The findings of the campaign on the tools around pindor, each as it was
// found (the comment above its test) and as it ends now: refused before
// anything is written, or survived with a clear message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/batch_support.h"
#include "driver/site.h"
#include "export/export_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::Site;

namespace {

// The fixture's met file, also found under another name.
std::string met_text() {
  return pindor_test::read_file(pindor_test::kDriverFixtures + "/met_1yr.mtc");
}

}  // namespace

// Found: with the met file named out/run.dayout.csv and the prefix out/run,
// `pindor-export run.ini --format csv` renamed its CSV over the met file.
// Now every export file is held against the files of the run (read and
// written) before anything is written; an input of another spelling or a
// hard link is the same file.
TEST(ToolCampaign, ExportNeverWritesOverAFileOfTheRun) {
  struct Case {
    const char* what;
    const char* met_name;  // where the met file is put and named from
    const char* link;      // "" or the export name made a hard link to the met file
    const char* args;
    const char* clash;  // the refusal's sentence
  } cases[] = {
      {"the met file named as the CSV export", "out/run.dayout.csv", "", "--format csv",
       "the CSV export out/run.dayout.csv is the met file out/run.dayout.csv"},
      {"another spelling of it", "out/./run.annout.nc", "", "",
       "the NetCDF export out/run.annout.nc is the met file out/./run.annout.nc"},
      {"a hard link to it", "met_1yr.mtc", "out/run.monavgout.csv", "--format csv",
       "the CSV export out/run.monavgout.csv is the met file met_1yr.mtc"},
      {"its temporary file", "out/run.dayout.csv.partial", "", "--format csv",
       "the temporary CSV export out/run.dayout.csv.partial is the met file "
       "out/run.dayout.csv.partial"},
  };
  for (const Case& c : cases) {
    Site site;
    site.write("met_1yr.mtc", met_text());
    ASSERT_EQ(site.run().status, 0) << c.what;
    // The run is done; the met file is now named where the export writes.
    if (std::string(c.met_name) != "met_1yr.mtc") {
      fs::rename(site.path("met_1yr.mtc"), site.path(c.met_name));
      site.replace("met_1yr.mtc", c.met_name);
      site.write("run.ini", site.ini());
    } else {
      fs::create_hard_link(site.path("met_1yr.mtc"), site.path(c.link));
    }
    const pindor_test::RunResult r =
        export_test::run_export(std::string("run.ini ") + c.args + " 2>/dev/null", site.path(""));
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("Error: ") + c.clash +
                            "; name another output file: nothing exported\n"),
              std::string::npos)
        << c.what << "\n"
        << r.output;
    const std::string met = std::string(c.link).empty() ? c.met_name : c.link;
    EXPECT_EQ(site.contents(met), met_text()) << c.what;
  }
}

// Found: a row whose epc.file was OUT/r1/run.stdout ran, and the batch then
// wrote the run's messages over the epc file (the run recorded ok). Now a
// row whose messages or warnings are one of its inputs, and a status or
// annual table that is an input of a run, are refused when the batch is
// planned: nothing is run or written.
TEST(ToolCampaign, BatchNeverWritesOverAnInputOfARun) {
  struct Case {
    const char* role;   // of the output the epc file is named as
    const char* input;  // where the epc file is put, in the workplace
    const char* lead;   // what the refusal starts with
  } cases[] = {
      {"run messages", "OUT/r1/run.stdout", "study.csv line 2: "},
      {"run warnings", "OUT/r1/run.stderr", "study.csv line 2: "},
      {"status table", "OUT/status.csv", ""},
      {"annual table", "OUT/annual.csv", ""},
  };
  for (const Case& c : cases) {
    batch_test::Workplace w;
    const std::string epc = w.read("site/enf.epc");
    fs::create_directories(fs::path(w.path(c.input)).parent_path());
    w.write(c.input, epc);
    w.write("study.csv", std::string("id,init,epc.file\nr1,site/run.ini,../") + c.input + "\n");
    const pindor_test::RunResult r = w.batch("study.csv --out OUT");
    EXPECT_EQ(r.status, 1) << c.role;
    EXPECT_EQ(
        w.err.rfind(std::string("Error: ") + c.lead + "the " + c.role + " " + w.path(c.input) +
                        " is the epc file " + w.path(c.input) + "; name another output file\n",
                    0),
        0U)
        << c.role << "\n"
        << w.err;
    EXPECT_NE(w.err.find("nothing was run"), std::string::npos) << c.role << "\n" << w.err;
    EXPECT_EQ(w.read(c.input), epc) << c.role;
  }
}

#include "manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_support.h"

namespace {

using batch_test::Workplace;
using pindor_batch::plan_runs;
using pindor_batch::planned_run;

// Replaces every "@" standing for the manifest's path in an expected text.
std::string with_manifest(const std::string& text, const std::string& manifest) {
  std::string out;
  for (char c : text) out += c == '@' ? manifest : std::string(1, c);
  return out;
}

TEST(PlanRuns, RefusesBadManifestsNamingLineAndColumn) {
  const struct {
    const char* manifest;
    std::vector<std::string> refusals;  // @ is the manifest's path
  } cases[] = {
      {"id,init,epc.leaf_cm\nr1,site/run.ini,30\n",
       {"@ line 1, column epc.leaf_cm: unknown parameter \"epc.leaf_cm\"; the closest names are "
        "epc.leaf_cn, epc.leaflitr_cn and epc.gl_c"}},
      {"init,epc.leaf_cn\nsite/run.ini,30\n",
       {"@ line 1: no column id (the name of each run, which names its output directory)"}},
      {"id,site.lat\nr1,30\n",
       {"@ line 1: no column init (the initialization file of each run, relative to the "
        "manifest)"}},
      {"id,init,site.lat,,site.lat\nr1,site/run.ini,1,,2\n",
       {"@ line 1, column 4: the column has no name",
        "@ line 1, column site.lat: the column appears twice (columns 3 and 5)"}},
      {"id,init\nr1,site/run.ini\nr2,site/run.ini\n\nr1,site/run.ini\n",
       {"@ line 5, column id: the id r1 is also the id of line 2"}},
      {"id,init\n../up,site/run.ini\n.hidden,site/run.ini\na b,site/run.ini\n,site/run.ini\n",
       {"@ line 2, column id: \"../up\" cannot name a directory: an id holds letters, digits, "
        "'.', '_' and '-' and does not start with '.'",
        "@ line 3, column id: \".hidden\" cannot name a directory: an id holds letters, digits, "
        "'.', '_' and '-' and does not start with '.'",
        "@ line 4, column id: \"a b\" cannot name a directory: an id holds letters, digits, "
        "'.', '_' and '-' and does not start with '.'",
        "@ line 5, column id: \"\" cannot name a directory: an id holds letters, digits, '.', "
        "'_' and '-' and does not start with '.'"}},
      {"id,init\nr1,site/none.ini\nr2,\nr3,site\n",
       {"@ line 2, column init: cannot read the initialization file site/none.ini: No such file "
        "or directory",
        "@ line 3, column init: no initialization file given",
        "@ line 4, column init: cannot read the initialization file site: it is a directory, not a "
        "regular file"}},
      {"id,init,site.sand,output.daily_codes,co2.file\n"
       "r1,site/run.ini,a lot,,\n"
       "r2,site/run.ini,,\"20,9999\",\n"
       "r3,site/run.ini,,,co2.txt\n",
       {"@ line 2, column site.sand: site.sand takes a finite number (%), not \"a lot\"",
        "@ line 3, column output.daily_codes: output.daily_codes: code 9999 names no output "
        "variable (docs/outputs.md lists them)",
        "@ line 4, column co2.file: co2.file is not read while co2.varco2 is 0"}},
      {"id,init,site.lat\nr1,site/run.ini\nr2,\"site/run.ini,30\nr3,site/run.ini,\"3\"0\n",
       {"@ line 2: 2 values where the header names 3 columns",
        "@ line 3: value 2 opens a quote that does not close on its line",
        "@ line 4: value 3 has text after its closing quote"}},
      {"id,init,output.prefix\nr1,site/run.ini,out/\n",
       {"@ line 2, column output.prefix: the output prefix out/ has no file name part to name the "
        "outputs by"}},
      {"id,init,spinup_method,time.spinup\n"
       "r1,site/run.ini,fast,1\n"
       "r2,site/run.ini,semi-analytic,\n",
       {"@ line 2, column spinup_method: takes specified or semi-analytic, not fast",
        "@ line 3, column spinup_method: the semi-analytic spinup method applies to a spinup run "
        "only, and site/run.ini is a normal run (time.spinup is 0)"}},
      {"id,init\n", {"the manifest @ lists no runs, only its header line"}},
      {"",
       {"the manifest @ has no header line: its first line names the columns (id, init and "
        "parameter names)"}},
  };
  for (const auto& c : cases) {
    Workplace w;
    w.write("m.csv", c.manifest);
    std::vector<std::string> expected;
    for (const std::string& r : c.refusals) expected.push_back(with_manifest(r, w.path("m.csv")));
    std::vector<planned_run> runs;
    EXPECT_EQ(plan_runs(w.path("m.csv"), w.path("out"), runs), expected) << c.manifest;
  }
}

TEST(PlanRuns, RedirectsTheOutputsIntoTheRunsDirectory) {
  Workplace w;
  // Spreadsheets write a byte-order mark and CRLF line ends.
  w.write("m.csv",
          "\xEF\xBB\xBFid,init,epc.leaf_cn,restart.write_restart,output.daily_codes\r\n"
          "r1,site/run.ini,30,,\r\n"
          "r2,site/../site/run.ini,,1,\"20,509\"\r\n");
  std::vector<planned_run> runs;
  ASSERT_EQ(plan_runs(w.path("m.csv"), w.path("out"), runs), std::vector<std::string>{});
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0].line, 2);
  EXPECT_EQ(runs[0].init_dir, w.dir() / "site");
  EXPECT_EQ(runs[0].init_name, "run.ini");
  EXPECT_EQ(runs[0].prefix_base, "run");
  EXPECT_EQ(runs[0].restart_base, "");
  const auto settings = [](const planned_run& r) {
    std::vector<std::string> all;
    for (const auto& s : r.settings) all.push_back(s.name + "=" + s.value);
    return all;
  };
  EXPECT_EQ(settings(runs[0]),
            (std::vector<std::string>{"epc.leaf_cn=30", "output.prefix=" + w.path("out/r1/run")}));
  EXPECT_EQ(runs[1].init_dir, w.dir() / "site");
  EXPECT_EQ(runs[1].restart_base, "run_out.rst");
  EXPECT_EQ(settings(runs[1]),
            (std::vector<std::string>{"restart.write_restart=1", "output.daily_codes=20,509",
                                      "output.prefix=" + w.path("out/r2/run"),
                                      "restart.output_file=" + w.path("out/r2/run_out.rst")}));
}

}  // namespace

TEST(PlanRuns, TheSpinupMethodColumnChoosesTheMethodOfEachRow) {
  Workplace w;
  w.write("m.csv",
          "id,init,time.spinup,spinup_method\n"
          "a,site/run.ini,1,semi-analytic\n"
          "b,site/run.ini,1,specified\n"
          "c,site/run.ini,1,\n");
  std::vector<planned_run> runs;
  ASSERT_EQ(plan_runs(w.path("m.csv"), w.path("out"), runs), std::vector<std::string>{});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].spinup, spinup_method::semi_analytic);
  EXPECT_EQ(runs[1].spinup, spinup_method::specified);
  EXPECT_EQ(runs[2].spinup, spinup_method::specified);
  for (const planned_run& r : runs)  // not a parameter of the run
    for (const auto& setting : r.settings) EXPECT_NE(setting.name, "spinup_method");
}

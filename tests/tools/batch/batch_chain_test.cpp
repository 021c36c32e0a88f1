// pindor-batch --chain and the chain column: a spinup and a transient per
// row against the same two runs made as two manifests, a failed spinup, a
// chained batch killed and resumed, and the chains refused before any run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"
#include "csv.h"

namespace {

namespace fs = std::filesystem;
using batch_test::lines_of;
using batch_test::Workplace;

// The lines of an init file with some of them (from 1) replaced.
std::string edited(const std::string& text, const std::vector<std::pair<int, std::string>>& edits) {
  std::string out;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    for (const auto& [at, value] : edits)
      if (static_cast<std::size_t>(at) == i + 1)
        line = value;
    out += line + "\n";
  }
  return out;
}

// site/spin.ini, a short spinup of the driver site that writes its restart
// record (run_out.rst), and site/trans.ini, a 6-year run that reads one;
// the two write under the prefixes spin and trans.
void write_chain_inits(const Workplace& w) {
  const std::string run = w.read("site/run.ini");
  w.write("site/spin.ini", edited(run, {{8, "1   write restart"},
                                        {17, "1   spinup"},
                                        {18, "200   maximum spinup years"},
                                        {74, "out/spin   prefix"}}));
  w.write("site/trans.ini", edited(run, {{7, "1   read restart"},
                                         {9, "1   use restart metyear"},
                                         {16, "6   simulation years"},
                                         {74, "out/trans   prefix"}}));
}

const char* const kHeader = "id,epc.leaf_cn,met.file,time.metyears\n";

std::string rows(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "c" + std::to_string(10 + i) + "," + std::to_string(30 + i) + ",met_3yr.mtc,3\n";
  return text;
}

const std::vector<std::string> kSpinFiles = {"spin.annout", "spin.dayout", "spin_ann.txt",
                                             "run_out.rst"};
const std::vector<std::string> kTransFiles = {"trans.dayout", "trans.monavgout", "trans.annavgout",
                                              "trans.annout", "trans_ann.txt"};

// The status line's columns of a row.
std::vector<std::string> status_of(const Workplace& w, const std::string& table,
                                   const std::string& id) {
  for (const std::string& line : lines_of(w.read(table))) {
    std::vector<std::string> values;
    if (line.rfind(id + ",", 0) == 0 && pindor_batch::split_csv_line(line, values).empty())
      return values;
  }
  return {};
}

}  // namespace

// A chain per row (by --chain and by a chain column) writes what a spinup
// manifest and a transient manifest wired by hand write, byte for byte.
TEST(PindorBatchChain, EqualsTheTwoManifestRoute) {
  Workplace w;
  write_chain_inits(w);
  w.write("m.csv", kHeader + rows(3));
  ASSERT_EQ(w.batch("m.csv --chain site/spin.ini,site/trans.ini --jobs 2 --out chain").status, 0)
      << w.err;
  w.write("column.csv", std::string("id,chain,epc.leaf_cn,met.file,time.metyears\n") +
                            "c10,\"site/spin.ini, site/trans.ini\",30,met_3yr.mtc,3\n");
  ASSERT_EQ(w.batch("column.csv --out column").status, 0) << w.err;

  // By hand: the spinups, then the transients from their restart records.
  w.write("spin.csv", "id,init,epc.leaf_cn,met.file,time.metyears\n" +
                          std::string("c10,site/spin.ini,30,met_3yr.mtc,3\n") +
                          "c11,site/spin.ini,31,met_3yr.mtc,3\n" +
                          "c12,site/spin.ini,32,met_3yr.mtc,3\n");
  ASSERT_EQ(w.batch("spin.csv --out spin").status, 0) << w.err;
  std::string trans = "id,init,epc.leaf_cn,met.file,time.metyears,restart.input_file\n";
  for (int i = 0; i < 3; ++i) {
    const std::string id = "c" + std::to_string(10 + i);
    trans += id + ",site/trans.ini," + std::to_string(30 + i) + ",met_3yr.mtc,3," +
             w.path("spin/" + id + "/run_out.rst") + "\n";
  }
  w.write("trans.csv", trans);
  ASSERT_EQ(w.batch("trans.csv --out trans").status, 0) << w.err;

  for (const std::string id : {"c10", "c11", "c12"}) {
    for (const std::string& f : kSpinFiles)
      EXPECT_EQ(w.read("chain/" + id + "/" + f), w.read("spin/" + id + "/" + f)) << id << "/" << f;
    for (const std::string& f : kTransFiles)
      EXPECT_EQ(w.read("chain/" + id + "/" + f), w.read("trans/" + id + "/" + f)) << id << "/" << f;
    // One status line a row: ok, with the spinup's figures.
    const std::vector<std::string> chain = status_of(w, "chain/status.csv", id);
    const std::vector<std::string> spin = status_of(w, "spin/status.csv", id);
    ASSERT_EQ(chain.size(), 7U) << id;
    EXPECT_EQ(chain[1], "ok");
    EXPECT_EQ(chain[5], spin[5]);
    EXPECT_EQ(chain[6], spin[6]);
    EXPECT_NE(chain[5], "");
  }
  for (const std::string& f : kTransFiles)
    EXPECT_EQ(w.read("column/c10/" + f), w.read("chain/c10/" + f)) << f;
  // The annual table is the transients', also when shards are merged.
  EXPECT_EQ(w.read("chain/annual.csv"), w.read("trans/annual.csv"));
  for (const char* shard : {"0/2", "1/2"})
    ASSERT_EQ(w.batch(std::string("m.csv --chain site/spin.ini,site/trans.ini --shard ") + shard +
                      " --out sharded")
                  .status,
              0)
        << w.err;
  ASSERT_EQ(w.batch("merge sharded").status, 0) << w.err;
  // The study's dataset finds the chain in the batch's record.
  EXPECT_EQ(w.batch("dataset chain -o chain.nc").status, 0) << w.err;
  EXPECT_EQ(w.read("sharded/annual.csv"), w.read("trans/annual.csv"));
  EXPECT_EQ(lines_of(w.read("chain/status.csv")).size(), 4U);
}

// A spinup that fails records its row as failed and its transient is not run.
TEST(PindorBatchChain, AFailedSpinupFailsTheRowAndSkipsItsTransient) {
  Workplace w;
  write_chain_inits(w);
  w.write("m.csv", "id,site.sand\nok,\nsandy,90\n");
  const pindor_test::RunResult r = w.batch("m.csv --chain site/spin.ini,site/trans.ini --out out");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> sandy = status_of(w, "out/status.csv", "sandy");
  ASSERT_EQ(sandy.size(), 7U);
  EXPECT_EQ(sandy[1], "failed");
  EXPECT_EQ(sandy[3], "spin.ini: Error: %sand + %silt + %clay  MUST EQUAL 100%");
  EXPECT_FALSE(fs::exists(w.dir() / "out/sandy/trans.run.json"));
  EXPECT_FALSE(fs::exists(w.dir() / "out/sandy/trans_ann.txt"));
  EXPECT_EQ(status_of(w, "out/status.csv", "ok")[1], "ok");
  EXPECT_TRUE(fs::exists(w.dir() / "out/ok/trans_ann.txt"));
}

// A chained batch killed midway resumes to the outputs of an unbroken one.
TEST(PindorBatchChain, AKilledChainedBatchResumesToTheSameOutputs) {
  Workplace w;
  write_chain_inits(w);
  constexpr int kRows = 12;
  w.write("m.csv", kHeader + rows(kRows));
  // Killed while a row's chain is under way, most likely (a spinup's outputs, no line yet).
  ASSERT_TRUE(batch_test::kill_batch_after(
      {w.path("m.csv"), "--chain", w.path("site/spin.ini") + "," + w.path("site/trans.ini"),
       "--jobs", "1", "--out", w.path("out")},
      w.path("out/status.csv"), 2))
      << "the batch ended before it was killed";
  ASSERT_LT(lines_of(w.read("out/status.csv")).size(), 1U + kRows);

  const pindor_test::RunResult r =
      w.batch("m.csv --chain site/spin.ini,site/trans.ini --jobs 2 --resume --out out");
  EXPECT_EQ(r.status, 0) << w.err;
  EXPECT_NE(w.err.find(" complete already, "), std::string::npos) << w.err;
  ASSERT_EQ(w.batch("m.csv --chain site/spin.ini,site/trans.ini --jobs 2 --out whole").status, 0)
      << w.err;
  EXPECT_EQ(lines_of(w.read("out/status.csv")).size(), 1U + kRows);
  for (int i = 0; i < kRows; ++i) {
    const std::string id = "c" + std::to_string(10 + i);
    EXPECT_EQ(status_of(w, "out/status.csv", id)[1], "ok") << id;
    for (const std::vector<std::string>& files : {kSpinFiles, kTransFiles})
      for (const std::string& f : files)
        EXPECT_EQ(w.read("out/" + id + "/" + f), w.read("whole/" + id + "/" + f)) << id << "/" << f;
  }
  EXPECT_EQ(w.read("out/annual.csv"), w.read("whole/annual.csv"));
}

// A chain that cannot be wired is refused before any run starts.
TEST(PindorBatchChain, RefusesAChainThatCannotBeWired) {
  Workplace w;
  write_chain_inits(w);
  w.write("m.csv", "id,epc.leaf_cn\nr1,30\n");
  w.write("init.csv", "id,init\nr1,site/run.ini\n");
  w.write("both.csv", "id,init,chain\nr1,site/run.ini,site/spin.ini\n");
  struct Case {
    std::string args, error;
  };
  const std::vector<Case> cases = {
      {"m.csv --chain site/spin.ini,site/run.ini",
       "Error: m.csv line 2, column init: " + w.path("site/run.ini") +
           " reads no restart record (restart.read_restart is 0): each run of a chain after the "
           "first starts from the restart record of the one before\n"},
      {"m.csv --chain site/run.ini,site/trans.ini",
       "Error: m.csv line 2, column init: " + w.path("site/run.ini") +
           " writes no restart record (restart.write_restart is 0): the next run of the chain "
           "starts from it\n"},
      {"m.csv --chain site/trans.ini,site/trans.ini",
       "Error: m.csv line 2, column init: " + w.path("site/trans.ini") +
           " writes no restart record (restart.write_restart is 0): the next run of the chain "
           "starts from it\n"},
      {"init.csv --chain site/spin.ini,site/trans.ini",
       "Error: init.csv line 1, column init: --chain names the initialization files of every "
       "row: the manifest has no column init or chain then\n"},
      {"both.csv",
       "Error: both.csv line 1, column chain: a row runs its init or its chain: the manifest "
       "has one of the two columns\n"},
      {"m.csv --chain site/spin.ini,",
       "Error: --chain takes initialization files separated by "
       "commas, not \"site/spin.ini,\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(w.batch(c.args + " --out out").status, 1);
    EXPECT_EQ(w.err.substr(0, c.error.size()), c.error);
    EXPECT_FALSE(fs::exists(w.dir() / "out"));
  }
}

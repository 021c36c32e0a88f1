// pindor-batch end to end: the real program on manifests over the driver
// site, its outputs against single runs of pindor, its tables, a batch killed
// midway and resumed, shards and their merge, and the Slurm script's tasks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_support.h"
#include "csv.h"

namespace {

namespace fs = std::filesystem;
using batch_test::first_difference;
using batch_test::lines_of;
using batch_test::start_batch;
using batch_test::Workplace;

const char* const kStatusHeader =
    "id,status,exit_status,message,wall_seconds,spinup_years,spinup_trend";

// A manifest row's values as pindor's --set arguments.
struct Row {
  std::string id;
  std::vector<std::pair<std::string, std::string>> values;
};

std::string manifest(const std::vector<std::string>& columns, const std::vector<Row>& rows) {
  std::string text = "id,init";
  for (const std::string& c : columns) text += "," + c;
  text += "\n";
  for (const Row& r : rows) {
    text += r.id + ",site/run.ini";
    for (const std::string& c : columns) {
      std::string value;
      for (const auto& [name, v] : r.values)
        if (name == c)
          value = v;
      text += "," + pindor_batch::csv_quoted(value);
    }
    text += "\n";
  }
  return text;
}

// Runs the row with pindor from the site's directory, its values in the
// order of the manifest's columns, with the outputs under the prefix the
// batch gave it, and returns its standard output.
pindor_test::RunResult single_run(const Workplace& w, const std::vector<std::string>& columns,
                                  const Row& r, const std::string& out) {
  std::string args = "run.ini";
  for (const std::string& c : columns)
    for (const auto& [name, value] : r.values)
      if (name == c && !value.empty())
        args += " --set '" + name + "=" + value + "'";
  args += " --set output.prefix=" + w.path(out + "/" + r.id + "/run");
  return pindor_test::run_pindor(args, w.path("site"));
}

// The status lines of a table by id, in the order written.
std::map<std::string, std::vector<std::vector<std::string>>> status_by_id(const std::string& text) {
  std::map<std::string, std::vector<std::vector<std::string>>> by_id;
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kStatusHeader);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> values;
    EXPECT_EQ(pindor_batch::split_csv_line(lines[i], values), "") << lines[i];
    by_id[values.at(0)].push_back(values);
  }
  return by_id;
}

// Each run's outputs byte for byte against pindor's run of the same row
// into the same place.
void expect_equal_to_single_runs(Workplace& w, const std::vector<std::string>& columns,
                                 const std::vector<Row>& rows, const std::string& out) {
  for (const Row& r : rows) {
    const fs::path batch_dir = w.dir() / "batch_copy" / r.id;
    fs::create_directories(batch_dir.parent_path());
    fs::copy(w.dir() / out / r.id, batch_dir);
    const pindor_test::RunResult single = single_run(w, columns, r, out);
    EXPECT_EQ(first_difference(batch_dir, w.dir() / out / r.id), "") << r.id;
    EXPECT_EQ(single.status, 0) << r.id;
    // A run that ended well leaves no file of its messages: its status line tells.
    EXPECT_FALSE(fs::exists(batch_dir / "run.stdout")) << r.id;
  }
}

TEST(PindorBatch, OutputsEqualSingleRunsOfPindor) {
  Workplace w;
  const std::vector<std::string> columns = {"epc.leaf_cn", "site.lat", "met.file", "time.metyears",
                                            "output.daily_codes"};
  const std::vector<Row> rows = {
      {"as_is", {}},
      {"leaf_cn.40", {{"epc.leaf_cn", "40"}}},
      {"south", {{"site.lat", "-36.0133"}, {"output.daily_codes", "20,509,623"}}},
      {"met3", {{"met.file", "met_3yr.mtc"}, {"time.metyears", "3"}, {"epc.leaf_cn", "45"}}},
  };
  w.write("m.csv", manifest(columns, rows));
  const pindor_test::RunResult r = w.batch("m.csv --jobs 3 --out out");
  EXPECT_EQ(r.status, 0) << w.err;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(w.err.rfind("pindor-batch: 4 runs: 4 ok, 0 failed in ", 0), 0U) << w.err;

  const auto status = status_by_id(w.read("out/status.csv"));
  ASSERT_EQ(status.size(), rows.size());
  for (const Row& row : rows) {
    ASSERT_EQ(status.at(row.id).size(), 1U) << row.id;
    const std::vector<std::string>& s = status.at(row.id).front();
    EXPECT_EQ(s[1], "ok");
    EXPECT_EQ(s[2], "0");
    // A run that ended well says its last warning: the fixture's interception
    // coefficient lies above its plausible range.
    EXPECT_EQ(s[3],
              "warning: epc.int_coef is 0.041 (enf.epc, line 32), outside its plausible range "
              "0.005 to 0.03");
    EXPECT_EQ(s[5] + s[6], "");  // no spinup
  }
  expect_equal_to_single_runs(w, columns, rows, "out");

  // The annual table: every year line of every run, in the order of the ids.
  std::string expected = "id,year,prcp,tavg,maxlai,et,outflow,npp,nbp\n";
  for (const char* id : {"as_is", "leaf_cn.40", "met3", "south"}) {
    const std::vector<std::string> lines =
        lines_of(w.read(std::string("out/") + id + "/run_ann.txt"));
    ASSERT_EQ(lines.size(), 12U);
    for (std::size_t i = 10; i < lines.size(); ++i) {
      std::istringstream words(lines[i]);
      std::string row = id, word;
      while (words >> word) row += "," + word;
      expected += row + "\n";
    }
  }
  EXPECT_EQ(w.read("out/annual.csv"), expected);
}

// A run whose stand died says so in its status line, ahead of the warnings
// of its inputs and of the mineral N it left in the soil.
TEST(PindorBatch, AStandThatDiedIsTheMessageOfItsRun) {
  Workplace w;
  w.write("m.csv",
          manifest({"epc.whole_plant_mortality", "time.simyears"},
                   {{"dies", {{"epc.whole_plant_mortality", "3"}, {"time.simyears", "10"}}}}));
  const pindor_test::RunResult r = w.batch("m.csv --jobs 1 --out out");
  EXPECT_EQ(r.status, 0) << w.err;
  const auto status = status_by_id(w.read("out/status.csv"));
  ASSERT_EQ(status.at("dies").size(), 1U);
  EXPECT_EQ(status.at("dies").front()[3],
            "warning: dead stand: the leaf and fine-root carbon stayed 0 from 1929 to the end of "
            "the run (6 years of 10); see whether the weather suits the stand and which values "
            "lie outside the plausible range of its type (pindor-check)");
}

// --export writes each run's export as pindor-export writes it from the run's
// record.
TEST(PindorBatch, ExportsEachRunAsPindorExportDoes) {
  Workplace w;
  w.write("m.csv", manifest({"epc.leaf_cn"}, {{"r1", {{"epc.leaf_cn", "30"}}}}));
  const pindor_test::RunResult r = w.batch("m.csv --out out --export csv --export netcdf");
  ASSERT_EQ(r.status, 0) << w.err;
  EXPECT_EQ(r.output, "");
  const pindor_test::RunResult e = pindor_test::run_program(
      PINDOR_EXPORT_BINARY, "--record out/r1/run.run.json --out again", w.dir().string());
  ASSERT_EQ(e.status, 0) << e.output;
  for (const char* name :
       {"run.dayout.csv", "run.monavgout.csv", "run.annavgout.csv", "run.annout.csv"})
    EXPECT_EQ(w.read(std::string("out/r1/") + name), w.read(std::string("again/") + name)) << name;
  for (const char* name : {"run.dayout.nc", "run.annout.nc"})
    EXPECT_TRUE(fs::exists(w.dir() / "out/r1" / name)) << name;
}

TEST(PindorBatch, AFailingRowIsRecordedWhileTheOthersRun) {
  Workplace w;
  // Sand, silt and clay that do not add up to 100: the site reader refuses it.
  const std::vector<Row> rows = {
      {"a", {}}, {"sandy", {{"site.sand", "90"}}}, {"b", {{"epc.leaf_cn", "30"}}}};
  w.write("m.csv", manifest({"site.sand", "epc.leaf_cn"}, rows));
  const pindor_test::RunResult r = w.batch("m.csv --jobs 2 --out out");
  EXPECT_EQ(r.status, 1);
  const std::string failure = "Error: %sand + %silt + %clay  MUST EQUAL 100%";
  EXPECT_NE(w.err.find("pindor-batch: run sandy failed: " + failure + "\n"), std::string::npos)
      << w.err;
  EXPECT_NE(w.err.find("pindor-batch: 3 runs: 2 ok, 1 failed in "), std::string::npos) << w.err;
  const auto status = status_by_id(w.read("out/status.csv"));
  EXPECT_EQ(status.at("sandy").at(0), (std::vector<std::string>{"sandy", "failed", "1", failure,
                                                                status.at("sandy")[0][4], "", ""}));
  EXPECT_EQ(status.at("a").at(0)[1], "ok");
  EXPECT_EQ(status.at("b").at(0)[1], "ok");
  // The failed run's messages are pindor's, and it adds no line to the annual table.
  EXPECT_EQ(w.read("out/sandy/run.stdout"),
            single_run(w, {"site.sand", "epc.leaf_cn"}, rows[1], "out").output);
  for (const std::string& line : lines_of(w.read("out/annual.csv")))
    EXPECT_NE(line.rfind("sandy,", 0), 0U) << line;
  EXPECT_EQ(lines_of(w.read("out/annual.csv")).size(), 5U);
}

TEST(PindorBatch, RefusesABadManifestBeforeAnyRunStarts) {
  Workplace w;
  w.write("m.csv", "id,init,epc.leaf_cn\nr1,site/run.ini,30\nr2,site/run.ini,thirty\n");
  const pindor_test::RunResult r = w.batch("m.csv --out out");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(w.err,
            "Error: m.csv line 3, column epc.leaf_cn: epc.leaf_cn takes a finite number (kgC "
            "kgN-1), not \"thirty\"\n"
            "pindor-batch: nothing was run\n");
  EXPECT_FALSE(fs::exists(w.dir() / "out"));
}

TEST(PindorBatch, RefusesBadArguments) {
  const char* const usage =
      "usage: pindor-batch MANIFEST [--chain A.ini,B.ini...] [--jobs N] [--shard I/N] [--resume]\n"
      "                    [--out DIR] [--keep all|restart|none] [--dataset FILE [OUTPUT]]\n"
      "                    [--export csv|netcdf]\n"
      "       pindor-batch merge DIR...\n"
      "       pindor-batch dataset DIR -o FILE [OUTPUT] [--manifest MANIFEST]\n"
      "       pindor-batch slurm MANIFEST --tasks N [--cpus-per-task C] [--partition P]\n"
      "                          [--chain A.ini,B.ini...] [--out DIR] [--keep K] [--export F]\n"
      "                          [--submit] [-- SBATCH_OPTION...]\n"
      "       pindor-batch --help | --version\n";
  const struct {
    const char* args;
    const char* why;
  } cases[] = {
      {"", "no manifest given"},
      {"a.csv b.csv", "one manifest at a time"},
      {"m.csv --jobs 0", "--jobs takes a whole number of at least 1, not \"0\""},
      {"m.csv --jobs", "--jobs needs a value"},
      {"m.csv --shard 3/3",
       "--shard takes I/N with 0 <= I < N (the rows I, I+N, ...), not \"3/3\""},
      {"m.csv --shard 1", "--shard takes I/N with 0 <= I < N (the rows I, I+N, ...), not \"1\""},
      {"merge", "merge needs the directories of the batch"},
      {"slurm m.csv", "slurm needs --tasks N"},
      {"m.csv --keep some", "--keep takes all, restart or none, not \"some\""},
      {"m.csv --daily", "an output for the dataset is chosen only with --dataset FILE"},
      {"m.csv --shard 0/2 --dataset s.nc",
       "a shard cannot write the dataset of the whole batch: write it with pindor-batch dataset "
       "DIR -o FILE once every shard has ended"},
      {"m.csv --export xml", "--export takes csv or netcdf, not \"xml\""},
      {"slurm m.csv --tasks 2 --keep some", "--keep takes all, restart or none, not \"some\""},
      {"slurm m.csv --tasks 2 --keep none --export csv",
       "--export writes files into the runs' directories that --keep would remove"},
      {"m.csv --export csv --keep none",
       "--export writes files into the runs' directories that --keep would remove"},
      {"dataset", "dataset needs the batch's directory"},
      {"dataset out", "dataset needs -o FILE"},
  };
  for (const auto& c : cases) {
    Workplace w;
    const pindor_test::RunResult r = w.batch(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(w.err, std::string("Error: ") + c.why + "\n" + usage) << c.args;
  }
}

TEST(PindorBatch, ResumeAfterAKillCompletesTheRestAndRecordsEveryRunOnce) {
  Workplace w;
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({"k" + std::to_string(10 + i),
                    {{"epc.leaf_cn", std::to_string(30 + i)},
                     {"met.file", "met_3yr.mtc"},
                     {"time.metyears", "3"},
                     {"time.simyears", "6"}}});
  w.write("m.csv", manifest({"epc.leaf_cn", "met.file", "time.metyears", "time.simyears"}, rows));

  // Killed once the first runs have their lines.
  ASSERT_TRUE(batch_test::kill_batch_after({w.path("m.csv"), "--jobs", "1", "--out", w.path("out")},
                                           w.path("out/status.csv"), 3))
      << "the batch ended before it was killed";
  const std::size_t recorded = lines_of(w.read("out/status.csv")).size() - 1;
  ASSERT_LT(recorded, rows.size()) << "every run ended before the kill";

  const pindor_test::RunResult r = w.batch("m.csv --jobs 2 --resume --out out");
  EXPECT_EQ(r.status, 0) << w.err;
  EXPECT_NE(w.err.find("pindor-batch: 30 runs: "), std::string::npos) << w.err;
  EXPECT_NE(w.err.find(" complete already, "), std::string::npos) << w.err;

  // Every run exactly once in the table, ok, with outputs as an unbroken batch writes them.
  const auto status = status_by_id(w.read("out/status.csv"));
  ASSERT_EQ(status.size(), rows.size());
  for (const auto& [id, lines] : status) {
    EXPECT_EQ(lines.size(), 1U) << id;
    EXPECT_EQ(lines.at(0)[1], "ok") << id;
  }
  ASSERT_EQ(w.batch("m.csv --jobs 2 --out whole").status, 0) << w.err;
  for (const Row& row : rows) {
    for (const char* file : {"run.dayout", "run.monavgout", "run.annavgout", "run.annout",
                             "run_ann.txt", "run.stdout"})
      EXPECT_EQ(w.read("out/" + row.id + "/" + file), w.read("whole/" + row.id + "/" + file))
          << row.id << "/" << file;
    std::string record = w.read("whole/" + row.id + "/run.run.json");
    for (std::size_t at; (at = record.find(w.path("whole"))) != std::string::npos;)
      record.replace(at, w.path("whole").size(), w.path("out"));
    EXPECT_EQ(w.read("out/" + row.id + "/run.run.json"), record) << row.id;
  }
  EXPECT_EQ(w.read("out/annual.csv"), w.read("whole/annual.csv"));
}

// SIGINT and SIGTERM cancel the running runs, which stop at their next
// simulated year and are recorded failed with the cancellation's message
// (so --resume runs them again), and start no other run.
TEST(PindorBatch, ASignalCancelsTheRunningRunsAndRecordsThem) {
  for (const int signal : {SIGINT, SIGTERM}) {
    Workplace w;
    std::vector<Row> rows;
    for (const char* id : {"a", "b", "c", "d", "e"})
      rows.push_back({id, {{"time.simyears", "1000000"}}});  // minutes each
    w.write("m.csv", manifest({"time.simyears"}, rows));
    const pid_t pid = start_batch({w.path("m.csv"), "--jobs", "2", "--out", w.path("out")});
    // Once the first two runs have written their run records.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (
        !(fs::exists(w.path("out/a/run.run.json")) && fs::exists(w.path("out/b/run.run.json"))) &&
        std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(kill(pid, signal), 0);
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << signal;
    EXPECT_EQ(WEXITSTATUS(st), 1) << signal;
    const auto status = status_by_id(w.read("out/status.csv"));
    EXPECT_EQ(status.size(), 2U) << signal;
    for (const char* id : {"a", "b"}) {
      ASSERT_EQ(status.count(id), 1U) << id;
      EXPECT_EQ(status.at(id).at(0).at(1), "failed") << id;
      EXPECT_TRUE(status.at(id).at(0).at(3).starts_with(
          "Error: the run was cancelled at the start of year "))
          << status.at(id).at(0).at(3);
    }
    EXPECT_FALSE(fs::exists(w.path("out/c"))) << "a run started after the signal";
  }
}

TEST(PindorBatch, ResumeRunsAgainTheRowsThatChangedOrLostTheirOutputs) {
  Workplace w;
  std::vector<Row> rows = {{"a", {}}, {"b", {{"epc.leaf_cn", "30"}}}, {"c", {}}};
  w.write("m.csv", manifest({"epc.leaf_cn"}, rows));
  ASSERT_EQ(w.batch("m.csv --out out").status, 0) << w.err;
  EXPECT_NE(w.batch("m.csv --out out").status, 0);  // a second fresh batch would overwrite it

  rows[1].values = {{"epc.leaf_cn", "40"}};
  w.write("m.csv", manifest({"epc.leaf_cn"}, rows));
  fs::remove(w.dir() / "out/c/run.annout");
  ASSERT_EQ(w.batch("m.csv --resume --out out").status, 0) << w.err;
  EXPECT_NE(w.err.find("pindor-batch: 3 runs: 1 complete already, 2 ok, 0 failed in "),
            std::string::npos)
      << w.err;
  const auto status = status_by_id(w.read("out/status.csv"));
  EXPECT_EQ(status.at("a").size(), 1U);
  EXPECT_EQ(status.at("b").size(), 2U);
  EXPECT_EQ(status.at("c").size(), 2U);
  expect_equal_to_single_runs(w, {"epc.leaf_cn"}, rows, "out");
}

TEST(PindorBatch, ShardsCoverEveryRowOnceAndMergeIntoTheTablesOfOneBatch) {
  Workplace w;
  std::vector<Row> rows;
  for (int i = 0; i < 7; ++i)
    rows.push_back({"s" + std::to_string(i), {{"epc.leaf_cn", std::to_string(30 + i)}}});
  w.write("m.csv", manifest({"epc.leaf_cn"}, rows));
  for (int shard = 0; shard < 3; ++shard) {
    ASSERT_EQ(w.batch("m.csv --shard " + std::to_string(shard) + "/3 --out out").status, 0)
        << w.err;
    const auto status = status_by_id(w.read("out/status." + std::to_string(shard) + "of3.csv"));
    std::vector<std::string> ids;
    for (const auto& [id, lines] : status) ids.push_back(id);
    std::vector<std::string> expected;
    for (std::size_t i = static_cast<std::size_t>(shard); i < rows.size(); i += 3)
      expected.push_back(rows[i].id);
    EXPECT_EQ(ids, expected) << "shard " << shard;
  }
  EXPECT_FALSE(fs::exists(w.dir() / "out/status.csv"));

  const pindor_test::RunResult merged = w.batch("merge out");
  EXPECT_EQ(merged.status, 0) << w.err;
  EXPECT_EQ(w.err.substr(0, w.err.find(" into ")),
            "pindor-batch merge: 7 runs (7 ok, 0 failed) from 3 status tables");
  ASSERT_EQ(w.batch("m.csv --out whole").status, 0) << w.err;
  EXPECT_EQ(w.read("out/annual.csv"), w.read("whole/annual.csv"));
  const auto status = status_by_id(w.read("out/status.csv"));
  EXPECT_EQ(status.size(), rows.size());
  for (const auto& [id, lines] : status) EXPECT_EQ(lines.size(), 1U) << id;
}

TEST(PindorBatch, TheSlurmScriptsTasksRunTheShards) {
  Workplace w;
  std::vector<Row> rows;
  for (int i = 0; i < 5; ++i)
    rows.push_back({"t" + std::to_string(i), {{"site.lat", std::to_string(30 + i)}}});
  w.write("m.csv", manifest({"site.lat"}, rows));
  const pindor_test::RunResult r = w.batch("slurm m.csv --tasks 2 --cpus-per-task 2 --out out");
  ASSERT_EQ(r.status, 0) << w.err;
  EXPECT_EQ(r.output, w.path("out/m.sbatch") + "\n");
  // The tasks as Slurm starts them: the script run by bash with the array's variables.
  for (const char* task : {"0", "1"}) {
    const pindor_test::RunResult t = pindor_test::run_program(
        "/usr/bin/env",
        std::string("SLURM_ARRAY_TASK_ID=") + task + " SLURM_CPUS_PER_TASK=2 bash " +
            w.path("out/m.sbatch") + " 2>/dev/null",
        "/");
    EXPECT_EQ(t.status, 0) << task;
  }
  ASSERT_EQ(w.batch("merge out").status, 0) << w.err;
  const auto status = status_by_id(w.read("out/status.csv"));
  EXPECT_EQ(status.size(), rows.size());
  expect_equal_to_single_runs(w, {"site.lat"}, rows, "out");
}

}  // namespace

// The table is flushed to disk once a second: a machine that stops keeps a
// prefix of what was appended. Whatever prefix it keeps, --resume reruns the
// runs without a line and ends with the outputs and tables of an unbroken
// batch, every run recorded once.
TEST(PindorBatch, ResumeAfterLosingTheTablesLastLinesLosesNoRun) {
  Workplace w;
  std::vector<Row> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back({"t" + std::to_string(i), {{"epc.leaf_cn", std::to_string(30 + i)}}});
  w.write("m.csv", manifest({"epc.leaf_cn"}, rows));
  ASSERT_EQ(w.batch("m.csv --jobs 2 --out whole").status, 0) << w.err;
  const std::string table = w.read("whole/status.csv");
  for (const std::size_t kept : {table.find('\n') + 1, table.size() / 2, table.size() - 3}) {
    SCOPED_TRACE(kept);
    fs::remove_all(w.dir() / "out");
    ASSERT_EQ(w.batch("m.csv --jobs 2 --out out").status, 0) << w.err;
    fs::resize_file(w.dir() / "out/status.csv", kept);
    ASSERT_EQ(w.batch("m.csv --jobs 2 --resume --out out").status, 0) << w.err;
    const auto status = status_by_id(w.read("out/status.csv"));
    ASSERT_EQ(status.size(), rows.size());
    for (const auto& [id, lines] : status) {
      EXPECT_EQ(lines.size(), 1U) << id;
      EXPECT_EQ(lines.at(0)[1], "ok") << id;
    }
    for (const Row& row : rows)
      for (const char* file : {"run.dayout", "run.annout", "run_ann.txt"})
        EXPECT_EQ(w.read("out/" + row.id + "/" + file), w.read("whole/" + row.id + "/" + file))
            << row.id << "/" << file;
    EXPECT_EQ(w.read("out/annual.csv"), w.read("whole/annual.csv"));
  }
}

// A complete site copied into a temporary directory, with an init file that
// the test may edit, for runs of the real pindor binary.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "test_support.h"

namespace pindor_test {

inline const std::string kDriverFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures";

// Every run that reads the fine-root litter fractions shows their sum.
inline const char* const kEpcSumLine = "sum 1.0000000000\n";

// The warning of every run of the fixture's constants, on standard error: its
// interception coefficient is that of the first bundled pine parameters.
inline const char* const kFixtureWarning =
    "warning: epc.int_coef is 0.041 (enf.epc, line 32), outside its plausible range 0.005 to "
    "0.03\n";

class Site {
 public:
  // The small evergreen site of the driver fixtures, init file run.ini,
  // outputs in out/.
  Site() : Site(kDriverFixtures, {"met_1yr.mtc", "enf.epc"}, "run.ini", "out") {}

  // Copies the named files and directories of source into the temporary
  // directory, creates the output directory outdir and takes the init file
  // ini_name of source as the one to edit.
  Site(const std::string& source, std::initializer_list<const char*> entries,
       const std::string& ini_name, const std::string& outdir)
      : ini_name_(ini_name) {
    namespace fs = std::filesystem;
    for (const char* name : entries)
      fs::copy(fs::path(source) / name, dir_.path() / name, fs::copy_options::recursive);
    fs::create_directories(dir_.path() / outdir);
    ini_ = read_file(source + "/" + ini_name);
  }

  // Replaces the first occurrence of from in the init file.
  void replace(const std::string& from, const std::string& to) {
    const size_t at = ini_.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ini_.replace(at, from.size(), to);
  }

  // Puts value at the start of the init-file line that holds comment, in
  // place of the line's first word.
  void set(const std::string& comment, const std::string& value) {
    const size_t at = ini_.find(comment);
    ASSERT_NE(at, std::string::npos) << comment;
    const size_t line = ini_.rfind('\n', at) + 1;
    const size_t word_end = ini_.find_first_of(" \t", line);
    ini_.replace(line, word_end - line, value);
  }

  // Replaces the daily and annual output code lists.
  void set_codes(const std::vector<int>& daily, const std::vector<int>& annual) {
    const size_t from = ini_.find("DAILY_OUTPUT");
    const size_t to = ini_.find("END_INIT");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string blocks = "DAILY_OUTPUT\n" + std::to_string(daily.size()) + "\n";
    for (int c : daily) blocks += std::to_string(c) + "\n";
    blocks += "\nANNUAL_OUTPUT\n" + std::to_string(annual.size()) + "\n";
    for (int c : annual) blocks += std::to_string(c) + "\n";
    ini_.replace(from, to - from, blocks + "\n");
  }

  std::string& ini() { return ini_; }

  RunResult run() { return run(""); }

  // The run with more arguments after the init file's name (a shell command
  // line, e.g. "--set site.lat=10 2>err.txt").
  RunResult run(const std::string& more) {
    dir_.write(ini_name_, ini_);
    return run_pindor(ini_name_ + (more.empty() ? "" : " " + more), dir_.path().string());
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }
  std::string contents(const std::string& name) const {
    return read_file((dir_.path() / name).string());
  }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  void write(const std::string& name, const std::string& content) const {
    dir_.write(name, content);
  }

  // A binary output file as its sequence of floats.
  std::vector<float> floats(const std::string& name) const { return read_floats(path(name)); }

 private:
  TempDir dir_;
  std::string ini_name_;
  std::string ini_;
};

// A spinup of the evergreen stand on three met years that runs for about a
// thousand years and writes a restart record, with eight annual codes: a
// 32-byte annual record, so that each flush of a 4096-byte stream buffer
// leaves whole years in the .annout (for runs that are stopped midway).
struct LongSpinup : Site {
  LongSpinup() : Site(kDriverFixtures, {"met_3yr.mtc", "enf.epc"}, "run.ini", "out") {
    set("meteorology input filename", "met_3yr.mtc");
    set("(int) number of meteorological data years", "3");
    set("(flag) 1 = spinup simulation", "1");
    set("(flag) 1 = write restart file", "1");
    set_codes({20, 509}, {636, 637, 638, 639, 545, 20, 70, 307});
  }
};

}  // namespace pindor_test

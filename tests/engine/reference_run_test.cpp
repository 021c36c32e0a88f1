// The reference runs: small complete runs whose every output file and standard
// output are stored under tests/reference/, and the bundled examples, whose
// outputs are pinned by their SHA-256 sums. Each chain of tests/reference/
// runs.txt runs afresh in a temporary directory and must reproduce what is
// stored byte for byte; a difference names the first differing variable (code
// and name), year and day or month, with both values, or the first differing
// line of a text. The stored outputs change only on purpose, through
// scripts/regenerate_reference.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pindor_output_table.h"
#include "pindor_records.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::read_file;
using pindor_test::run_pindor;
using pindor_test::TempDir;

namespace {

const std::string kReference = std::string(PINDOR_TEST_DATA) + "/reference";

// The suffixes of the files a run leaves: the outputs that its prefix names,
// its restart record and its standard output.
const char* const kRunFileSuffixes[] = {".dayout",  ".monavgout", ".annavgout", ".annout",
                                        "_ann.txt", ".rst",       ".stdout"};

// The run that file name belongs to, among runs, or "" when none.
std::string run_of(const std::string& name, const std::vector<std::string>& runs) {
  for (const std::string& run : runs)
    for (const char* suffix : kRunFileSuffixes)
      if (name == run + suffix)
        return run;
  return "";
}

// One line of runs.txt: the runs of a chain, in order.
struct Chain {
  std::string kind;  // "reference" or "examples"
  std::vector<std::string> runs;
};

// Names the chain in the messages of a failing test.
void PrintTo(const Chain& c, std::ostream* os) {
  *os << c.kind << ":";
  for (const std::string& run : c.runs) *os << " " << run;
}

std::vector<Chain> read_chains() {
  std::vector<Chain> chains;
  std::istringstream in(read_file(kReference + "/runs.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    Chain c;
    words >> c.kind;
    if (!c.kind.empty() && c.kind.back() == ':')
      c.kind.pop_back();
    for (std::string run; words >> run;) c.runs.push_back(run);
    chains.push_back(c);
  }
  return chains;
}

std::vector<Chain> chains_of(const std::string& kind) {
  std::vector<Chain> out;
  for (const Chain& c : read_chains())
    if (c.kind == kind)
      out.push_back(c);
  return out;
}

std::vector<std::string> runs_of(const std::string& kind) {
  std::vector<std::string> runs;
  for (const Chain& c : chains_of(kind)) runs.insert(runs.end(), c.runs.begin(), c.runs.end());
  return runs;
}

std::string chain_name(const testing::TestParamInfo<Chain>& info) {
  std::string name;
  for (const std::string& run : info.param.runs) name += (name.empty() ? "" : "_then_") + run;
  return name;
}

std::vector<std::string> file_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What an init file says about the outputs of its run.
struct RunLayout {
  std::vector<int> daycodes, anncodes;
  int first_year = 0;
  bool spinup = false;
};

// The first word of the line that holds comment.
std::string word_on_line_of(const std::string& ini, const std::string& comment) {
  const size_t at = ini.find(comment);
  if (at == std::string::npos)
    return "";
  const size_t line = ini.rfind('\n', at) + 1;
  return ini.substr(line, ini.find_first_of(" \t", line) - line);
}

// The codes of the block that starts with keyword: a count line, then one
// code at the start of each line.
std::vector<int> block_codes(const std::string& ini, const std::string& keyword) {
  std::istringstream in(ini);
  std::string line;
  while (std::getline(in, line) && line.substr(0, line.find_first_of(" \t")) != keyword) {
  }
  std::vector<int> codes;
  int n = 0;
  if (!(in >> n))
    return codes;
  std::getline(in, line);
  for (int i = 0; i < n && std::getline(in, line); ++i) codes.push_back(std::atoi(line.c_str()));
  return codes;
}

RunLayout read_layout(const std::string& ini_path) {
  const std::string ini = read_file(ini_path);
  RunLayout l;
  l.daycodes = block_codes(ini, "DAILY_OUTPUT");
  l.anncodes = block_codes(ini, "ANNUAL_OUTPUT");
  l.first_year = std::atoi(word_on_line_of(ini, "(int) first year of simulation").c_str());
  l.spinup = word_on_line_of(ini, "(flag) 1 = spinup simulation") == "1";
  return l;
}

std::string describe_code(int code) {
  const output_var* v = find_output_var(code);
  return "code " + std::to_string(code) + " (" + (v ? output_var_label(*v) : "unassigned") + ")";
}

std::string float_text(const std::string& bytes, size_t i) {
  float f;
  std::memcpy(&f, bytes.data() + i * sizeof f, sizeof f);
  char s[40];
  std::snprintf(s, sizeof s, "%.9g", static_cast<double>(f));
  return s;
}

// The first differing float of two binary outputs of records of codes, with
// records_per_year records a year of the named period ("day", "month" or
// none); "" when they are equal.
std::string binary_difference(const std::string& expected, const std::string& actual,
                              const std::vector<int>& codes, int records_per_year,
                              const char* period, const RunLayout& layout) {
  const size_t n = std::min(expected.size(), actual.size()) / sizeof(float);
  std::string size_note;
  if (expected.size() != actual.size())
    size_note = "; " + std::to_string(actual.size()) + " bytes where " +
                std::to_string(expected.size()) + " are stored";
  size_t i = 0;
  while (i < n && std::memcmp(expected.data() + i * 4, actual.data() + i * 4, 4) == 0) ++i;
  if (i == n)
    return size_note.empty() ? "" : "the stored bytes agree as far as they go" + size_note;
  if (codes.empty())
    return "differs, but the init file lists no codes for it" + size_note;
  const size_t record = i / codes.size();
  const int year = static_cast<int>(record / records_per_year);
  std::string where = describe_code(codes[i % codes.size()]) + ", ";
  where += layout.spinup ? "spinup year " + std::to_string(year)
                         : "year " + std::to_string(year) + " (" +
                               std::to_string(layout.first_year + year) + ")";
  if (records_per_year > 1)
    where += std::string(", ") + period + " " + std::to_string(record % records_per_year);
  return "first differs at " + where + ": stored " + float_text(expected, i) + ", now " +
         float_text(actual, i) + size_note;
}

// The output code of each double of the restart record: the water state,
// the carbon and nitrogen pools and the plant variables it carries.
int restart_double_code(size_t i) {
  static_assert(offsetof(restart_data, leafc) == 3 * sizeof(double));
  static_assert(offsetof(restart_data, leafn) == 33 * sizeof(double));
  static_assert(offsetof(restart_data, day_leafc_litfall_increment) == 63 * sizeof(double));
  static_assert(offsetof(restart_data, metyr) == 72 * sizeof(double));
  if (i < 3)
    return 20 + static_cast<int>(i);  // ws.soilwater ...
  if (i < 33)
    return 50 + static_cast<int>(i - 3);  // cs.leafc ...
  if (i < 63)
    return 280 + static_cast<int>(i - 33);  // ns.leafn ...
  return 500 + static_cast<int>(i - 63);    // epv.day_leafc_litfall_increment ...
}

std::string restart_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual)
    return "";
  if (expected.size() != sizeof(restart_data) || actual.size() != sizeof(restart_data))
    return std::to_string(actual.size()) + " bytes where " + std::to_string(expected.size()) +
           " are stored";
  restart_data e, a;
  std::memcpy(&e, expected.data(), sizeof e);
  std::memcpy(&a, actual.data(), sizeof a);
  constexpr size_t kDoubles = offsetof(restart_data, metyr) / sizeof(double);
  for (size_t i = 0; i < kDoubles; ++i) {
    if (std::memcmp(expected.data() + i * 8, actual.data() + i * 8, 8) != 0) {
      double de, da;
      std::memcpy(&de, expected.data() + i * 8, 8);
      std::memcpy(&da, actual.data() + i * 8, 8);
      char s[120];
      std::snprintf(s, sizeof s, ": stored %.17g, now %.17g", de, da);
      return "first differs at the field of " + describe_code(restart_double_code(i)) + s;
    }
  }
  if (e.metyr != a.metyr)
    return "the met year differs: stored " + std::to_string(e.metyr) + ", now " +
           std::to_string(a.metyr);
  return "the padding differs";
}

std::string text_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual)
    return "";
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool has_e = static_cast<bool>(std::getline(e, le));
    const bool has_a = static_cast<bool>(std::getline(a, la));
    if (!has_e && !has_a)
      return "differs in its line ends";
    if (!has_e || !has_a || le != la)
      return "first differs at line " + std::to_string(line) +
             ":\n  stored: " + (has_e ? le : "(no line)") +
             "\n  now:    " + (has_a ? la : "(no line)");
  }
}

// How the file name of a run of layout differs from its stored bytes, or ""
// when it does not.
std::string file_difference(const std::string& name, const std::string& expected,
                            const std::string& actual, const RunLayout& layout) {
  const auto ends_with = [&](const char* suffix) {
    return name.size() >= std::strlen(suffix) &&
           name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
  };
  if (ends_with(".dayout"))
    return binary_difference(expected, actual, layout.daycodes, 365, "day", layout);
  if (ends_with(".monavgout"))
    return binary_difference(expected, actual, layout.daycodes, 12, "month", layout);
  if (ends_with(".annavgout"))
    return binary_difference(expected, actual, layout.daycodes, 1, "", layout);
  if (ends_with(".annout"))
    return binary_difference(expected, actual, layout.anncodes, 1, "", layout);
  if (ends_with(".rst"))
    return restart_difference(expected, actual);
  return text_difference(expected, actual);
}

// The stored sums of the bundled examples' outputs, by file name (outputs/...).
std::map<std::string, std::string> stored_example_sums() {
  std::map<std::string, std::string> sums;
  std::istringstream in(read_file(kReference + "/examples.sha256"));
  std::string sum, file;
  while (in >> sum >> file) sums[file] = sum;
  return sums;
}

// The run record beside a run's outputs (P.run.json) names the versions and
// the digests of its inputs; it is not stored here, the run's tests check it.
bool is_run_record(const std::string& name) {
  return name.ends_with(".run.json");
}

class ReferenceRun : public testing::TestWithParam<Chain> {};
class BundledExample : public testing::TestWithParam<Chain> {};

}  // namespace

// Every output file, the restart record and the standard output of each run
// of the chain, byte for byte.
TEST_P(ReferenceRun, ReproducesEveryStoredOutput) {
  const Chain& chain = GetParam();
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(kReference + "/inputs"))
    fs::copy(entry.path(), dir.path() / entry.path().filename());
  fs::create_directory(dir.path() / "out");

  std::map<std::string, RunLayout> layouts;
  for (const std::string& run : chain.runs) {
    const auto r = run_pindor(run + ".ini", dir.path().string());
    EXPECT_EQ(r.status, 0) << run << ".ini:\n" << r.output;
    dir.write("out/" + run + ".stdout", r.output);
    layouts[run] = read_layout((dir.path() / (run + ".ini")).string());
  }

  const fs::path expected_dir = kReference + "/expected";
  std::set<std::string> stored;
  for (const std::string& name : file_names(expected_dir)) {
    const std::string run = run_of(name, chain.runs);
    if (run.empty())
      continue;
    stored.insert(name);
    const fs::path now = dir.path() / "out" / name;
    if (!fs::exists(now)) {
      ADD_FAILURE() << "out/" << name << " is stored but the run did not write it";
      continue;
    }
    const std::string d = file_difference(name, read_file((expected_dir / name).string()),
                                          read_file(now.string()), layouts[run]);
    if (!d.empty() && name == run + ".stdout")
      ADD_FAILURE() << "the standard output of " << run << ".ini " << d;
    else if (!d.empty())
      ADD_FAILURE() << "out/" << name << " " << d;
  }
  for (const std::string& name : file_names(dir.path() / "out"))
    EXPECT_TRUE(stored.count(name) || is_run_record(name))
        << "out/" << name << " is written but not stored";
}

INSTANTIATE_TEST_SUITE_P(Chains, ReferenceRun, testing::ValuesIn(chains_of("reference")),
                         chain_name);

// The standard output and every output file of each example of the chain,
// through their SHA-256 sums; no file is written that is not listed.
TEST_P(BundledExample, ReproducesTheStoredSums) {
  const Chain& chain = GetParam();
  TempDir dir;
  for (const auto& entry : fs::directory_iterator(PINDOR_EXAMPLES))
    if (entry.path().filename() != "outputs")
      fs::copy(entry.path(), dir.path() / entry.path().filename(), fs::copy_options::recursive);
  fs::create_directory(dir.path() / "outputs");
  for (const std::string& run : chain.runs) {
    const auto r = run_pindor(run + ".ini", dir.path().string());
    EXPECT_EQ(r.status, 0) << run << ".ini:\n" << r.output;
    dir.write("outputs/" + run + ".stdout", r.output);
  }

  std::string files;
  std::map<std::string, std::string> stored;
  for (const auto& [file, sum] : stored_example_sums()) {
    if (run_of(fs::path(file).filename(), chain.runs).empty())
      continue;
    stored[file] = sum;
    if (fs::exists(dir.path() / file))
      files += " '" + file + "'";
    else
      ADD_FAILURE() << file << " is listed but the run did not write it";
  }
  ASSERT_FALSE(stored.empty()) << "examples.sha256 lists no file of this chain";
  const auto r = pindor_test::run_program("sha256sum", files + " 2>&1", dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream in(r.output);
  std::map<std::string, std::string> now;
  std::string sum, file;
  while (in >> sum >> file) now[file] = sum;
  for (const auto& [f, s] : stored)
    EXPECT_EQ(now[f], s) << f << " differs from its stored SHA-256 sum";
  for (const std::string& name : file_names(dir.path() / "outputs"))
    EXPECT_TRUE(stored.count("outputs/" + name) || is_run_record(name))
        << "outputs/" << name << " is written but not listed";
}

INSTANTIATE_TEST_SUITE_P(Chains, BundledExample, testing::ValuesIn(chains_of("examples")),
                         chain_name);

// The lists stay whole: every reference init file and every bundled example
// is run by a chain, every stored file belongs to a run, and the init files
// that say so list every output code of the output table, in code order.
TEST(ReferenceRuns, CoverEveryRunAndEveryOutputCode) {
  const std::vector<std::string> reference = runs_of("reference"), examples = runs_of("examples");
  const auto listed = [](const std::vector<std::string>& runs, const std::string& run) {
    return std::find(runs.begin(), runs.end(), run) != runs.end();
  };
  const auto is_ini = [](const std::string& name) { return fs::path(name).extension() == ".ini"; };
  for (const std::string& name : file_names(kReference + "/inputs"))
    EXPECT_TRUE(!is_ini(name) || listed(reference, fs::path(name).stem())) << "inputs/" << name;
  for (const std::string& name : file_names(PINDOR_EXAMPLES))
    EXPECT_TRUE(!is_ini(name) || listed(examples, fs::path(name).stem())) << "examples/" << name;
  for (const std::string& name : file_names(kReference + "/expected"))
    EXPECT_FALSE(run_of(name, reference).empty()) << "expected/" << name;
  for (const auto& [file, sum] : stored_example_sums())
    EXPECT_FALSE(run_of(fs::path(file).filename(), examples).empty()) << file;

  std::vector<int> every;
  for (const output_var& v : output_vars) every.push_back(v.code);
  int complete = 0;
  for (const std::string& run : reference) {
    const std::string ini = read_file(kReference + "/inputs/" + run + ".ini");
    if (ini.find("every output code") == std::string::npos)
      continue;
    ++complete;
    EXPECT_EQ(block_codes(ini, "ANNUAL_OUTPUT"), every)
        << run << ".ini: regenerate with scripts/regenerate_reference.sh";
  }
  EXPECT_GE(complete, 1);
}

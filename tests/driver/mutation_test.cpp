// Every input of a small complete site, spoiled line by line: each line
// deleted, duplicated and cut in half, and each number replaced by text or by
// an out-of-range value; the restart record cut short, padded and given
// values that are not finite. Every run of the real pindor binary must end
// either refused (exit 1 with a message on standard output) or complete (exit
// 0, which means the water, carbon and nitrogen balances closed on every
// day); none may crash, run past its time limit, draw a sanitizer report,
// change one of its input files or lose the restart record an earlier run
// left under its output name. Where the spoiled input is still well formed
// (a blank line removed, a comment shortened) the run must give the
// unspoiled run's standard output and outputs byte for byte; where it is
// malformed (a number that is not one, an integer that is not whole, a met
// day line that is not the next day with its nine numbers) it must be
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/checked_run.h"
#include "pindor_records.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::read_file;
using pindor_test::TempDir;

namespace {

// The site: the evergreen stand of the driver fixtures on three met years,
// from a restart record and writing one, with annual CO2 and N-deposition
// files, so that every reader is reached.
const std::string kIni = "every_reader.ini";
const std::string kMet = "met_3yr.mtc";
const std::string kEpc = "enf.epc";
const std::string kCo2 = "co2.txt";
const std::string kNdep = "ndep.txt";
const std::string kRestartIn = "in.rst";
const std::string kRestartOut = "out/run_out.rst";
const char* const kOutputs[] = {"out/run.dayout", "out/run.monavgout", "out/run.annavgout",
                                "out/run.annout", "out/run_ann.txt",   "out/run_out.rst"};

// What a case must do.
enum class Expect {
  kSame,    // complete, with the unspoiled run's standard output and outputs
  kRefuse,  // exit 1 with a message
  kEither,  // complete or refused
};

const char* expect_name(Expect e) {
  switch (e) {
    case Expect::kSame:
      return "same";
    case Expect::kRefuse:
      return "refused";
    case Expect::kEither:
      return "completed or refused";
  }
  return "";
}

using Inputs = std::map<std::string, std::string>;  // file name -> content

// One spoiled input.
struct Case {
  std::string file;  // the spoiled file
  int line = 0;      // its line (from 1), 0 for the restart record
  std::string op;    // what was done to it
  std::string content;
  Expect expect = Expect::kEither;
};

// How a case ended.
struct Result {
  // "same", "completed", "refused", "silent" (exit 1 without a message),
  // "crashed", "hung" or "sanitizer"
  std::string ending;
  std::string changed_input;  // the first input the run changed, if any
  bool record_lost = false;   // the earlier run's restart record is gone or cut
  std::string out, err;       // what the run printed
};

// The faults that the table finds today. Each case ends as `today` says
// instead of as its expectation (after) requires; the list empties as the
// faults are mended. A case listed here that ends well fails the test, so
// that the list never hides a fixed case.
//
// Found by the table, each now refused with exit 1 and a message:
// - an integer value line of the init or epc file holding 1e300, 1.5, 3x or
//   0x10 was read as its leading digits (1, 1, 3 and 0), the rest taken for
//   comment (simyears 0x10 gave a 0-year run that exited 0);
// - a start year near the top of the int range: the calendar year of a
//   later simulation year overflowed;
// - a met day line repeated, or missing a number, shifted the calendar and
//   the fields of every later day (a whole number was read from the front of
//   a decimal one); the yearday was never looked at;
// - an annual value with letters after it, when it was the last one read;
// - a restart file longer than one record, and a snowpack so large (1e308)
//   that the run's water totals became infinite.
struct KnownFault {
  const char* file;
  int line;
  const char* op;
  const char* today;  // its ending now (alternatives separated by |, as builds differ)
  Expect after;       // what it must do once mended
};
const std::vector<KnownFault> kKnownFaults = {};

// Until failed runs stop emptying their output restart file when the init
// file is read, a refused run may lose the earlier run's record.
constexpr bool kRefusedRunsEmptyTheOutputRecord = true;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The position and length of word k (from 0) of a line, or npos.
std::pair<size_t, size_t> word_span(const std::string& line, int k) {
  size_t at = 0;
  for (int i = 0;; ++i) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string::npos)
      return {std::string::npos, 0};
    const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    if (i == k)
      return {at, end - at};
    at = end;
  }
}

std::string word(const std::string& line, int k) {
  const auto [at, n] = word_span(line, k);
  return at == std::string::npos ? "" : line.substr(at, n);
}

bool blank(const std::string& line) {
  return word_span(line, 0).first == std::string::npos;
}

// A whole decimal integer that fits an int.
bool whole_int(const std::string& w) {
  if (w.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 10);
  return *end == '\0' && errno == 0 && v >= INT_MIN && v <= INT_MAX && !std::isspace(w[0]);
}

// A word that starts with a finite number (the rest of it is read as comment).
bool starts_finite(const std::string& w) {
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  return end != w.c_str() && std::isfinite(v);
}

// The kind of value a word is, by how the fixtures write them: every double
// has a decimal point, so a whole number is an int line.
enum class Kind { kInt, kDouble, kWord };
Kind kind_of(const std::string& w) {
  if (whole_int(w))
    return Kind::kInt;
  return starts_finite(w) ? Kind::kDouble : Kind::kWord;
}

// The replacements of a number.
const char* const kReplacements[] = {"1e300", "-1",   "0", "2147483647", "NaN", "1.5",
                                     "3x",    "0x10", ""};

std::string replacement_name(const std::string& r) {
  return r.empty() ? "empty" : r;
}

// Line with word k replaced by r (removed when r is empty).
std::string replace_word(const std::string& line, int k, const std::string& r) {
  const auto [at, n] = word_span(line, k);
  return line.substr(0, at) + r + line.substr(at + n);
}

// A value line of the init or epc file read with word k as the value: an int
// must be a whole integer, a double a finite number (the rest of the word is
// comment); otherwise the reader must refuse.
Expect value_expect(Kind kind, const std::string& value) {
  const bool ok = kind == Kind::kInt ? whole_int(value) : starts_finite(value);
  return ok ? Expect::kEither : Expect::kRefuse;
}

Case make_case(const std::string& file, int line, const std::string& op,
               std::vector<std::string> lines, Expect expect) {
  return {file, line, op, join_lines(lines), expect};
}

// The deleted, duplicated and halved lines of a file, with the expectation
// of each as expect_of(line index, op) gives it.
template <class ExpectOf>
void structural_cases(const std::string& file, const std::string& text, ExpectOf expect_of,
                      std::vector<Case>& cases) {
  const std::vector<std::string> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    std::vector<std::string> v = lines;
    v.erase(v.begin() + static_cast<long>(i));
    cases.push_back(make_case(file, n, "delete", v, expect_of(lines, i, "delete")));
    v = lines;
    v.insert(v.begin() + static_cast<long>(i), lines[i]);
    cases.push_back(make_case(file, n, "duplicate", v, expect_of(lines, i, "duplicate")));
    v = lines;
    v[i] = lines[i].substr(0, lines[i].size() / 2);
    cases.push_back(make_case(file, n, "truncate", v, expect_of(lines, i, "truncate")));
  }
}

// Halving a line keeps its first word whole (only comment is cut).
bool halving_keeps_value(const std::string& line) {
  const auto [at, n] = word_span(line, 0);
  return at == std::string::npos || at + n <= line.size() / 2;
}

// The init file and the epc file: one value per line, its comment after it.
void value_file_cases(const std::string& file, const std::string& text, bool is_epc,
                      std::vector<Case>& cases) {
  const auto expect_of = [&](const std::vector<std::string>& lines, size_t i,
                             const std::string& op) {
    const std::string& l = lines[i];
    if (blank(l))
      return Expect::kSame;
    if (op == "truncate") {
      if (halving_keeps_value(l))
        return Expect::kSame;
      const Kind k = kind_of(word(l, 0));
      return k == Kind::kWord ? Expect::kEither
                              : value_expect(k, word(l.substr(0, l.size() / 2), 0));
    }
    if (op == "delete")
      return Expect::kRefuse;
    // A duplicated line shifts every later value of the file by one line.
    // In the init file the next keyword is then out of place; the epc file
    // has no keywords after its first line, and its last line duplicated
    // is never read.
    const bool last = i + 1 == lines.size();
    if (last)
      return Expect::kSame;
    return is_epc && i > 0 ? Expect::kEither : Expect::kRefuse;
  };
  structural_cases(file, text, expect_of, cases);

  const std::vector<std::string> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Kind kind = kind_of(word(lines[i], 0));
    if (kind == Kind::kWord)
      continue;
    for (const std::string r : kReplacements) {
      std::vector<std::string> v = lines;
      v[i] = replace_word(lines[i], 0, r);
      // An empty value leaves the comment's first word to be read instead.
      const std::string read = r.empty() ? word(lines[i], 1) : r;
      Expect e = value_expect(kind, read);
      // The calendar years of the run must stay within the int range.
      if (lines[i].find("first year of simulation") != std::string::npos && r == "2147483647")
        e = Expect::kRefuse;
      cases.push_back(make_case(file, static_cast<int>(i) + 1, "=" + replacement_name(r), v, e));
    }
  }
}

// The met file: its four header lines and a sample of its day lines (the
// first days, a middle one and the last few), each with nine numbers: year,
// yearday, tmax, tmin, tday, prcp, vpd, swavgfd, dayl.
void met_cases(const std::string& text, std::vector<Case>& cases) {
  const std::vector<std::string> lines = split_lines(text);
  const size_t n = lines.size();
  const std::vector<size_t> sample = {0, 1, 2, 3, 4, 5, 4 + 547, n - 3, n - 2, n - 1};
  std::vector<Case> all;
  const auto expect_of = [](const std::vector<std::string>& lines, size_t i,
                            const std::string& op) {
    // A header line is one word read and its rest skipped; a day line that
    // is missing, repeated or cut puts the calendar out of step.
    if (i < 4 && op == "truncate" && halving_keeps_value(lines[i]))
      return Expect::kSame;
    return Expect::kRefuse;
  };
  structural_cases(kMet, text, expect_of, all);
  for (const Case& c : all)
    if (std::find(sample.begin(), sample.end(), static_cast<size_t>(c.line - 1)) != sample.end())
      cases.push_back(c);

  for (size_t i : sample) {
    if (i < 4)
      continue;
    for (const std::string r : kReplacements) {
      // The yearday must be the next day of the calendar.
      std::vector<std::string> v = lines;
      v[i] = replace_word(lines[i], 1, r);
      cases.push_back(make_case(kMet, static_cast<int>(i) + 1, "yday=" + replacement_name(r), v,
                                Expect::kRefuse));
      // Precipitation must be a number that is not negative, followed by
      // the other numbers of the day.
      v = lines;
      v[i] = replace_word(lines[i], 5, r);
      const bool refused = r.empty() || r == "NaN" || r == "-1" || r == "3x";
      cases.push_back(make_case(kMet, static_cast<int>(i) + 1, "prcp=" + replacement_name(r), v,
                                refused ? Expect::kRefuse : Expect::kEither));
    }
  }
}

// An annual file: one year and value pair for each of the three simulated
// years, a value below 0 refused.
void annual_cases(const std::string& file, const std::string& text, std::vector<Case>& cases) {
  const auto expect_of = [](const std::vector<std::string>& lines, size_t i,
                            const std::string& op) {
    if (op == "duplicate")
      return i + 1 == lines.size() ? Expect::kSame : Expect::kEither;
    return Expect::kRefuse;  // a pair missing or cut
  };
  structural_cases(file, text, expect_of, cases);
  const std::vector<std::string> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const std::string r : kReplacements) {
      std::vector<std::string> v = lines;
      v[i] = replace_word(lines[i], 1, r);
      const bool refused = r.empty() || r == "NaN" || r == "-1" || r == "3x";
      cases.push_back(make_case(file, static_cast<int>(i) + 1, "value=" + replacement_name(r), v,
                                refused ? Expect::kRefuse : Expect::kEither));
    }
  }
}

// The restart record: cut short, padded, two records, a value that is not
// finite or is too large to add to, and met years outside the met record.
void restart_cases(const std::string& record, std::vector<Case>& cases) {
  const auto with_double = [&](size_t offset, double v) {
    std::string r = record;
    std::memcpy(r.data() + offset, &v, sizeof v);
    return r;
  };
  const auto with_metyr = [&](int v) {
    std::string r = record;
    std::memcpy(r.data() + offsetof(restart_data, metyr), &v, sizeof v);
    return r;
  };
  const size_t snowpack = offsetof(restart_data, snowpack);
  const size_t leafc = offsetof(restart_data, leafc);
  const struct {
    const char* op;
    std::string content;
  } list[] = {
      {"empty", ""},
      {"cut to 292 bytes", record.substr(0, 292)},
      {"cut to 583 bytes", record.substr(0, 583)},
      {"padded to 585 bytes", record + std::string(1, '\0')},
      {"two records", record + record},
      {"padded to 4096 bytes", record + std::string(4096 - record.size(), '\0')},
      {"snowpack NaN", with_double(snowpack, std::nan(""))},
      {"snowpack infinite", with_double(snowpack, HUGE_VAL)},
      {"snowpack 1e308", with_double(snowpack, 1e308)},
      {"leafc NaN", with_double(leafc, std::nan(""))},
      {"metyr -1", with_metyr(-1)},
      {"metyr 4", with_metyr(4)},
  };
  for (const auto& c : list) cases.push_back({kRestartIn, 0, c.op, c.content, Expect::kRefuse});
}

// Where the pieces of a case's run live: the run's directory and, beside
// it, the file of its standard error.
struct RunDir {
  TempDir dir;
  std::string run() const { return (dir.path() / "run").string(); }
  std::string err() const { return (dir.path() / "stderr").string(); }
};

class Mutation : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string fixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures/";
    const std::string reference = std::string(PINDOR_TEST_DATA) + "/reference/inputs/";
    inputs_ = new Inputs{{kIni, read_file(fixtures + kIni)},
                         {kMet, read_file(fixtures + kMet)},
                         {kEpc, read_file(fixtures + kEpc)},
                         {kCo2, read_file(reference + kCo2)},
                         {kNdep, read_file(reference + kNdep)}};
    // The restart record: the same site run once from its initial state.
    Inputs first = *inputs_;
    std::string& ini = first[kIni];
    const std::string flag = "1             (flag) 1 = read restart file";
    ini.replace(ini.find(flag), 1, "0");
    const CaseRun r = run_inputs(first);
    (*inputs_)[kRestartIn] = r.outputs.at(kRestartOut);
    baseline_ = new CaseRun(run_inputs(*inputs_));
  }
  static void TearDownTestSuite() {
    delete inputs_;
    delete baseline_;
  }

  // A run of a set of inputs: its ending and the files it left.
  struct CaseRun {
    pindor_test::CheckedRun run;
    Inputs outputs;             // the output files, by name
    std::string changed_input;  // the first input the run changed
  };

  // Writes the inputs, and an earlier run's restart record under the output
  // name, into a fresh directory and runs the site there.
  static CaseRun run_inputs(const Inputs& inputs, const std::string& earlier_record = "") {
    RunDir d;
    fs::create_directories(fs::path(d.run()) / "out");
    for (const auto& [name, content] : inputs) write(d.run() + "/" + name, content);
    if (!earlier_record.empty())
      write(d.run() + "/" + kRestartOut, earlier_record);
    CaseRun c;
    c.run = pindor_test::run_checked(PINDOR_BINARY, kIni, d.run(), d.err());
    for (const char* name : kOutputs) {
      const fs::path p = fs::path(d.run()) / name;
      if (fs::exists(p))
        c.outputs[name] = read_file(p.string());
    }
    for (const auto& [name, content] : inputs) {
      if (read_file(d.run() + "/" + name) != content && c.changed_input.empty())
        c.changed_input = name;
    }
    return c;
  }

  static void write(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }

  static Result run_case(const Case& c) {
    Inputs inputs = *inputs_;
    inputs[c.file] = c.content;
    const std::string earlier = inputs_->at(kRestartIn);
    const CaseRun cr = run_inputs(inputs, earlier);
    Result r;
    r.out = cr.run.out;
    r.err = cr.run.err;
    r.changed_input = cr.changed_input;
    const auto record = cr.outputs.find(kRestartOut);
    if (cr.run.sanitized)
      r.ending = "sanitizer";
    else if (cr.run.timed_out)
      r.ending = "hung";
    else if (cr.run.status == 0)
      r.ending = cr.run.out == baseline_->run.out && cr.outputs == baseline_->outputs ? "same"
                                                                                      : "completed";
    else if (cr.run.status == 1)
      r.ending = cr.run.out.empty() ? "silent" : "refused";
    else
      r.ending = "crashed";
    // A complete run leaves a whole record, a refused one the earlier record.
    if (r.ending == "refused" || r.ending == "silent")
      r.record_lost = record == cr.outputs.end() || record->second != earlier;
    else if (cr.run.status == 0)
      r.record_lost = record == cr.outputs.end() || record->second.size() != sizeof(restart_data);
    return r;
  }

  // Runs the cases, a few at a time, and checks each against its
  // expectation and the known faults; prints the table of endings.
  static void check_cases(const std::string& what, const std::vector<Case>& cases) {
    ASSERT_EQ(baseline_->run.status, 0) << baseline_->run.out << baseline_->run.err;
    std::vector<Result> results(cases.size());
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
      pool.emplace_back([&] {
        for (size_t i; (i = next++) < cases.size();) results[i] = run_case(cases[i]);
      });
    for (std::thread& t : pool) t.join();

    std::map<std::string, std::map<std::string, int>> table;  // op kind -> ending -> count
    int faults = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const Result& r = results[i];
      const std::string op_kind = c.op.substr(0, c.op.find('=') + 1);
      ++table[op_kind.empty() ? c.op : op_kind + "*"][r.ending];
      const bool ending_ok = r.ending == "same"        ? c.expect != Expect::kRefuse
                             : r.ending == "completed" ? c.expect == Expect::kEither
                             : r.ending == "refused"   ? c.expect != Expect::kSame
                                                       : false;
      const bool record_ok =
          !r.record_lost || (kRefusedRunsEmptyTheOutputRecord && r.ending == "refused");
      const bool ok = ending_ok && record_ok && r.changed_input.empty();
      const std::string where = c.file + (c.line ? ":" + std::to_string(c.line) : "") + " " + c.op;
      const KnownFault* known = nullptr;
      for (const KnownFault& k : kKnownFaults)
        if (k.file == c.file && k.line == c.line && k.op == c.op)
          known = &k;
      if (known != nullptr) {
        ++faults;
        EXPECT_EQ(known->after, c.expect) << where << ": the known fault expects otherwise";
        EXPECT_FALSE(ok) << where << " now ends well (" << r.ending
                         << "): take it off the known faults";
        const std::string today = std::string("|") + known->today + "|";
        EXPECT_NE(today.find("|" + r.ending + "|"), std::string::npos)
            << where << " ends " << r.ending << ", not as its known fault";
        continue;
      }
      EXPECT_TRUE(ok) << where << ": " << r.ending << ", expected " << expect_name(c.expect)
                      << (r.changed_input.empty() ? "" : "; changed input " + r.changed_input)
                      << (r.record_lost ? "; the earlier restart record was lost" : "")
                      << "\n--- stdout (last 300 bytes):\n"
                      << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0)
                      << "--- stderr (first 300 bytes):\n"
                      << r.err.substr(0, 300) << "\n  {\"" << c.file << "\", " << c.line << ", \""
                      << c.op << "\", \"" << r.ending << "\", Expect::k"
                      << (c.expect == Expect::kRefuse ? "Refuse"
                          : c.expect == Expect::kSame ? "Same"
                                                      : "Either")
                      << "},";
    }
    std::printf("%s: %zu cases, %d known faults\n", what.c_str(), cases.size(), faults);
    for (const auto& [op, endings] : table) {
      std::printf("  %-22s", op.c_str());
      for (const auto& [ending, count] : endings) std::printf(" %s %d", ending.c_str(), count);
      std::printf("\n");
    }
  }

  static Inputs* inputs_;
  static CaseRun* baseline_;
};

Inputs* Mutation::inputs_ = nullptr;
Mutation::CaseRun* Mutation::baseline_ = nullptr;

TEST_F(Mutation, InitFileLines) {
  std::vector<Case> cases;
  value_file_cases(kIni, inputs_->at(kIni), false, cases);
  check_cases(kIni, cases);
}

TEST_F(Mutation, EpcFileLines) {
  std::vector<Case> cases;
  value_file_cases(kEpc, inputs_->at(kEpc), true, cases);
  check_cases(kEpc, cases);
}

TEST_F(Mutation, MetFileLines) {
  std::vector<Case> cases;
  met_cases(inputs_->at(kMet), cases);
  check_cases(kMet, cases);
}

TEST_F(Mutation, AnnualFileLines) {
  std::vector<Case> cases;
  annual_cases(kCo2, inputs_->at(kCo2), cases);
  annual_cases(kNdep, inputs_->at(kNdep), cases);
  check_cases("annual files", cases);
}

TEST_F(Mutation, RestartRecords) {
  std::vector<Case> cases;
  restart_cases(inputs_->at(kRestartIn), cases);
  check_cases(kRestartIn, cases);
}

}  // namespace

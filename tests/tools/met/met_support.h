// Helpers of the pindor-met tests: the raw weather files kept beside the
// tests, edits of their lines, and runs of the real pindor-met binary.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace met_test {

inline const std::string kData = std::string(PINDOR_TEST_DATA) + "/tools/met/data";
inline const std::string kDaymetLisle = kData + "/lisle_il_daymet_2018_2019.csv";
inline const std::string kDaymetOakRidge = kData + "/oakridge_tn_daymet_2000_2010.csv";
inline const std::string kSiloHamilton = kData + "/hamilton_vic_silo_2020_2025.met";
inline const std::string kSiloRoma = kData + "/roma_qld_silo_2020_2025.met";

struct MetRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs pindor-met with the given arguments (a shell command line) in cwd.
// Standard error goes to a file of its own in a fresh directory, so tests that
// run at the same time in one working directory never share it.
inline MetRun run_met(const std::string& args, const std::string& cwd) {
  const pindor_test::TempDir scratch;
  const std::string err_file = (scratch.path() / "stderr").string();
  const pindor_test::RunResult r =
      pindor_test::run_program(PINDOR_MET_BINARY, args + " 2>'" + err_file + "'", cwd);
  return MetRun{r.status, r.output, pindor_test::read_file(err_file)};
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The text with some of its lines (numbered from 1) replaced: an empty
// replacement deletes the line, one with several lines inserts them.
inline std::string with_lines(const std::string& text, const std::map<int, std::string>& edits) {
  std::string out;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i < lines.size(); i++) {
    const auto e = edits.find(static_cast<int>(i + 1));
    if (e == edits.end())
      out += lines[i] + "\n";
    else if (!e->second.empty())
      out += e->second + "\n";
  }
  return out;
}

// The first n lines of text.
inline std::string first_lines(const std::string& text, size_t n) {
  std::string out;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t i = 0; i < n && i < lines.size(); i++) out += lines[i] + "\n";
  return out;
}

// Line n (from 1) of text.
inline std::string line_of(const std::string& text, size_t n) {
  return lines_of(text).at(n - 1);
}

// Line by line, the first difference of two texts, or "" when they are equal.
inline std::string first_difference(const std::string& got, const std::string& want) {
  const std::vector<std::string> g = lines_of(got), w = lines_of(want);
  for (size_t i = 0; i < std::max(g.size(), w.size()); i++) {
    const std::string a = i < g.size() ? g[i] : "(no line)";
    const std::string b = i < w.size() ? w[i] : "(no line)";
    if (a != b)
      return "line " + std::to_string(i + 1) + ":\n  got  " + a + "\n  want " + b;
  }
  return got == want ? "" : "the texts differ in their line ends";
}

}  // namespace met_test

// Helpers of the export tests: running the real pindor-export binary and
// listing the files it leaves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/site.h"
#include "test_support.h"

namespace export_test {

// Runs pindor-export with the given arguments (a shell command line) in cwd.
inline pindor_test::RunResult run_export(const std::string& args, const std::string& cwd) {
  return pindor_test::run_program(PINDOR_EXPORT_BINARY, args, cwd);
}

// The names of the files in dir, sorted.
inline std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The binary outputs of the two-year driver site, all four switched on.
inline const std::vector<std::string> kBinaryOutputs = {"run.annavgout", "run.annout", "run.dayout",
                                                        "run.monavgout", "run_ann.txt"};

}  // namespace export_test

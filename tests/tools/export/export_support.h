// Helpers of the export tests: a finished run of the small driver site, and
// running the real pindor-export binary on it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/site.h"
#include "test_support.h"

namespace export_test {

// Runs pindor-export with the given arguments (a shell command line) in cwd.
inline pindor_test::RunResult run_export(const std::string& args, const std::string& cwd) {
  pindor_test::RunResult r;
  const std::string cmd = "cd '" + cwd + "' && '" + std::string(PINDOR_EXPORT_BINARY) + "' " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p)
    return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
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

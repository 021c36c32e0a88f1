// A batch's workplace for the tests: the driver fixtures copied into site/
// of a temporary directory, manifests written beside it, and pindor-batch
// and pindor run there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace batch_test {

namespace fs = std::filesystem;

inline const std::string kFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures";

class Workplace {
 public:
  Workplace() {
    fs::create_directories(dir() / "site");
    for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc", "met_3yr.mtc"})
      fs::copy(fs::path(kFixtures) / name, dir() / "site" / name);
  }

  const fs::path& dir() const { return temp_.path(); }
  std::string path(const std::string& name) const { return (dir() / name).string(); }
  std::string read(const std::string& name) const { return pindor_test::read_file(path(name)); }
  void write(const std::string& name, const std::string& content) const {
    temp_.write(name, content);
  }

  // pindor-batch with the given arguments (a shell command line) in the
  // workplace; its standard error is kept in err.
  pindor_test::RunResult batch(const std::string& args) {
    const pindor_test::RunResult r =
        pindor_test::run_program(PINDOR_BATCH_BINARY, args + " 2>batch.err", dir().string());
    err = read("batch.err");
    return r;
  }

  std::string err;

 private:
  pindor_test::TempDir temp_;
};

// The lines of a text file, without their line breaks.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return lines;
}

// The name of the first file that differs between two directories (or is in
// only one), with the first differing byte; "" when they hold the same files.
inline std::string first_difference(const fs::path& a, const fs::path& b) {
  std::vector<std::string> names;
  for (const fs::path& dir : {a, b})
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!fs::exists(a / name) || !fs::exists(b / name))
      return name + " is in only one of " + a.string() + " and " + b.string();
    const std::string x = pindor_test::read_file((a / name).string());
    const std::string y = pindor_test::read_file((b / name).string());
    if (x != y) {
      std::size_t at = 0;
      while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
      return name + " differs from byte " + std::to_string(at) + " on (sizes " +
             std::to_string(x.size()) + " and " + std::to_string(y.size()) + ")";
    }
  }
  return "";
}

}  // namespace batch_test

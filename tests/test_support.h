// Small helpers shared by the tests: temporary files, open text files and
// running the real pindor binary.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pindor_context.h"
#include "pindor_messages.h"
#include "pindor_records.h"

namespace pindor_test {

// A run's context with its messages kept, for the tests of routines that
// print: sink.messages holds everything they printed, in order.
struct Captured {
  capture_sink sink;
  run_context ctx{sink};
};

// The nine header lines of every annual text file.
inline const char* const kAnnualTextHeader =
    "Annual summary output from Pindor version 4.1.1\n"
    "ann PRCP = annual total precipitation (cm/yr)\n"
    "ann Tavg = annual average air temperature (deg C)\n"
    "max LAI = annual maximum value of projected leaf area index (m2/m2)\n"
    "ann ET = annual total evapotranspiration (mm/yr)\n"
    "ann OF = annual total outflow (mm/yr)\n"
    "ann NPP = annual total net primary production (gC/m2/yr)\n"
    "ann NPB = annual total net biome production (gC/m2/yr)\n"
    "\n"
    "  year  ann PRCP  ann Tavg   max LAI    ann ET    ann OF   ann NPP   ann NBP\n";

// A fresh directory under the system temporary directory, removed at the end
// of the test.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "pindor_XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes content to the named file inside the directory; returns its path.
  std::string write(const std::string& name, const std::string& content) const {
    const std::filesystem::path p = path_ / name;
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// Reads a whole file into a string (binary).
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, for a readable failure of a
// generated document against its committed copy.
inline std::string first_line_difference(const std::string& committed,
                                         const std::string& generated) {
  std::istringstream sa(committed), sb(generated);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(sa, la));
    const bool more_b = static_cast<bool>(std::getline(sb, lb));
    if (!more_a && !more_b)
      return "";
    if (!more_a || !more_b || la != lb)
      return "line " + std::to_string(line) + ":\n  file:      " + (more_a ? la : "(end)") +
             "\n  generated: " + (more_b ? lb : "(end)");
  }
}

// Runs a program with the given shell arguments; its standard output goes
// to the file out. Returns the exit status.
inline int run_to_file(const std::string& program, const std::string& args,
                       const std::string& out) {
  const std::string cmd = "'" + program + "' " + args + " > '" + out + "'";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Reads a whole binary output file as its sequence of floats.
inline std::vector<float> read_floats(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<float> v(bytes.size() / sizeof(float));
  if (!v.empty())
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
  return v;
}

// A file record opened for text reading; closes its stream when destroyed.
struct OpenText {
  file f;
  explicit OpenText(const std::string& path) {
    f.name = path;
    f.ptr = std::fopen(path.c_str(), "r");
  }
  ~OpenText() {
    if (f.ptr)
      std::fclose(f.ptr);
  }
  OpenText(const OpenText&) = delete;
  OpenText& operator=(const OpenText&) = delete;
};

struct RunResult {
  int status = -1;     // exit status of the process
  std::string output;  // everything it printed on standard output
};

// Runs a program with the given arguments (as a shell command line, in
// directory cwd) and captures its standard output.
inline RunResult run_program(const std::string& program, const std::string& args,
                             const std::string& cwd) {
  RunResult r;
  const std::string cmd = "cd '" + cwd + "' && '" + program + "' " + args;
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

// Runs the pindor binary with the given arguments (as a shell command line,
// in directory cwd) and captures its standard output.
inline RunResult run_pindor(const std::string& args, const std::string& cwd = ".") {
  return run_program(PINDOR_BINARY, args, cwd);
}

}  // namespace pindor_test

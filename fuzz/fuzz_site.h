// The small site that every fuzz target runs: the evergreen stand of the
// driver fixtures on one met year for two years, with annual CO2 and
// N-deposition files and a restart record, each input a file of a work
// directory of this process's own. A target replaces one input with the
// fuzzed bytes and runs the whole program in-process (readers, daily loop,
// outputs) in a fresh copy of the directory, so that no run sees what an
// earlier one wrote. The model's messages go to standard output, which is
// sent to /dev/null; libFuzzer reports on standard error.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "driver.h"

namespace pindor_fuzz {

// The init file of a normal run, the same run from the restart record, and
// the other inputs they name, by file name.
inline constexpr const char* kInit = "run.ini";
inline constexpr const char* kRestartInit = "restart.ini";
inline constexpr const char* kMet = "met_1yr.mtc";
inline constexpr const char* kEpc = "enf.epc";
inline constexpr const char* kCo2 = "co2.txt";
inline constexpr const char* kNdep = "ndep.txt";
inline constexpr const char* kRestart = "in.rst";

inline std::string read_whole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_whole(const std::filesystem::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

class Site {
 public:
  // Reads the site's files, sends standard output to /dev/null and makes the
  // work directory (in /dev/shm when there is one), removed at exit.
  Site() {
    namespace fs = std::filesystem;
    const fs::path site = PINDOR_FUZZ_SITE;
    const fs::path fixtures = PINDOR_FIXTURES;
    files_ = {{kInit, read_whole(site / kInit)},   {kRestartInit, read_whole(site / kRestartInit)},
              {kMet, read_whole(fixtures / kMet)}, {kEpc, read_whole(fixtures / kEpc)},
              {kCo2, read_whole(site / kCo2)},     {kNdep, read_whole(site / kNdep)}};
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string templ = (base / "pindor_fuzz_XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
      std::abort();
    dir_ = templ;
    // The restart record of the normal run, for the run that starts from one.
    run(kInit, {});
    files_[kRestart] = read_whole(dir_ / "run" / "out" / "run_out.rst");
    if (files_[kRestart].size() != 584)
      std::abort();
  }
  ~Site() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  // Makes a fresh copy of the site whose files named in replaced hold the
  // given contents, and makes it the current directory until leave().
  void enter(const std::map<std::string, std::string>& replaced) {
    namespace fs = std::filesystem;
    const fs::path work = dir_ / "run";
    std::error_code ec;
    home_ = fs::current_path(ec);
    fs::current_path(dir_, ec);
    fs::remove_all(work, ec);
    fs::create_directories(work / "out", ec);
    for (const auto& [name, content] : files_)
      if (replaced.count(name) == 0)
        write_whole(work / name, content);
    for (const auto& [name, content] : replaced) write_whole(work / name, content);
    fs::current_path(work, ec);
  }

  // Goes back to the directory that enter() left (libFuzzer reads and
  // writes its corpus relative to it).
  void leave() {
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
  }

  // Runs the program on the init file of the current copy; its exit status.
  static int run_here(const std::string& init) {
    std::string program = "pindor";
    std::string arg = init;
    char* argv[] = {program.data(), arg.data(), nullptr};
    return pointpindor(2, argv);
  }

  // Runs the program on init in a fresh copy of the site (enter, leave).
  int run(const std::string& init, const std::map<std::string, std::string>& replaced) {
    enter(replaced);
    const int status = run_here(init);
    leave();
    return status;
  }

  const std::string& file(const std::string& name) const { return files_.at(name); }

 private:
  std::map<std::string, std::string> files_;
  std::filesystem::path dir_;
  std::filesystem::path home_;
};

// The one site of the fuzzing process, made at its first use.
inline Site& site() {
  static Site s;
  return s;
}

inline std::string as_text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace pindor_fuzz

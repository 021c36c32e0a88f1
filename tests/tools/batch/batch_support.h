// A batch's workplace for the tests: the driver fixtures copied into site/
// of a temporary directory, manifests written beside it, and pindor-batch
// and pindor run there.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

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

// Starts pindor-batch with the arguments, its output streams closed off.
inline pid_t start_batch(const std::vector<std::string>& args) {
  std::vector<std::string> words = {PINDOR_BATCH_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs pindor-batch with the arguments and kills it (SIGKILL) once its
// status table at status holds lines runs' lines; true when it was killed
// before it ended.
inline bool kill_batch_after(const std::vector<std::string>& args, const std::string& status,
                             std::size_t lines) {
  const pid_t pid = start_batch(args);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (lines_of(pindor_test::read_file(status)).size() < 1 + lines &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(kill(pid, SIGKILL), 0);
  int st = 0;
  EXPECT_EQ(waitpid(pid, &st, 0), pid);
  return WIFSIGNALED(st);
}

}  // namespace batch_test

// Runs of the real pindor binary that may go wrong in every way: standard
// output and standard error kept apart, a time limit, and how the run ended
// (an exit status, a signal, the limit, or a sanitizer report).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace pindor_test {

struct CheckedRun {
  int status = -1;         // exit status; -1 when the run did not exit by itself
  bool timed_out = false;  // stopped at the time limit
  bool sanitized = false;  // a sanitizer reported an error on standard error
  std::string out;         // standard output
  std::string err;         // standard error

  // The run exited with 0 or 1 by itself and no sanitizer spoke.
  bool ended_cleanly() const { return (status == 0 || status == 1) && !sanitized; }
};

// Runs program with args (a shell command line) in directory cwd, stopped
// after seconds. Standard error goes through err_file, which must lie
// outside cwd so that the run's directory holds only what the run wrote.
inline CheckedRun run_checked(const std::string& program, const std::string& args,
                              const std::string& cwd, const std::string& err_file,
                              int seconds = 120) {
  CheckedRun r;
  // timeout exits with 124 at the limit and with 128 + n when the program
  // died of signal n.
  const std::string cmd = "cd '" + cwd + "' && exec timeout -k 5 " + std::to_string(seconds) +
                          " '" + program + "' " + args + " 2>'" + err_file + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p)
    return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  const int code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.timed_out = code == 124 || code == 137;
  r.status = code >= 0 && code < 124 ? code : -1;
  r.err = read_file(err_file);
  r.sanitized = r.err.find("Sanitizer") != std::string::npos ||
                r.err.find("runtime error:") != std::string::npos;
  std::error_code ec;
  std::filesystem::remove(err_file, ec);
  return r;
}

// A program started in the background, in directory cwd, with its standard
// output and standard error going to the named files (outside cwd, so the
// run's directory holds only what the run writes).
class Background {
 public:
  Background(const std::string& program, const std::vector<std::string>& args,
             const std::string& cwd, const std::string& out_file, const std::string& err_file) {
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(127);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      wait();
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int sig) const { kill(pid_, sig); }

  // Waits for the program to end; its exit status, or -1 when it did not
  // exit by itself (a signal ended it).
  int wait() {
    int st = 0;
    waited_ = waitpid(pid_, &st, 0) == pid_;
    return waited_ && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
};

// Polls until ready() holds or seconds have passed; whether it holds.
inline bool wait_until(const std::function<bool()>& ready, int seconds = 120) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace pindor_test

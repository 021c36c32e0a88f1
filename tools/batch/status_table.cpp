// The status table: lines appended whole under a lock, read back strictly.
#include "status_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "csv.h"
#include "pindor.h"
#include "pindor_files.h"

namespace pindor_batch {

std::string status_line(const run_status& s) {
  char wall[32];
  std::snprintf(wall, sizeof wall, "%.3f", s.wall_seconds);
  return s.id + "," + (s.ok ? "ok" : "failed") + "," + std::to_string(s.exit_status) + "," +
         csv_quoted(s.message) + "," + wall + "," +
         (s.spinup ? std::to_string(s.spinup_years) : "") + "," +
         (s.spinup ? pindor::format_real(s.spinup_trend) : "");
}

std::string read_status(const std::filesystem::path& path, status_lines& table,
                        std::vector<std::string>& warnings, std::uintmax_t* whole_bytes) {
  const std::string shown = path.string();
  std::string text;
  if (const std::string why = pindor::read_text_input(shown, text); !why.empty())
    return "cannot read " + shown + ": " + why;
  if (whole_bytes != nullptr)
    *whole_bytes = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  bool torn = false;
  const std::vector<std::string_view> lines = text_lines(text, &torn);
  if (lines.empty() || lines.front() != kStatusHeader)
    return shown + " is not a status table of pindor-batch (its first line is not \"" +
           kStatusHeader + "\")";
  if (lines.size() == 1 && torn)
    return shown + " is not a status table of pindor-batch (its header line does not end)";
  std::vector<std::string> values;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string where = shown + " line " + std::to_string(i + 1);
    if (torn && i + 1 == lines.size()) {
      warnings.push_back(where + " does not end (the batch writing it was stopped): passed over");
      continue;
    }
    if (!split_csv_line(lines[i], values).empty() || values.size() != 7 || values[0].empty() ||
        (values[1] != "ok" && values[1] != "failed")) {
      warnings.push_back(where + " is not a status line: passed over");
      continue;
    }
    table.last[values[0]] = {std::string(lines[i]), values[1] == "ok"};
  }
  return "";
}

status_writer::~status_writer() {
  if (fd_ >= 0) {
    finish();
    close(fd_);  // releases the lock
  }
}

std::string status_writer::open(const std::filesystem::path& path, bool resume, status_lines& table,
                                std::vector<std::string>& warnings) {
  path_ = path.string();
  fd_ =
      ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | (resume ? 0 : O_EXCL), 0666);
  if (fd_ < 0 && errno == EEXIST)
    return path_ +
           " exists: --resume continues that batch; to start afresh, remove it or give "
           "another --out";
  if (fd_ < 0)
    return "cannot create " + path_ + ": " + std::strerror(errno);
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return "another pindor-batch is writing " + path_ + " (it holds the table's lock)";
  struct stat st {};
  if (fstat(fd_, &st) != 0)
    return "cannot read " + path_ + ": " + std::strerror(errno);
  if (st.st_size == 0)
    return append(kStatusHeader);
  std::uintmax_t whole = 0;
  if (std::string why = read_status(path, table, warnings, &whole); !why.empty())
    return why;
  if (whole < static_cast<std::uintmax_t>(st.st_size) &&
      ftruncate(fd_, static_cast<off_t>(whole)) != 0)
    return "cannot cut the torn last line off " + path_ + ": " + std::strerror(errno);
  return "";
}

std::string status_writer::append(const std::string& line) {
  std::uint64_t mine = 0;
  {
    const std::lock_guard<std::mutex> lock(write_mutex_);
    if (std::string why = write_line(line); !why.empty())
      return why;
    mine = ++written_;
  }
  return sync(mine, false);
}

std::string status_writer::finish() {
  return sync(written_, true);
}

// One flush covers every line written before it, so a line that another
// thread's flush has covered does not wait for one of its own; between
// flushes at least kSyncInterval passes (but for the last). The lines not
// yet flushed are in the page cache: a killed batch loses none of them, a
// machine that stops loses at most the last interval's, whose runs then
// have no line and run again on --resume (a run is skipped only on an ok
// line and a complete run record), so no run passes for done that is not.
std::string status_writer::sync(std::uint64_t line, bool last) {
  const std::lock_guard<std::mutex> lock(sync_mutex_);
  if (synced_ >= line)
    return "";
  const auto now = std::chrono::steady_clock::now();
  if (!last && synced_ > 0 && now - synced_at_ < kSyncInterval)
    return "";
  const std::uint64_t covered = written_;
  if (fdatasync(fd_) != 0)
    return "cannot write " + path_ + ": " + std::strerror(errno);
  synced_ = covered;
  synced_at_ = now;
  return "";
}

std::string status_writer::write_line(const std::string& line) {
  // One write of the whole line, so that lines never interleave.
  const std::string text = line + "\n";
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd_, data, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return "cannot write " + path_ + ": " + std::strerror(errno);
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return "";
}

std::vector<std::filesystem::path> status_tables(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> shards;
  std::error_code ec;
  const std::regex shard_name(R"(status\.[0-9]+of[0-9]+\.csv)");
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && std::regex_match(e.path().filename().string(), shard_name))
      shards.push_back(e.path());
  std::sort(shards.begin(), shards.end());
  if (fs::is_regular_file(dir / "status.csv", ec))
    shards.insert(shards.begin(), dir / "status.csv");
  return shards;
}

}  // namespace pindor_batch

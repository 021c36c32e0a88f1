// The status table of a batch (status.csv): a header, then one line per
// finished run, appended in one write as each run ends, so that a batch
// killed at any moment leaves whole lines (at most the very last one torn,
// which readers pass over with a warning). The table is flushed to disk at
// most once a second and at the batch's end: a machine that stops may lose
// the last second's lines, and --resume runs those runs again.
//
//   id,status,exit_status,message,wall_seconds,spinup_years,spinup_trend
//   r001,ok,0,"",0.071,,
//
// status is ok or failed, exit_status what pindor would have exited with,
// message for a failed run its first error line (or its last message line),
// for a run that ended well its last warning or nothing; always quoted;
// the spinup columns are empty for a normal run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pindor_batch {

inline constexpr const char* kStatusHeader =
    "id,status,exit_status,message,wall_seconds,spinup_years,spinup_trend";

struct run_status {
  std::string id;
  bool ok = false;
  int exit_status = 1;
  std::string message;
  double wall_seconds = 0.0;
  bool spinup = false;
  int spinup_years = 0;
  double spinup_trend = 0.0;
};

// The status line of a run, without its line break.
std::string status_line(const run_status& s);

// A status table as read back: the last line of each id.
struct status_lines {
  struct entry {
    std::string line;  // as written
    bool ok = false;
  };
  std::map<std::string, entry> last;
};

// Reads the status table at path into table (lines of ids already there are
// replaced); a torn last line or a line that is no status line is passed
// over with a warning. whole_bytes gets the length of the file up to its last
// line break. "" or why the file is no status table.
std::string read_status(const std::filesystem::path& path, status_lines& table,
                        std::vector<std::string>& warnings, std::uintmax_t* whole_bytes = nullptr);

// The status tables of a batch's output directory: status.csv first, then
// the shards' (status.IofN.csv) in the order of their names.
std::vector<std::filesystem::path> status_tables(const std::filesystem::path& dir);

// The status table a batch appends to; it holds the file's lock, so that no
// other pindor-batch writes the same table at the same time.
class status_writer {
 public:
  status_writer() = default;
  status_writer(const status_writer&) = delete;
  status_writer& operator=(const status_writer&) = delete;
  ~status_writer();

  // Creates the table with its header (it must not exist), or, to resume,
  // opens it (or creates it) and reads its lines into table, cutting off a
  // torn last line. "" or why not.
  std::string open(const std::filesystem::path& path, bool resume, status_lines& table,
                   std::vector<std::string>& warnings);
  // Appends a line (one write) and flushes the table to disk when a second
  // has passed since the last flush; safe from any thread. "" or why it
  // could not be written.
  std::string append(const std::string& line);
  // Flushes the lines not yet flushed, at the batch's end. "" or why not.
  std::string finish();

 private:
  static constexpr std::chrono::milliseconds kSyncInterval{1000};
  std::string write_line(const std::string& line);
  std::string sync(std::uint64_t line, bool last);

  int fd_ = -1;
  std::string path_;
  std::mutex write_mutex_;                           // one line written at a time
  std::atomic<std::uint64_t> written_{0};            // lines written
  std::mutex sync_mutex_;                            // one flush at a time
  std::uint64_t synced_ = 0;                         // lines flushed to disk
  std::chrono::steady_clock::time_point synced_at_;  // the last flush
};

}  // namespace pindor_batch

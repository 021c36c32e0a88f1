// The tables of a batch's shards merged into one: the last line of each run
// from every status table, and the annual table collected again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "batch.h"
#include "pindor.h"
#include "status_table.h"
#include "tables.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;

// The annual text file of the row in run_dir, found by its run record
// (P.run.json beside P_ann.txt): of a chain's records, the one written last
// (its last run's); "" when there is none.
fs::path annual_text_of(const fs::path& run_dir) {
  fs::path found;
  fs::file_time_type newest = fs::file_time_type::min();
  std::error_code ec;
  const std::string suffix = ".run.json";
  for (const fs::directory_entry& e : fs::directory_iterator(run_dir, ec)) {
    const std::string name = e.path().filename().string();
    const fs::file_time_type written = e.last_write_time(ec);
    if (name.size() > suffix.size() && name.ends_with(suffix) && !ec && written >= newest) {
      found = run_dir / (name.substr(0, name.size() - suffix.size()) + "_ann.txt");
      newest = written;
    }
  }
  return found;
}

// Holds the lock of a status table that a batch may be appending to, so that
// it is not replaced under a running batch.
class table_lock {
 public:
  explicit table_lock(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~table_lock() {
    if (fd_ >= 0)
      close(fd_);
  }
  table_lock(const table_lock&) = delete;
  table_lock& operator=(const table_lock&) = delete;
  // False when a running batch holds the lock.
  bool take() const { return fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

}  // namespace

int merge_batches(const std::vector<fs::path>& dirs) {
  status_lines merged;
  std::map<std::string, fs::path> run_dir_of;
  std::vector<std::string> warnings;
  std::size_t tables = 0;
  for (const fs::path& dir : dirs) {
    const std::vector<fs::path> files = status_tables(dir);
    if (files.empty()) {
      std::fprintf(stderr, "Error: %s holds no status table (status.csv or status.IofN.csv)\n",
                   dir.c_str());
      return 1;
    }
    for (const fs::path& file : files) {
      status_lines table;
      if (const std::string why = read_status(file, table, warnings); !why.empty()) {
        std::fprintf(stderr, "Error: %s\n", why.c_str());
        return 1;
      }
      if (file.filename() != "status.csv" && !table_lock(file).take())
        warnings.push_back(file.string() + " is still being written: merged as it is now");
      for (auto& [id, entry] : table.last) {
        merged.last[id] = entry;
        run_dir_of[id] = dir / id;
      }
      ++tables;
    }
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());

  const fs::path& out = dirs.front();
  std::string status = std::string(kStatusHeader) + "\n";
  std::map<std::string, fs::path> annual_files;
  std::size_t ok = 0;
  for (const auto& [id, entry] : merged.last) {
    status += entry.line + "\n";
    if (!entry.ok)
      continue;
    ++ok;
    if (const fs::path ann = annual_text_of(run_dir_of[id]); !ann.empty())
      annual_files[id] = ann;
    else
      std::fprintf(stderr, "warning: %s holds no run record of run %s: left out of %s\n",
                   run_dir_of[id].c_str(), id.c_str(), (out / "annual.csv").c_str());
  }
  // The merged tables replace the first directory's; no other file read may be one of them.
  std::vector<pindor::named_file> reads;
  for (const fs::path& dir : dirs)
    for (const fs::path& file : status_tables(dir))
      if (file != out / "status.csv")
        reads.push_back({"status table", file.string()});
  for (const auto& [id, ann] : annual_files) reads.push_back({"annual text file", ann.string()});
  if (const std::string clash =
          pindor::file_clash(reads, {{"merged status table", (out / "status.csv").string()},
                                     {"merged annual table", (out / "annual.csv").string()}});
      !clash.empty()) {
    std::fprintf(stderr, "Error: %s\n", clash.c_str());
    return 1;
  }
  const table_lock lock(out / "status.csv");
  if (!lock.take()) {
    std::fprintf(stderr, "Error: a pindor-batch is writing %s: merge once it has ended\n",
                 (out / "status.csv").c_str());
    return 1;
  }
  warnings.clear();
  const std::string annual = annual_table(annual_files, warnings);
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string*>{"status.csv", &status},
        {"annual.csv", &annual}}) {
    if (const std::string why = pindor::write_whole_file((out / name).string(), *text);
        !why.empty()) {
      std::fprintf(stderr, "Error: %s\n", why.c_str());
      return 1;
    }
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  const std::size_t failed = merged.last.size() - ok;
  std::fprintf(stderr,
               "pindor-batch merge: %zu runs (%zu ok, %zu failed) from %zu status tables into %s "
               "and %s\n",
               merged.last.size(), ok, failed, tables, (out / "status.csv").c_str(),
               (out / "annual.csv").c_str());
  return failed == 0 ? 0 : 1;
}

}  // namespace pindor_batch

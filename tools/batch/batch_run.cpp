// A batch on the threads of one machine: every row planned before the first
// run starts, then the runs taken one by one by a pool of threads that share
// one met cache, each run's status line appended as it ends.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "batch.h"
#include "dataset.h"
#include "manifest.h"
#include "pindor.h"
#include "run_outputs.h"
#include "status_table.h"
#include "tables.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The first line of text that starts with "Error" (when none was found
// before) and its last line that is not empty.
void scan_lines(const std::string& text, std::string& error, std::string& last) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    if (error.empty() && line.rfind("Error", 0) == 0)
      error = line;
    if (!line.empty())
      last = line;
    start = end + 1;
  }
}

// The line of a run's messages that says most: for a failed run its first
// error, otherwise its last message (or warning); for a run that ended well
// its last warning, if it has one (its ordinary messages say nothing a study
// needs, and the spinup's figures have columns of their own); of a run whose
// stand died, ran away or did not reach its steady state, the warning that
// says so.
std::string telling_line(const pindor::run_result& r) {
  std::string error, last_message, last_warning;
  scan_lines(r.messages, error, last_message);
  scan_lines(r.warnings, error, last_warning);
  if (r.status == 0 && !r.diagnostics.empty()) {
    // What the run saw of its stand comes last among its warnings, a dead
    // stand before the rest.
    std::vector<std::string> warnings;
    for (std::size_t at = 0; at < r.warnings.size();) {
      const std::size_t end = std::min(r.warnings.find('\n', at), r.warnings.size());
      if (r.warnings.compare(at, 9, "warning: ") == 0)
        warnings.push_back(r.warnings.substr(at, end - at));
      at = end + 1;
    }
    for (const std::string& w : warnings)
      if (w.starts_with("warning: dead stand: "))
        return w;
    if (warnings.size() >= r.diagnostics.size())
      return warnings[warnings.size() - r.diagnostics.size()];
  }
  if (r.status == 0)
    return last_warning;
  return !error.empty() ? error : !last_message.empty() ? last_message : last_warning;
}

// Writes text to path; "" on success, otherwise the system's reason.
std::string write_text(const fs::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return std::strerror(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int error = errno;
  if (std::fclose(f) != 0 || !written)
    return std::strerror(written ? errno : error);
  return "";
}

// Removes the files a run writes in its directory (but its restart file
// when keep_restart): before the run what an earlier attempt left, so that
// no stale file passes for an output of this run, and after the batch what
// --keep does not keep. A file that is one of the run's inputs is never
// touched.
void remove_outputs(const planned_run& p, const pindor::run_inputs& inputs,
                    bool keep_restart = false) {
  std::vector<fs::path> kept_inputs = {p.init_dir / p.init_name};
  for (const char* name : {"met.file", "epc.file", "co2.file", "ndep.file", "restart.input_file"}) {
    std::string value;
    if (inputs.get(name, value).empty())
      kept_inputs.push_back(p.init_dir / value);
  }
  std::vector<std::string> names;
  for (const char* suffix : {".dayout", ".monavgout", ".annavgout", ".annout", "_ann.txt",
                             ".run.json", ".stdout", ".stderr"})
    names.push_back(p.prefix_base + suffix);
  // The exports of --export.
  for (const char* output : {".dayout", ".monavgout", ".annavgout", ".annout"})
    for (const char* format : {".csv", ".nc"}) names.push_back(p.prefix_base + output + format);
  if (!p.restart_base.empty() && !keep_restart)
    names.push_back(p.restart_base);
  for (const std::string& name : names) {
    const fs::path f = p.run_dir / name;
    std::error_code ec;
    if (!fs::is_regular_file(f, ec))
      continue;
    bool is_input = false;
    for (const fs::path& in : kept_inputs) is_input = is_input || fs::equivalent(f, in, ec);
    if (!is_input)
      fs::remove(f, ec);
  }
}

run_status run_one(const planned_run& p, pindor::met_cache& cache, const batch_options& o,
                   const std::atomic<bool>& cancel) {
  const clock_type::time_point start = clock_type::now();
  run_status s;
  s.id = p.id;
  auto failed = [&](const std::string& message) {
    s.message = "Error: " + message;
    s.wall_seconds = seconds_since(start);
    return s;
  };
  std::error_code ec;
  fs::create_directories(p.run_dir, ec);
  if (ec)
    return failed("cannot create the run directory " + p.run_dir.string() + ": " + ec.message());
  pindor::run_inputs inputs;
  if (const std::string why = pindor::read_inputs(p.init_name, p.settings, p.init_dir, inputs);
      !why.empty())
    return failed(why);
  remove_outputs(p, inputs);

  pindor::run_options options;
  options.cache = &cache;
  options.spinup = p.spinup;
  options.cancel = &cancel;
  const pindor::run_result r = pindor::run(inputs, options);
  s.ok = r.status == 0;
  s.exit_status = r.status;
  s.message = telling_line(r);
  s.spinup = r.spinup;
  s.spinup_years = r.spinup_years;
  s.spinup_trend = r.spinup_trend;
  // A run that ended well says all it needs in its status line (and its
  // warnings, when it has some); a failed one keeps its messages beside it.
  // A file that cannot be written fails the run, keeping the model's own
  // error (when it failed) beside the reason.
  for (const auto& [file, text, wanted] :
       {std::tuple<fs::path, const std::string&, bool>{p.run_dir / (p.prefix_base + ".stdout"),
                                                       r.messages, !s.ok},
        {p.run_dir / (p.prefix_base + ".stderr"), r.warnings, !r.warnings.empty()}}) {
    if (!wanted)
      continue;
    if (const std::string why = write_text(file, text); !why.empty()) {
      const std::string model = s.ok ? "" : " (the run: " + s.message + ")";
      s.ok = false;
      s.exit_status = 1;
      std::string message = "cannot write " + file.string();
      return failed(message.append(": ").append(why).append(model));
    }
  }
  // The run's export, as pindor-export writes it beside the outputs.
  if (s.ok && (o.export_csv || o.export_netcdf)) {
    pindor_export::export_request request;
    request.csv = o.export_csv;
    request.netcdf = o.export_netcdf;
    request.quiet = true;
    if (pindor_export::export_run(inputs, request, o.history) != 0) {
      s.ok = false;
      s.exit_status = 1;
      return failed("the run ended well but its export failed (the reason above)");
    }
  }
  s.wall_seconds = seconds_since(start);
  return s;
}

// SIGINT and SIGTERM, while the object lives, as the cancellation of the
// batch's runs: the signals are blocked in this thread and the workers it
// starts, and one thread waits for them. A second signal is held until the
// batch has written its tables, then ends the process as it would have.
class signal_watch {
 public:
  signal_watch() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set_, &old_) != 0)
      return;
    blocked_ = true;
    try {
      watcher_ = std::thread([this] {
        const timespec tick{0, 50'000'000};  // 50 ms
        while (!done_) {
          const int signal = sigtimedwait(&set_, nullptr, &tick);
          if (signal > 0) {
            received = signal;
            cancel = true;
            return;
          }
        }
      });
    } catch (const std::system_error&) {
      pthread_sigmask(SIG_SETMASK, &old_, nullptr);  // no watcher: signals end the process
      blocked_ = false;
    }
  }
  ~signal_watch() {
    done_ = true;
    if (watcher_.joinable())
      watcher_.join();
    if (blocked_)
      pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  signal_watch(const signal_watch&) = delete;
  signal_watch& operator=(const signal_watch&) = delete;

  std::atomic<bool> cancel{false};  // set by the first SIGINT or SIGTERM
  std::atomic<int> received{0};     // that signal

 private:
  sigset_t set_{}, old_{};
  bool blocked_ = false;
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

// The run of a row after run (in its chain), or nullptr after the last.
const planned_run* next_run(const planned_run& row, const planned_run& run) {
  if (&run == &row)
    return row.next.empty() ? nullptr : &row.next.front();
  const std::size_t k = static_cast<std::size_t>(&run - row.next.data()) + 1;
  return k < row.next.size() ? &row.next[k] : nullptr;
}

// The annual text file of a row: that of its last run.
fs::path annual_text(const planned_run& row) {
  const planned_run& last = last_run(row);
  return last.run_dir / (last.prefix_base + "_ann.txt");
}

// Runs a row: its one run, or the runs of its chain in turn until one
// fails (the rest are not run). The status of a chain is that of its
// failed run, or of the last; the spinup's figures are those of its spinup;
// a message is led by the name of its run's initialization file.
run_status run_row(const planned_run& row, pindor::met_cache& cache, const batch_options& o,
                   const std::atomic<bool>& cancel) {
  if (row.next.empty())
    return run_one(row, cache, o, cancel);
  // What an earlier attempt of the later runs left is removed first, so that
  // a chain that stops early leaves none of it.
  for (const planned_run& later : row.next) {
    pindor::run_inputs inputs;
    if (pindor::read_inputs(later.init_name, later.settings, later.init_dir, inputs).empty())
      remove_outputs(later, inputs);
  }
  run_status row_status;
  double wall = 0.0;
  for (const planned_run* p = &row; p != nullptr; p = next_run(row, *p)) {
    run_status s = run_one(*p, cache, o, cancel);
    wall += s.wall_seconds;
    if (s.spinup) {
      row_status.spinup = true;
      row_status.spinup_years = s.spinup_years;
      row_status.spinup_trend = s.spinup_trend;
    }
    row_status.id = s.id;
    row_status.ok = s.ok;
    row_status.exit_status = s.exit_status;
    if (!s.message.empty())
      row_status.message = p->init_name + ": " + s.message;
    if (!s.ok)
      break;
  }
  row_status.wall_seconds = wall;
  return row_status;
}

// Removes the files of the runs that --keep does not keep, and a run's
// directory when nothing is left in it.
void remove_unkept(const std::vector<const planned_run*>& runs, keep_files keep) {
  for (const planned_run* first : runs) {
    const planned_run& row = *first;
    const planned_run* p = &row;
    do {
      // Nothing is removed where the inputs are not known.
      pindor::run_inputs inputs;
      if (pindor::read_inputs(p->init_name, p->settings, p->init_dir, inputs).empty())
        remove_outputs(*p, inputs, keep == keep_files::restart);
    } while ((p = next_run(row, *p)) != nullptr);
    std::error_code ec;
    if (fs::is_empty(row.run_dir, ec) && !ec)
      fs::remove(row.run_dir, ec);
  }
}

std::string duration_text(double seconds) {
  char text[32];
  if (seconds < 120)
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  else if (seconds < 7200)
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  return text;
}

// What the batch tells on standard error while it runs: a progress line
// rewritten in place when standard error is a terminal, and every failure.
class reporter {
 public:
  explicit reporter(std::size_t total) : total_(total), terminal_(isatty(STDERR_FILENO) == 1) {}

  // A run has ended: its failure is told, then the progress: on a terminal
  // a line rewritten in place, otherwise (a log) a line every kLogSeconds.
  void finished(const run_status& s) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (!s.ok) {
      ++failed_;
      clear_line();
      std::fprintf(stderr, "pindor-batch: run %s failed: %s\n", s.id.c_str(), s.message.c_str());
    }
    const double elapsed = seconds_since(start_);
    if (!terminal_ && (elapsed < logged_ + kLogSeconds || done_ == total_))
      return;
    logged_ = elapsed;
    const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0.0;
    std::fprintf(stderr, "%s%zu/%zu runs done, %zu failed, %.1f runs/s, about %s left%s",
                 terminal_ ? "\r" : "pindor-batch: ", done_, total_, failed_, rate,
                 duration_text(rate > 0 ? static_cast<double>(total_ - done_) / rate : 0.0).c_str(),
                 terminal_ ? "\x1b[K" : "\n");
    std::fflush(stderr);
  }

  void clear_line() {
    if (terminal_)
      std::fprintf(stderr, "\r\x1b[K");
  }

  double elapsed() const { return seconds_since(start_); }

 private:
  std::mutex mutex_;
  std::size_t total_;
  static constexpr double kLogSeconds = 5.0;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  double logged_ = 0.0;  // s, when the last line went to the log
  bool terminal_;
  clock_type::time_point start_ = clock_type::now();
};

}  // namespace

fs::path default_out_dir(const fs::path& manifest) {
  fs::path out = manifest;
  out.replace_extension();
  out += "_runs";
  return out;
}

fs::path absolute_dir(const fs::path& dir) {
  fs::path out = fs::absolute(dir).lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path())
    out = out.parent_path();
  return out;
}

std::string shard_suffix(int shard, int shards) {
  return shards == 1 ? "" : "." + std::to_string(shard) + "of" + std::to_string(shards);
}

void print_all(const std::vector<std::string>& lines, const char* lead) {
  constexpr std::size_t kMostShown = 20;
  for (std::size_t i = 0; i < lines.size() && i < kMostShown; ++i)
    std::fprintf(stderr, "%s%s\n", lead, lines[i].c_str());
  if (lines.size() > kMostShown)
    std::fprintf(stderr, "%s... and %zu more\n", lead, lines.size() - kMostShown);
}

bool plan_batch(const fs::path& manifest, const fs::path& out, std::vector<planned_run>& runs,
                const std::vector<fs::path>& chain) {
  std::vector<std::string> refusals;
  for (unsigned char c : out.string()) {
    if (std::isspace(c)) {
      refusals.push_back("the output directory " + out.string() +
                         " holds white space, which an output prefix cannot hold");
      break;
    }
  }
  if (refusals.empty())
    refusals = plan_runs(manifest, out, runs, chain);
  print_all(refusals, "Error: ");
  return refusals.empty();
}

int run_batch(const batch_options& o) {
  const fs::path out = absolute_dir(o.out_dir.empty() ? default_out_dir(o.manifest) : o.out_dir);
  std::vector<planned_run> runs;
  if (!plan_batch(o.manifest, out, runs, o.chain)) {
    std::fprintf(stderr, "pindor-batch: nothing was run\n");
    return 1;
  }
  std::vector<const planned_run*> mine;
  for (std::size_t i = static_cast<std::size_t>(o.shard); i < runs.size();
       i += static_cast<std::size_t>(o.shards))
    mine.push_back(&runs[i]);

  const std::string suffix = shard_suffix(o.shard, o.shards);
  const fs::path status_path = out / ("status" + suffix + ".csv");
  const fs::path annual_path = out / ("annual" + suffix + ".csv");
  std::vector<pindor::named_file> reads;
  for (const planned_run* row : mine) {
    for (const planned_run* p = row; p != nullptr; p = next_run(*row, *p)) {
      reads.insert(reads.end(), p->reads.begin(), p->reads.end());
      reads.push_back({"annual text file", (p->run_dir / (p->prefix_base + "_ann.txt")).string()});
    }
  }
  if (const std::string clash =
          pindor::file_clash(reads, {{"status table", status_path.string()},
                                     {"annual table", annual_path.string()},
                                     {"batch record", (out / kBatchRecordName).string()}});
      !clash.empty()) {
    std::fprintf(stderr, "Error: %s\npindor-batch: nothing was run\n", clash.c_str());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "Error: cannot create the output directory %s: %s\n", out.c_str(),
                 ec.message().c_str());
    return 1;
  }
  if (const std::string why = write_batch_record(out, o.manifest, o.chain); !why.empty()) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
  }
  status_writer status;
  status_lines earlier;
  std::vector<std::string> warnings;
  const std::string opened = status.open(status_path, o.resume, earlier, warnings);
  print_all(warnings, "warning: ");
  if (!opened.empty()) {
    std::fprintf(stderr, "Error: %s\n", opened.c_str());
    return 1;
  }

  // On resume, a run is done when its last line says ok and its outputs
  // are complete; everything else runs (again).
  std::vector<const planned_run*> todo;
  std::map<std::string, fs::path> annual_files;
  for (const planned_run* p : mine) {
    const auto line = earlier.last.find(p->id);
    bool complete = line != earlier.last.end() && line->second.ok;
    for (const planned_run* r = p; complete && r != nullptr; r = next_run(*p, *r))
      complete = pindor::run_record_complete((r->run_dir / r->prefix_base).string(), r->init_dir,
                                             {&r->settings, true})
                     .empty();
    if (complete)
      annual_files[p->id] = annual_text(*p);
    else
      todo.push_back(p);
  }
  const std::size_t skipped = mine.size() - todo.size();

  pindor::met_cache cache;
  // From here SIGINT and SIGTERM cancel the runs (each stops at its next
  // simulated year and is recorded failed, so that --resume runs it again)
  // and start no other.
  signal_watch signals;
  reporter report(todo.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex results_mutex;
  std::size_t ok = 0, failed = 0;
  std::string status_error;
  auto worker = [&] {
    for (std::size_t i; !stop && !signals.cancel && (i = next++) < todo.size();) {
      run_status s;
      try {
        s = run_row(*todo[i], cache, o, signals.cancel);
      } catch (const std::exception& e) {  // out of memory, most likely
        s.id = todo[i]->id;
        s.message = std::string("Error: ") + e.what();
      }
      const std::string why = status.append(status_line(s));
      report.finished(s);
      const std::lock_guard<std::mutex> lock(results_mutex);
      (s.ok ? ok : failed) += 1;
      if (s.ok)
        annual_files[s.id] = annual_text(*todo[i]);
      if (!why.empty() && status_error.empty()) {
        status_error = why;
        stop = true;  // runs whose end cannot be recorded would only be run again
      }
    }
  };
  unsigned threads = o.jobs != 0 ? o.jobs : pindor::default_workers();
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, todo.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // as many threads as the system gives
    }
  }
  if (pool.empty() && !todo.empty())
    worker();
  for (std::thread& t : pool) t.join();
  report.clear_line();
  if (const std::string why = status.finish(); !why.empty() && status_error.empty())
    status_error = why;

  warnings.clear();
  const std::string annual_error =
      pindor::write_whole_file(annual_path.string(), annual_table(annual_files, warnings));
  print_all(warnings, "warning: ");
  const std::size_t not_run = todo.size() - ok - failed;
  std::string summary = std::to_string(mine.size()) + " runs: ";
  if (skipped > 0)
    summary += std::to_string(skipped) + " complete already, ";
  summary += std::to_string(ok) + " ok, " + std::to_string(failed) + " failed";
  if (not_run > 0)
    summary += ", " + std::to_string(not_run) + " not run";
  if (signals.received != 0)
    summary += std::string(" (stopped by ") + (signals.received == SIGINT ? "SIGINT" : "SIGTERM") +
               ": --resume runs the cancelled runs and the rest)";
  const std::size_t used = std::max<std::size_t>(pool.size(), 1);
  std::fprintf(stderr, "pindor-batch: %s in %.1f s on %zu thread%s; tables %s, %s\n",
               summary.c_str(), report.elapsed(), used, used == 1 ? "" : "s", status_path.c_str(),
               annual_path.c_str());
  if (!status_error.empty())
    std::fprintf(stderr, "Error: %s\n", status_error.c_str());
  if (!annual_error.empty())
    std::fprintf(stderr, "Error: %s\n", annual_error.c_str());
  bool dataset_ok = true;
  if (!o.dataset.empty()) {
    dataset_options d;
    d.dir = out;
    d.file = o.dataset;
    d.manifest = o.manifest;
    d.chain = o.chain;
    d.kind = o.dataset_kind;
    d.history = o.history;
    dataset_ok = write_dataset(d) == 0;
  }
  if (o.keep != keep_files::all) {
    if (dataset_ok && annual_error.empty() && status_error.empty())
      remove_unkept(mine, o.keep);
    else
      std::fprintf(stderr,
                   "pindor-batch: every run's files are kept, as the tables or the "
                   "dataset could not be written\n");
  }
  return failed == 0 && not_run == 0 && status_error.empty() && annual_error.empty() && dataset_ok
             ? 0
             : 1;
}

}  // namespace pindor_batch

// The life of one run: the initialization file read block by block, the met
// record loaded, one daily loop run, the restart record written when asked,
// and the outputs and messages handed back. Everything the run opens goes
// through its own context, so that runs in several threads never meet.
#include "run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "digest_internal.h"
#include "init.h"
#include "input_review_internal.h"
#include "loops_internal.h"
#include "met.h"
#include "output_files_internal.h"
#include "parameter_text_internal.h"
#include "pindor_context.h"
#include "pindor_version.h"
#include "run_internal.h"
#include "run_steps_internal.h"

namespace pindor {

const char* project_version() {
  return PINDOR_VERSION;
}

const char* model_version() {
  return kModelVersion;
}

const char* spinup_method_name(spinup_method method) {
  return method == spinup_method::semi_analytic ? "semi-analytic" : "specified";
}

bool spinup_method_of(std::string_view name, spinup_method& method) {
  if (name == "specified")
    method = spinup_method::specified;
  else if (name == "semi-analytic")
    method = spinup_method::semi_analytic;
  else
    return false;
  return true;
}

namespace {

// The run's messages, kept for its result and passed on to the host's sink
// as they come.
class tee_sink final : public message_sink {
 public:
  tee_sink(capture_sink& keep, message_sink* also) : keep_(keep), also_(also) {}
  void write_message(std::string_view text) override {
    keep_.write_message(text);
    if (also_ != nullptr)
      also_->write_message(text);
  }
  void write_warning(std::string_view text) override {
    keep_.write_warning(text);
    if (also_ != nullptr)
      also_->write_warning(text);
  }

 private:
  capture_sink& keep_;
  message_sink* also_;
};

// Closes every stream the run still holds, in the order of the run's end:
// restart files, then the binary outputs, then the annual text file. The
// streams held in simout are copies and are closed through their owners.
// An output file whose last buffered records cannot be written is reported,
// so a full disk never passes for a complete run.
int close_all(message_sink& msg, run_records& r) {
  close_file(r.init);
  close_file(r.point.metf);
  close_file(r.restart.in_restart);
  int status = 0;
  for (file* f : {&r.restart.out_restart, &r.output.dayout, &r.output.monavgout,
                  &r.output.annavgout, &r.output.annout, &r.output.anntext}) {
    const std::string name = f->name;
    if (close_file(*f)) {
      msg.print("Error closing %s: its last records could not be written\n", name.c_str());
      status = 1;
    }
  }
  return status;
}

// The lines of the annual text file's header (its eighth line ends with an
// empty one); the lines after them are one per year.
constexpr std::int64_t kAnnualTextHeaderLines = 10;

// Above these a stand is warned of: soil mineral N that kept rising (forest
// and grassland soils hold a few gN m-2 of it), and a projected leaf area
// index that no canopy holds (closed forests reach about 10).
constexpr double kMineralNWarning = 0.1;   // kgN m-2
constexpr double kLeafAreaWarning = 15.0;  // m2 m-2

// The run record of a run that writes files: started once the output files
// exist, completed at the end.
class record_keeper {
 public:
  record_keeper(run_context& ctx, const run_inputs& inputs, const run_options& options,
                met_cache* cache)
      : ctx_(ctx),
        inputs_(inputs),
        cache_(cache),
        method_(options.spinup),
        active_(options.write_files) {}

  // Before the output files are created: refuses outputs that name an input
  // or one another, claims the output prefix, and removes the record of the
  // run before, which would otherwise vouch for files this run empties. ""
  // or the refusal.
  std::string claim_outputs(const run_records& r) {
    if (!active_)
      return "";
    if (std::string clash = output_clash(ctx_, r, inputs_); !clash.empty())
      return clash;
    const std::string& text = r.output.anntext.name;
    if (!lock_.claim(ctx_.resolve(text)))
      return "another run is writing the outputs of the prefix " + r.output.outprefix + " (" +
             text + " is locked by it); wait for it to end or name another output prefix";
    unlink(ctx_.resolve(r.output.outprefix + ".run.json").c_str());
    return "";
  }

  // Starts the record after the output files were created; "" or the reason
  // it cannot be written.
  std::string start(const run_records& r) {
    if (!active_)
      return "";
    path_ = ctx_.resolve(r.output.outprefix + ".run.json");
    record_.init_name = inputs_.init_name();
    record_.init_sha256 = run_access::init_sha256(inputs_);
    record_.base_dir = absolute_base_dir(inputs_.base_dir());
    record_.overrides = inputs_.settings();
    record_.simstartyear = r.in.ctrl.simstartyear;
    record_.simyears = r.in.ctrl.simyears;
    record_.spinup = r.in.ctrl.spinup != 0;
    record_.daily_codes = r.output.daycodes;
    record_.annual_codes = r.output.anncodes;
    list_inputs(r);
    list_outputs(r);
    started_ = true;
    return write();
  }

  // Completes the record with the run's end; "" or the reason it cannot be
  // written.
  std::string finish(const run_records& r, int status, const std::string& warnings) {
    if (!started_)
      return "";
    record_.exit_status = status;
    record_.complete = status == 0;
    record_.spinup_years = r.out.spinup_years;
    record_.spinup_trend = r.out.spinup_resid_trend;
    record_.spinup_method = spinup_method_name(method_);
    record_.spinup_passes = r.out.spinup_passes;
    record_.spinup_pass_years = r.out.spinup_pass_years;
    record_.spinup_fallback = r.out.spinup_fallback != nullptr ? r.out.spinup_fallback : "";
    record_.spinup_converged = r.out.spinup_steady != 0;
    record_.spinup_soilc_trend = r.out.spinup_soilc_trend;
    record_.dead_stand = r.out.watch.years > 0 && r.out.watch.dead_from >= 0;
    record_.warnings.clear();
    for (std::size_t at = 0; at < warnings.size();) {
      const std::size_t end = std::min(warnings.find('\n', at), warnings.size());
      if (const std::string_view line(warnings.data() + at, end - at);
          line.starts_with("warning: "))
        record_.warnings.emplace_back(line.substr(9));
      at = end + 1;
    }
    for (run_record::output& o : record_.outputs) {
      struct stat st {};
      const std::int64_t bytes = stat(o.path.c_str(), &st) == 0 ? st.st_size : 0;
      if (o.kind == "restart")
        o.records = status == 0 ? bytes / o.record_bytes : 0;  // else an earlier record
      else if (o.record_bytes > 0)
        o.records = bytes / o.record_bytes;
      else
        o.records = std::max<std::int64_t>(0, count_lines(o.path) - kAnnualTextHeaderLines);
    }
    return write();
  }

  const std::string& json() const { return json_; }

 private:
  // The lines of a regular file (a device may never end).
  static std::int64_t count_lines(const std::string& path) {
    std::int64_t lines = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      return 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      for (int c; (c = std::getc(f)) != EOF;) lines += c == '\n';
      std::fclose(f);
    }
    return lines;
  }

  std::string digest(const opened_input& in) {
    if (in.content)
      return sha256_hex(*in.content);
    struct stat st {};
    met_cache::key key;
    if (cache_ != nullptr && stat(in.path.c_str(), &st) == 0) {
      key = {std::filesystem::absolute(in.path).lexically_normal().string(),
             -1,
             -1,
             st.st_dev,
             st.st_ino,
             static_cast<std::uintmax_t>(st.st_size),
             st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
      if (std::string hex = cache_->find_digest(key); !hex.empty())
        return hex;
    }
    std::string hex;
    if (!sha256_file(in.path, hex))
      return "";
    if (cache_ != nullptr && !key.path.empty())
      cache_->insert_digest(key, hex);
    return hex;
  }

  void list_inputs(const run_records& r) {
    auto value = [&](const char* name) {
      std::string v;
      inputs_.get(name, v);
      return v;
    };
    const struct {
      const char* role;
      std::string name;
    } roles[] = {
        {"met", r.point.metf.name}, {"restart", r.restart.in_restart.name},
        {"co2", value("co2.file")}, {"ndep", value("ndep.file")},
        {"epc", value("epc.file")},
    };
    for (const opened_input& in : ctx_.inputs) {
      if (&in == &ctx_.inputs.front())
        continue;  // the initialization file, recorded on its own
      for (const auto& role : roles) {
        if (in.name != role.name)
          continue;
        // The epc file is read from the text of the file as it was read, the
        // settings taken in place of its words (recorded as overrides).
        const bool epc = std::strcmp(role.role, "epc") == 0 && in.content != nullptr;
        const std::string& epc_sha = run_access::epc_sha256(inputs_);
        record_.inputs.push_back({role.role, in.name, epc ? epc_sha : digest(in),
                                  epc ? epc_sha.empty() : in.content != nullptr});
        break;
      }
    }
    if (ctx_.met != nullptr)
      record_.inputs.push_back({"met", r.point.metf.name, "", true});
  }

  void list_outputs(const run_records& r) {
    const int day_bytes = static_cast<int>(sizeof(float)) * r.output.ndayout;
    const int ann_bytes = static_cast<int>(sizeof(float)) * r.output.nannout;
    const struct {
      const char* kind;
      const file& f;
      int record_bytes;
      bool written;
    } outputs[] = {
        {"daily", r.output.dayout, day_bytes, r.output.dayout.ptr != nullptr},
        {"monthly_average", r.output.monavgout, day_bytes, r.output.monavgout.ptr != nullptr},
        {"annual_average", r.output.annavgout, day_bytes, r.output.annavgout.ptr != nullptr},
        {"annual", r.output.annout, ann_bytes, r.output.annout.ptr != nullptr},
        {"annual_text", r.output.anntext, 0, r.output.anntext.ptr != nullptr},
        // Written whole at the end, never open before.
        {"restart", r.restart.out_restart, static_cast<int>(sizeof(restart_data)),
         r.restart.write_restart != 0},
    };
    for (const auto& o : outputs) {
      if (o.written && (o.record_bytes > 0 || std::strcmp(o.kind, "annual_text") == 0))
        record_.outputs.push_back({o.kind, o.f.name, ctx_.resolve(o.f.name), o.record_bytes, 0});
    }
  }

  std::string write() {
    json_ = run_record_json(record_);
    return write_whole_file(path_, json_);
  }

  run_context& ctx_;
  const run_inputs& inputs_;
  met_cache* cache_;
  spinup_method method_;
  bool active_;
  bool started_ = false;
  std::string path_;
  run_record record_;
  std::string json_;
  prefix_lock lock_;  // held to the end of the run, past the last write
};

// Reads the blocks of the initialization file in their fixed order; each
// failure names the reader that failed. The run record starts as soon as
// the output files exist.
int read_init_blocks(run_context& ctx, run_records& r, const run_inputs& inputs,
                     record_keeper& record) {
  message_sink& msg = ctx.messages;
  // Between reading the output file names and creating the files.
  bool refused = false;
  const std::function<int()> claim = [&] {
    const std::string why = record.claim_outputs(r);
    if (why.empty())
      return 0;
    msg.print("Error: %s\n", why.c_str());
    refused = true;
    return 1;
  };
  for (int i = 0; i < kInitBlockCount; ++i) {
    r.rows.refused = -1;
    if (read_init_block(ctx, r, i, {true, i == kOutputBlock ? claim : std::function<int()>()})) {
      msg.print("%s", kInitBlocks[i].failure);
      // The line of the file and the value the reader refused.
      if (const std::string why = explain_block_failure(inputs, r.rows); !why.empty() && !refused)
        msg.warn("%s\n", why.c_str());
      return 1;
    }
    if (i == kOutputBlock) {
      if (const std::string error = record.start(r); !error.empty()) {
        msg.warn("Error: %s\n", error.c_str());
        msg.print("%s", kInitBlocks[i].failure);
        return 1;
      }
    }
  }
  return 0;
}

std::string year_count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The warnings the inputs give before the run starts: values outside their
// plausible ranges, and simulated years that another year's weather, CO2 or
// N deposition drives.
void warn_of_inputs(run_warnings& warnings, const run_inputs& inputs, const run_records& r,
                    const std::vector<int>& met_years) {
  if (!warnings.enabled())
    return;
  const std::vector<range_finding> ranges = values_outside_plausible(inputs);
  if (!ranges.empty())
    warnings.warn(warning_kind::parameter_range,
                  range_finding_text(ranges.front()) +
                      (ranges.size() > 1 ? "; " + year_count(ranges.size() - 1, "more value") +
                                               " outside the plausible range (pindor-check "
                                               "lists them)"
                                         : ""));
  const control& ctrl = r.in.ctrl;
  if (ctrl.spinup)
    return;  // a spinup runs no calendar years
  const int first = first_met_index(r);
  if (const std::vector<met_year_mismatch> met =
          met_year_mismatches(met_years, ctrl.simstartyear, ctrl.simyears, first);
      !met.empty()) {
    const met_year_mismatch& m = met.front();
    warnings.warn(
        warning_kind::met_year,
        "simulated year " + std::to_string(m.year) + " is driven by the weather of " +
            std::to_string(m.met_year) + " in " + r.point.metf.name + ", which holds " +
            std::to_string(m.year) + " as well (" + year_count(met.size(), "simulated year") +
            " of the met file driven by another of its years; the met cycle starts " +
            (first != 0 ? "at met year " + std::to_string(first) +
                              " of the restart record (restart.keep_metyr)"
                        : "with the file's first year in " + std::to_string(ctrl.simstartyear) +
                              " (time.simstartyear)") +
            ")");
  }
  const struct {
    warning_kind kind;
    bool used;
    const std::vector<double>& years;
    const char* what;
    const char* file;
  } series[] = {
      {warning_kind::co2_year, r.in.co2.varco2 != 0, r.in.co2.co2year_array, "CO2", "co2.file"},
      {warning_kind::ndep_year, r.in.ndepctrl.doramp == 1, r.in.ndepctrl.ndepyear_array,
       "N deposition", "ndep.file"},
  };
  for (const auto& s : series) {
    if (!s.used)
      continue;
    const std::vector<annual_year_mismatch> found =
        annual_year_mismatches(s.years, ctrl.simstartyear);
    if (found.empty())
      continue;
    std::string name;
    inputs.get(s.file, name);
    const annual_year_mismatch& m = found.front();
    warnings.warn(
        s.kind, std::string("the ") + s.what + " of simulated year " + std::to_string(m.simulated) +
                    " is the value of year " + format_real(m.year) + " in " + name + " (" +
                    year_count(found.size(), "pair") + " of " + std::to_string(s.years.size()) +
                    " with another year than the simulated year it is used for; the "
                    "pairs are taken in order from time.simstartyear " +
                    std::to_string(ctrl.simstartyear) + ")");
  }
}

// After a failed balance check, the values that are 0 or outside their
// plausible range, the likely cause (zeros first): one line on the warning
// channel, beside the model's messages.
void explain_balance_failure(message_sink& msg, const run_inputs& inputs, const char* balance) {
  std::vector<range_finding> found = values_outside_plausible(inputs);
  if (found.empty())
    return;
  std::stable_partition(found.begin(), found.end(),
                        [](const range_finding& f) { return f.value == 0.0; });
  std::string text;
  for (const range_finding& f : found) text += (text.empty() ? "" : "; ") + range_finding_text(f);
  msg.warn(
      "The %s balance failed; the likely cause is a value that is 0 or outside its plausible "
      "range: %s\n",
      balance, text.c_str());
}

// A spinup that stopped at its maximum years short of a confirmed steady
// state: its last test failed, or passed without the test after it.
void warn_of_spinup(run_warnings& warnings, const control& ctrl, const simout& out) {
  const double trend = out.spinup_soilc_trend;
  if (out.spinup_steady)
    return;
  char text[400];
  if (std::fabs(trend) >= kSpinupTolerance)
    std::snprintf(text, sizeof text,
                  "the spinup stopped after %d years, at its maximum of %d (time.maxspinyears), "
                  "without reaching the steady state: the soil carbon trend of its last test is "
                  "%.6f kgC m-2 yr-1, %.3g times the tolerance of %g",
                  out.spinup_years, ctrl.maxspinyears, trend, std::fabs(trend) / kSpinupTolerance,
                  kSpinupTolerance);
  else
    std::snprintf(text, sizeof text,
                  "the spinup stopped after %d years, at its maximum of %d (time.maxspinyears), "
                  "before the test that confirms its steady state: the soil carbon trend of its "
                  "last test is %.6f kgC m-2 yr-1, within the tolerance of %g",
                  out.spinup_years, ctrl.maxspinyears, trend, kSpinupTolerance);
  warnings.warn(warning_kind::spinup_steady, text);
}

// A semi-analytic spinup whose steady state could not be solved went on as
// the block loop from where the stand was.
void warn_of_spinup_fallback(run_warnings& warnings, const simout& out) {
  if (out.spinup_fallback == nullptr)
    return;
  char text[400];
  std::snprintf(text, sizeof text,
                "the semi-analytic spinup could not solve the steady state (%s) after %d passes "
                "(%d years); it went on as the specified spinup from there",
                out.spinup_fallback, out.spinup_passes, out.spinup_pass_years);
  warnings.warn(warning_kind::spinup_fallback, text);
}

// A year of the run as its year lines show it: the calendar year of a normal
// run, the spinup year (from 0) of a spinup.
std::string run_year_text(const control& ctrl, int index) {
  return ctrl.spinup ? "spinup year " + std::to_string(index)
                     : std::to_string(ctrl.simstartyear + index);
}

// What the run saw of its stand: a stand that died (and stayed dead), soil
// mineral N that rose at every year end of the last met cycle (or of the
// whole run, when shorter) to a store no forest or grassland soil holds, a
// leaf area no canopy holds; and a spinup that stopped short of its steady
// state.
struct stand_findings {
  bool dead = false;
  bool mineral_n = false;
  bool leaf_area = false;
  bool unconverged = false;
};

stand_findings stand_findings_of(const control& ctrl, const simout& out) {
  const stand_watch& w = out.watch;
  stand_findings f;
  f.unconverged = ctrl.spinup && !out.spinup_steady;
  if (w.years == 0)
    return f;
  const int cycle = std::min(std::max(ctrl.metyears, 1), w.years - 1);
  f.dead = w.dead_from >= 0;
  f.mineral_n = w.sminn_end > kMineralNWarning && cycle > 0 && w.sminn_rising_years >= cycle;
  f.leaf_area = w.max_lai > kLeafAreaWarning;
  return f;
}

// The kinds of what the run saw, as the result and the batch status table
// name them.
std::vector<std::string> stand_diagnostics(const control& ctrl, const simout& out) {
  const stand_findings f = stand_findings_of(ctrl, out);
  std::vector<std::string> kinds;
  if (f.dead)
    kinds.emplace_back("dead_stand");
  if (f.unconverged)
    kinds.emplace_back("spinup_not_converged");
  if (f.mineral_n)
    kinds.emplace_back("mineral_n_rising");
  if (f.leaf_area)
    kinds.emplace_back("leaf_area");
  return kinds;
}

void warn_of_stand(run_warnings& warnings, const simin& in, const simout& out) {
  const stand_watch& w = out.watch;
  const control& ctrl = in.ctrl;
  const stand_findings f = stand_findings_of(ctrl, out);
  if (f.dead) {
    std::string text = "dead stand: ";
    text += w.dead_by_vegc ? "the vegetation carbon stayed at or below 0"
                           : "the leaf and fine-root carbon stayed 0";
    text += " from " + run_year_text(ctrl, w.dead_from) + " to the end of the run (" +
            year_count(static_cast<std::size_t>(w.years - w.dead_from), "year") + " of " +
            std::to_string(w.years) + ")";
    if (ctrl.spinup && out.spinup_steady)
      text += "; the steady state the spinup reached is that of a dead stand";
    text +=
        "; see whether the weather suits the stand and which values lie outside the "
        "plausible range of its type (pindor-check)";
    warnings.warn(warning_kind::dead_stand, text);
  }
  if (f.mineral_n) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "soil mineral N rose at each of the last %d year ends, to %.3g kgN m-2 at the "
                  "end of %s, above %g kgN m-2; the soil-water outflow that leaches it was %.1f "
                  "%% of the precipitation of the last year, the likely cause",
                  w.sminn_rising_years, w.sminn_end, run_year_text(ctrl, w.years - 1).c_str(),
                  kMineralNWarning, w.last.prcp > 0.0 ? 100.0 * w.last.outflow / w.last.prcp : 0.0);
    warnings.warn(warning_kind::mineral_n, text);
  }
  if (f.leaf_area) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "the projected leaf area index reached %.1f m2 m-2 in %s, above %g, more "
                  "than any canopy holds (epc.avg_proj_sla is %g m2 kgC-1)",
                  w.max_lai, run_year_text(ctrl, w.max_lai_year).c_str(), kLeafAreaWarning,
                  in.epc.avg_proj_sla);
    warnings.warn(warning_kind::leaf_area, text);
  }
}

// The memory the outputs kept in memory will take, reserved once so that the
// daily loop never grows them: a normal run's records are known; a spinup
// runs whole cycles of three blocks until it passes maxspinyears. Past a
// generous size a buffer is left to grow on its own.
void reserve_outputs(run_context& ctx, const run_records& r) {
  constexpr std::int64_t kMostReserved = 256LL << 20;  // bytes per output
  const control& ctrl = r.in.ctrl;
  std::int64_t years = std::max(ctrl.simyears, 0);
  if (ctrl.spinup && ctrl.metyears > 0) {
    const std::int64_t cycle = 3LL * pindor_loops::spinup_block_years(ctrl.metyears);
    years = std::max<std::int64_t>(1, (std::max(ctrl.maxspinyears, 0) + cycle - 1) / cycle) * cycle;
  }
  const std::int64_t day = 4LL * std::max(r.output.ndayout, 0);
  const struct {
    const file& f;
    std::int64_t bytes;
  } sizes[] = {
      {r.output.dayout, years * 365 * day},
      {r.output.monavgout, years * 12 * day},
      {r.output.annavgout, years * day},
      {r.output.annout, years * 4LL * std::max(r.output.nannout, 0)},
      {r.output.anntext, 1024 + years * 77},
  };
  for (const auto& s : sizes) {
    for (const auto& o : ctx.outputs) {
      if (o->keep && o->name == s.f.name && !s.f.name.empty())
        o->memory.reserve(static_cast<std::size_t>(std::min(s.bytes, kMostReserved)));
    }
  }
}

// The daily loop.
int run_loop(message_sink& msg, run_records& r, run_warnings& warnings, spinup_method method) {
  simin& in = r.in;
  if (in.ctrl.spinup) {
    if (pindor_loops::spinup_run(msg, in, r.out, method)) {
      msg.print("Error in call to pindor()\n");
      return 1;
    }
    msg.print("SPINUP: residual trend  = %.6lf\n", r.out.spinup_resid_trend);
    msg.print("SPINUP: number of years = %d\n", r.out.spinup_years);
    warn_of_spinup(warnings, in.ctrl, r.out);
    warn_of_spinup_fallback(warnings, r.out);
  } else if (pindor_loops::normal_run(msg, in, r.out)) {
    msg.print("Error in call to pindor()\n");
    return 1;
  }
  warn_of_stand(warnings, in, r.out);
  return 0;
}

// The restart record of a run that succeeded, in place of the one before
// it: written beside it and renamed over it, so that a run that fails or is
// killed leaves the earlier record of a chain whole.
int write_restart_record(run_context& ctx, const run_records& r) {
  const std::string& name = r.restart.out_restart.name;
  const std::string_view bytes(reinterpret_cast<const char*>(&r.out.restart), sizeof r.out.restart);
  const whole_file_target t = whole_file_target_of(ctx.resolve(name));
  std::string error;
  if (!t.in_place) {
    error = replace_whole_file(t.path, bytes, true);
  } else if (std::FILE* f = std::fopen(t.path.c_str(), "wb")) {
    const bool written = std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
    if (std::fclose(f) != 0 || !written)
      error = "cannot write " + t.path + ": " + std::strerror(errno);
  } else {
    error = "cannot open " + t.path + ": " + std::strerror(errno);
  }
  if (error.empty())
    return 0;
  ctx.messages.print("Error writing restart record to %s\n", name.c_str());
  ctx.messages.warn("Error: %s\n", error.c_str());
  return 1;
}

int run_steps(run_context& ctx, run_records& r, const run_inputs& inputs,
              const run_options& options, record_keeper& record) {
  message_sink& msg = ctx.messages;
  simin& in = r.in;
  // A value set for a line the run would not read is refused before anything
  // is opened.
  if (run_access::init(inputs) != nullptr) {
    for (const parameter_setting& s : inputs.settings()) {
      if (const std::string why = why_line_unread(inputs, *find_parameter(s.name)); !why.empty()) {
        msg.warn("Error: %s\n", why.c_str());
        return 1;
      }
    }
  }
  // The semi-analytic method solves a spinup's steady state; a normal run
  // has none, so it is refused before anything is opened.
  if (options.spinup != spinup_method::specified) {
    double spinup = 1.0;
    if (inputs.get("time.spinup", spinup).empty() && spinup == 0.0) {
      msg.warn(
          "Error: the %s spinup method applies to a spinup run only, and %s is a normal run "
          "(time.spinup is 0)\n",
          spinup_method_name(options.spinup), inputs.init_name().c_str());
      return 1;
    }
  }
  if (presim_state_init(in.ws, in.cs, in.ns, in.cinit)) {
    msg.print("Error in call to presim_state_init() from pointpindor()\n");
    return 1;
  }
  if (open_init_file(ctx, inputs, r)) {
    msg.print("Error opening init file, pointpindor\n");
    return 1;
  }
  if (std::fgets(r.point.header, sizeof r.point.header, r.init.ptr) == nullptr) {
    msg.print("Error reading header string: pointpindor\n");
    return 1;
  }
  if (read_init_blocks(ctx, r, inputs, record))
    return 1;
  close_file(r.init);

  std::vector<int> met_years;
  met_stop stop;
  if (load_met(ctx, r, options.cache, met_years, stop)) {
    msg.print("Error in call to metarr_init() from pointpindor... Exiting\n");
    // The met file's line and what was expected there.
    std::string text;
    if (stop.line != 0 && opened_text(ctx, r.point.metf.name, text)) {
      const met_refusal why = met_stop_refusal(stop, text, r.point.header_lines, in.ctrl.metyears);
      if (why.line != 0)
        msg.warn("%s:%d: %s\n", r.point.metf.name.c_str(), why.line, why.message.c_str());
    }
    return 1;
  }
  close_file(r.point.metf);

  complete_control(r);
  if (in.ctrl.read_restart && read_restart_record(msg, r))
    return 1;
  in.cancel = options.cancel;
  run_warnings warnings(msg, options.warnings);
  warn_of_inputs(warnings, inputs, r, met_years);
  reserve_outputs(ctx, r);
  if (run_loop(msg, r, warnings, options.spinup) == 0)
    return 0;
  if (r.out.failed_balance != nullptr)
    explain_balance_failure(msg, inputs, r.out.failed_balance);
  return 1;
}

// The floats an output holds, from the bytes kept in memory.
binary_output binary_from(const run_context& ctx, const file& f, bool wanted,
                          const std::vector<int>& codes) {
  binary_output out;
  const output_target* t = wanted ? ctx.output(f.name) : nullptr;
  if (t == nullptr || !t->keep)
    return out;
  out.written = true;
  out.codes = codes;
  out.values.resize(t->memory.size() / sizeof(float));
  if (!out.values.empty())
    std::memcpy(out.values.data(), t->memory.data(), out.values.size() * sizeof(float));
  return out;
}

void keep_outputs(const run_context& ctx, const run_records& r, run_result& result) {
  const outputctrl& o = r.output;
  result.daily = binary_from(ctx, o.dayout, o.dodaily != 0, o.daycodes);
  result.monthly_average = binary_from(ctx, o.monavgout, o.domonavg != 0, o.daycodes);
  result.annual_average = binary_from(ctx, o.annavgout, o.doannavg != 0, o.daycodes);
  result.annual = binary_from(ctx, o.annout, o.doannual != 0, o.anncodes);
  if (const output_target* t = ctx.output(o.anntext.name); t != nullptr && t->keep)
    result.annual_text = t->memory;
}

}  // namespace

namespace {

run_result run_guarded(const run_inputs& inputs, const run_options& options) {
  run_result result;
  capture_sink kept;
  tee_sink sink(kept, options.sink);
  run_context ctx(sink);
  ctx.base_dir = inputs.base_dir();
  ctx.write_files = options.write_files;
  ctx.keep_outputs = options.keep_outputs;
  ctx.met = inputs.met();
  ctx.served = run_access::served(inputs);
  if (const input_text* init = run_access::init(inputs))
    ctx.served[init->name] = std::make_shared<const std::string>(init->content);
  if (const input_text* epc = run_access::epc(inputs))
    ctx.served[epc->name] = std::make_shared<const std::string>(epc->content);

  // The records of a run are large; they live on the heap, not the stack.
  std::unique_ptr<run_records> r;
  record_keeper record(ctx, inputs, options, options.cache);
  int status = 1;
  try {
    r = std::make_unique<run_records>();
    status = run_steps(ctx, *r, inputs, options, record);
  } catch (const std::bad_alloc&) {
    sink.print("Error: out of memory\n");
  } catch (const std::exception& e) {
    sink.print("Error: %s\n", e.what());
  }
  if (r != nullptr) {
    if (close_all(sink, *r))
      status = 1;
    if (status == 0 && r->in.ctrl.write_restart && ctx.write_files && write_restart_record(ctx, *r))
      status = 1;
    if (const std::string error = record.finish(*r, status, kept.warnings); !error.empty()) {
      sink.warn("Error: %s\n", error.c_str());
      status = 1;
    }
    if (options.keep_outputs)
      keep_outputs(ctx, *r, result);
    if (status == 0 && r->in.ctrl.write_restart) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r->out.restart);
      result.restart.assign(bytes, bytes + sizeof r->out.restart);
    }
    result.spinup = r->in.ctrl.spinup != 0;
    result.spinup_years = r->out.spinup_years;
    result.spinup_trend = r->out.spinup_resid_trend;
    if (result.spinup) {
      result.spinup_method = spinup_method_name(options.spinup);
      result.spinup_passes = r->out.spinup_passes;
      result.spinup_pass_years = r->out.spinup_pass_years;
      result.spinup_block_years = r->out.spinup_years - r->out.spinup_pass_years;
      result.spinup_fallback = r->out.spinup_fallback != nullptr ? r->out.spinup_fallback : "";
    }
    result.spinup_converged = r->out.spinup_steady != 0;
    result.spinup_soilc_trend = r->out.spinup_soilc_trend;
    result.spinup_tolerance = kSpinupTolerance;
    result.dead_stand = r->out.watch.years > 0 && r->out.watch.dead_from >= 0;
    if (status == 0)
      result.diagnostics = stand_diagnostics(r->in.ctrl, r->out);
  }
  result.run_record = record.json();
  result.status = status;
  result.messages = std::move(kept.messages);
  result.warnings = std::move(kept.warnings);
  return result;
}

}  // namespace

run_result run(const run_inputs& inputs, const run_options& options) {
  // Whatever fails is the result's status, never an exception of the host's.
  try {
    return run_guarded(inputs, options);
  } catch (...) {
    run_result failed;
    failed.messages = "Error: out of memory\n";
    return failed;
  }
}

}  // namespace pindor

// The check of a run's inputs (pindor-check): everything a run reads, read
// with the run's own readers and context, nothing run and nothing written;
// each problem with its file and line. A reader stops at the first failure
// of its block; the check goes on with the next block where the layout of
// the file shows where it starts, and checks every value of both files on
// its own as well, so that the problems a run would only meet one at a time
// show at once.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "init.h"
#include "input_review_internal.h"
#include "loops_internal.h"
#include "output_files_internal.h"
#include "parameter_text_internal.h"
#include "pindor_context.h"
#include "run_internal.h"
#include "run_steps_internal.h"

namespace pindor {

std::size_t input_report::errors() const {
  return static_cast<std::size_t>(std::count_if(problems.begin(), problems.end(),
                                                [](const input_problem& p) { return p.error; }));
}

std::size_t input_report::warnings() const {
  return problems.size() - errors();
}

namespace {

// Problems of one kind listed for one file before the rest are counted.
constexpr std::size_t kListed = 10;

// The met columns whose physical limits (kMetColumns' warned) are checked, in
// the order a day's warnings are listed.
constexpr std::array<std::size_t, 3> kWarnedMetColumns = {
    met_column_index("swavgfd"), met_column_index("dayl"), met_column_index("vpd")};
static_assert([] {
  std::size_t warned = 0;
  for (const met_column& c : kMetColumns) warned += c.warned.bounded() ? 1 : 0;
  for (std::size_t k : kWarnedMetColumns)
    if (k >= kMetColumns.size() || !kMetColumns[k].warned.bounded())
      return false;
  return warned == kWarnedMetColumns.size();
}());
// The met file's latitude and site.lat may differ by rounding, not by a site.
constexpr double kLatitudeTolerance = 0.1;  // degrees

int line_at(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(),
                                         text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

class checker {
 public:
  checker(const run_inputs& inputs, input_report& report)
      : inputs_(inputs),
        init_(run_access::init(inputs)),
        epc_(run_access::epc(inputs)),
        report_(report),
        ctx_(sink_) {
    ctx_.base_dir = inputs.base_dir();
    ctx_.write_files = false;  // outputs would go to memory; none is opened on disk
    ctx_.met = inputs.met();
    ctx_.served = run_access::served(inputs);
    if (init_ != nullptr)
      ctx_.served[init_->name] = std::make_shared<const std::string>(init_->content);
    if (epc_ != nullptr)
      ctx_.served[epc_->name] = std::make_shared<const std::string>(epc_->content);
  }

  void check() {
    r_ = std::make_unique<run_records>();
    if (!settings_read() || !open_init())
      return finish();
    text_checks();
    read_blocks();
    const bool met_read = read_met();
    complete_control(*r_);
    const bool restart_read = read_restart();
    if (all_blocks_read() && met_read && restart_read)
      run_stage(pindor_loops::setup_only(sink_, r_->in) == 0, "Error in call to pindor()\n",
                "the setup of the daily loop", {});
    else
      report_.stops.push_back(
          "the setup of the daily loop is not checked: the run stops before it");
    series_checks();
    output_checks();
    finish();
  }

 private:
  // The parameters a stage reads: a failure of the stage is explained by
  // the first value problem among them.
  using candidates = std::vector<std::string>;

  input_problem& add(bool error, const std::string& kind, const std::string& file, int line,
                     const std::string& parameter, const std::string& message) {
    report_.problems.push_back({error, kind, file, line, parameter, message, "", ""});
    return report_.problems.back();
  }

  // The messages the stage printed since the last one, on both channels.
  std::pair<std::string, std::string> take_messages() {
    std::pair<std::string, std::string> m{sink_.messages, sink_.warnings};
    sink_.messages.clear();
    sink_.warnings.clear();
    return m;
  }

  // After a stage: on success its messages are dropped (the fine-root
  // litter sum line, ...); a failure with the driver's line is a problem of
  // its own or explains the first value problem among the stage's
  // parameters.
  //   what  what refuses, for the problem's message when nothing says more
  void run_stage(bool ok, const char* failure, const std::string& what, const candidates& names,
                 const std::string& file = "", int line = 0) {
    auto [messages, explanation] = take_messages();
    if (ok)
      return;
    messages += failure;
    for (input_problem& p : report_.problems) {
      if (!p.error || !p.run_messages.empty())
        continue;
      // A misplaced line is where the reader that meets it stops.
      const bool layout = p.kind == "layout" && p.file == file && p.line == line;
      const bool value =
          !p.parameter.empty() &&
          (names.empty() || std::find(names.begin(), names.end(), p.parameter) != names.end());
      if (layout || value) {
        p.run_messages = messages;
        p.explanation = explanation;
        return;
      }
    }
    // A file that cannot be opened: the line that names it.
    for (const std::string& n : names) {
      const auto word = review_.words.find(n);
      if (word != review_.words.end() && find_parameter(n)->type == parameter_type::file_name &&
          messages.find("Can't open " + word->second + " for") != std::string::npos) {
        line = review_.lines.at(n);
        break;
      }
    }
    // The run's explanation beside its messages says the most (a file that
    // cannot be opened, and where it was looked for).
    const std::string shown_file = file.empty() ? inputs_.init_name() : file;
    const std::string first =
        explanation.empty() ? what + " refuses this" : first_line(explanation);
    // Its file is named once, before the message.
    const std::string message = first.starts_with(shown_file + ": ") && line == 0
                                    ? first.substr(shown_file.size() + 2)
                                    : first;
    input_problem& p = add(true, "refused", shown_file, line, "", message);
    p.run_messages = messages;
    p.explanation = explanation.empty()
                        ? ""
                        : explanation.substr(std::min(explanation.size(), first.size() + 1));
  }

  // A value given for a line the run does not read is refused first.
  bool settings_read() {
    if (init_ == nullptr)
      return true;
    for (const parameter_setting& s : inputs_.settings()) {
      if (const std::string why = why_line_unread(inputs_, *find_parameter(s.name)); !why.empty()) {
        input_problem& p = add(true, "refused", "", 0, s.name, why);
        p.explanation = "Error: " + why + "\n";
        report_.stops.push_back("nothing is read: the run refuses the settings first");
        return false;
      }
    }
    return true;
  }

  bool open_init() {
    presim_state_init(r_->in.ws, r_->in.cs, r_->in.ns, r_->in.cinit);
    if (open_init_file(ctx_, inputs_, *r_)) {
      run_stage(false, "Error opening init file, pointpindor\n", "the run", {},
                inputs_.init_name());
      report_.stops.push_back("the initialization file cannot be read");
      return false;
    }
    if (std::fgets(r_->point.header, sizeof r_->point.header, r_->init.ptr) == nullptr) {
      run_stage(false, "Error reading header string: pointpindor\n",
                "the reader of the header line", {}, inputs_.init_name(), 1);
      report_.stops.push_back("the initialization file is empty");
      return false;
    }
    return true;
  }

  // Every value of both files on its own: the layout of the blocks, values
  // that are not numbers of their type, values outside the limits the
  // readers enforce, and the values the readers check against each other.
  void text_checks() {
    review_ = review_texts(inputs_);
    for (const text_problem& t : review_.problems)
      add(true, t.kind, t.file, t.line, t.parameter, t.message);
    for (const auto& [name, line] : review_.stops)
      report_.stops.push_back("the values of " + name + " after line " + std::to_string(line) +
                              " are not checked: the lines of its blocks cannot be followed "
                              "further");
  }

  // Where reader i starts: the byte of its keyword, when the layout shows it.
  bool block_start(int i, std::size_t& begin) const {
    for (const walk_marks::keyword& k : review_.init_marks.keywords) {
      if (std::string_view(k.block->keyword) == kInitBlocks[i].keyword) {
        begin = k.begin;
        return true;
      }
    }
    return false;
  }

  // Each reader from its block's keyword, so that a refused block does not
  // hide the blocks after it.
  void read_blocks() {
    for (int i = 0; i < kInitBlockCount; ++i) {
      std::size_t begin = 0;
      const bool located = block_start(i, begin);
      if (located) {
        std::fseek(r_->init.ptr, static_cast<long>(begin), SEEK_SET);
      } else if (i > 0 && !block_ok_[i - 1]) {
        report_.stops.push_back(std::string("the blocks from ") + kInitBlocks[i].keyword +
                                " on are not read: where they start cannot be found");
        return;
      }
      const bool ok = read_init_block(ctx_, *r_, i) == 0;
      block_ok_[i] = ok;
      const long at = std::ftell(r_->init.ptr);
      run_stage(ok, kInitBlocks[i].failure,
                std::string("the reader of the ") + kInitBlocks[i].keyword + " block",
                init_block_parameters(i), inputs_.init_name(),
                line_at(init_->content, at < 0 ? 0 : static_cast<std::size_t>(at)));
      if (!located) {
        if (!ok)
          report_.stops.push_back(std::string("the blocks after ") + kInitBlocks[i].keyword +
                                  " are not read: where they start cannot be found");
        return;
      }
    }
  }

  bool all_blocks_read() const {
    return std::all_of(block_ok_.begin(), block_ok_.end(), [](bool ok) { return ok; });
  }

  // The met file, read by the run's reader when the blocks it needs were
  // read, and day line by day line by the check.
  bool read_met() {
    const bool can_read = block_ok_[0] && block_ok_[2] && block_ok_[3];
    if (!can_read) {
      report_.stops.push_back(
          "the met file is not read: MET_INPUT, TIME_DEFINE and CLIM_CHANGE must be read first");
      return false;
    }
    met_stop stop;
    const bool ok = load_met(ctx_, *r_, nullptr, met_years_, stop) == 0;
    const int metyears = r_->in.ctrl.metyears;
    run_stage(ok, "Error in call to metarr_init() from pointpindor... Exiting\n",
              "the reader of the met file",
              {"met.file", "met.header_lines", "time.metyears", "climate.s_tmax", "climate.s_tmin",
               "climate.s_prcp", "climate.s_vpd", "climate.s_swavgfd"},
              r_->point.metf.name);
    if (ctx_.met == nullptr)
      scan_met(stop, metyears);
    close_file(r_->point.metf);
    return ok;
  }

  // The met file line by line: the days the run reads, each a line of nine
  // numbers. The problems of the values the run takes as they are, and the
  // place where the run's reader fails.
  //   stop  in: where the run's reader refused the days, if it did
  void scan_met(const met_stop& stop, int metyears) {
    const std::string& name = r_->point.metf.name;
    std::string text;
    if (!opened_text(ctx_, name, text))
      return;
    if (const met_refusal refusal = met_stop_refusal(stop, text, r_->point.header_lines, metyears);
        refusal.line != 0)
      met_failure_at(refusal.line, refusal.message);
    met_scan scan(text, r_->point.header_lines);
    const std::size_t wanted =
        metyears > 0 ? static_cast<std::size_t>(metyears) * 365 : std::size_t{0};
    std::map<std::string, std::size_t> counts;
    auto warn = [&](const char* kind, int line, const std::string& message) {
      if (++counts[kind] <= kListed)
        add(false, kind, name, line, "", message);
    };
    int year_of_met_year = 0;
    for (std::size_t d = 0; d < wanted; ++d) {
      met_day_values day;
      if (!scan.next(day))
        break;
      const int line = scan.line();
      if (day.tmax < day.tmin)
        warn("met_value", line,
             "tmax " + format_real(day.tmax) + " is below tmin " + format_real(day.tmin));
      for (std::size_t k : kWarnedMetColumns) {
        const met_column& c = kMetColumns[k];
        if (!c.warned.holds(day.*c.real))
          warn("met_value", line, met_value_text(c, day.*c.real, c.warning));
      }
      // A met year holds one year (the reader refuses a day of another);
      // the years of the met years follow each other.
      const std::size_t k = d / 365;
      if (d % 365 == 0) {
        if (k > 0 && static_cast<long long>(day.year) != year_of_met_year + 1LL)
          warn("met_years", line,
               "met year " + std::to_string(k + 1) + " starts with the year " +
                   std::to_string(day.year) + " after " + std::to_string(year_of_met_year) +
                   ": the met years are not consecutive");
        year_of_met_year = day.year;
        met_year_lines_.push_back(line);
      }
    }
    for (const auto& [kind, n] : counts)
      if (n > kListed)
        add(false, kind, name, 0, "",
            std::to_string(n - kListed) + " more days of the same kind (" + std::to_string(n) +
                " in all)");
    // Whole years of days after the ones the run reads.
    if (met_year_lines_.size() == static_cast<std::size_t>(std::max(metyears, 0)) && metyears > 0) {
      std::size_t more = 0;
      for (met_day_values day; scan.next(day);) ++more;
      if (more >= 365)
        add(false, "met_years", inputs_.init_name(), line_of("time.metyears"), "time.metyears",
            "time.metyears is " + std::to_string(metyears) + ", but " + name + " holds " +
                std::to_string(metyears + static_cast<int>(more / 365)) +
                " years of days: the run reads the first " + std::to_string(metyears) +
                " and leaves the rest unused");
    }
    latitude_check(text);
  }

  // The latitude the met file's header gives ("lat 41.8141", as pindor-met
  // writes it) against site.lat.
  void latitude_check(const std::string& text) {
    const met_file_look look = met_file_look_of(text);
    if (look.header_lines <= 0 || !block_ok_[5])
      return;
    std::size_t at = std::string::npos;
    int header_line = 0;
    std::size_t start = 0;
    for (int k = 1; k < look.first_day_line && start < text.size(); ++k) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string line = text.substr(start, end - start);
      for (const char* key : {"(lat ", " lat ", "latitude "}) {
        if (const std::size_t p = line.find(key);
            p != std::string::npos && at == std::string::npos) {
          at = start + p + std::strlen(key);
          header_line = k;
        }
      }
      start = end + 1;
    }
    if (at == std::string::npos)
      return;
    char* end = nullptr;
    const double lat = std::strtod(text.c_str() + at, &end);
    if (end == text.c_str() + at || !std::isfinite(lat))
      return;
    const double site_lat = r_->in.sitec.lat;
    if (std::fabs(site_lat - lat) > kLatitudeTolerance)
      add(false, "met_latitude", inputs_.init_name(), line_of("site.lat"), "site.lat",
          "site.lat is " + format_real(site_lat) + ", but the header of " + r_->point.metf.name +
              " (line " + std::to_string(header_line) + ") gives the latitude " + format_real(lat) +
              ": they differ by more than " + format_real(kLatitudeTolerance) +
              " degrees (the latitude sets the daylength and the hemisphere of the phenology)");
  }

  int line_of(const std::string& parameter) const {
    const auto line = review_.lines.find(parameter);
    return line != review_.lines.end() ? line->second : 0;
  }

  // The met file's refusal at a line: the problem that holds the run's
  // messages takes the line and what was expected there.
  void met_failure_at(int line, const std::string& message) {
    const std::string& name = r_->point.metf.name;
    for (input_problem& p : report_.problems) {
      if (p.kind == "refused" && p.file == name && p.line == 0 && !p.run_messages.empty()) {
        p.kind = "met_day";
        p.line = line;
        p.message = message;
        return;
      }
    }
    add(true, "met_day", name, line, "", message);
  }

  bool read_restart() {
    const control& ctrl = r_->in.ctrl;
    if (!block_ok_[1] || !ctrl.read_restart)
      return block_ok_[1];
    if (!block_ok_[2]) {
      report_.stops.push_back("the restart record is not read: TIME_DEFINE must be read first");
      return false;
    }
    const bool ok = read_restart_record(sink_, *r_) == 0;
    run_stage(ok, "", "the reader of the restart record", {"restart.input_file"},
              r_->restart.in_restart.name);
    return ok;
  }

  // The simulated years that the met file's or the annual files' years
  // would have them driven by, and the length of the CO2 series.
  void series_checks() {
    const control& ctrl = r_->in.ctrl;
    if (!block_ok_[2])
      return;
    if (ctrl.spinup) {
      spinup_co2_length();
      return;  // a spinup runs no calendar years
    }
    const std::string& met = r_->point.metf.name;
    const int first = first_met_index(*r_);
    const std::vector<met_year_mismatch> found =
        met_year_mismatches(met_years_, ctrl.simstartyear, ctrl.simyears, first);
    for (std::size_t i = 0; i < found.size() && i < kListed; ++i) {
      const met_year_mismatch& m = found[i];
      const std::size_t k = static_cast<std::size_t>(m.met_index);
      const std::size_t h = static_cast<std::size_t>(m.held_index);
      add(false, "met_year", met, k < met_year_lines_.size() ? met_year_lines_[k] : 0, "",
          "simulated year " + std::to_string(m.year) + " is driven by the met year " +
              std::to_string(m.met_year) + " from this line, while the file holds " +
              std::to_string(m.year) +
              (h < met_year_lines_.size() ? " from line " + std::to_string(met_year_lines_[h])
                                          : "") +
              " (time.simstartyear " + std::to_string(ctrl.simstartyear) +
              (first != 0 ? ", the restart record's met year " + std::to_string(first) + " kept"
                          : "") +
              ")");
    }
    if (found.size() > kListed)
      add(false, "met_year", met, 0, "",
          std::to_string(found.size() - kListed) + " more simulated years of the same kind");

    const struct {
      bool used;
      const char* file_parameter;
      const std::vector<double>& years;
      const char* kind;
      const char* what;
    } series[] = {
        {block_ok_[4] && r_->in.co2.varco2 != 0, "co2.file", r_->in.co2.co2year_array, "co2_year",
         "CO2"},
        {block_ok_[6] && r_->in.ndepctrl.doramp == 1, "ndep.file", r_->in.ndepctrl.ndepyear_array,
         "ndep_year", "N deposition"},
    };
    for (const auto& s : series) {
      if (!s.used)
        continue;
      std::string name;
      inputs_.get(s.file_parameter, name);
      const std::vector<int> pair_lines = annual_pair_lines(name);
      const std::vector<annual_year_mismatch> wrong =
          annual_year_mismatches(s.years, ctrl.simstartyear);
      for (std::size_t i = 0; i < wrong.size() && i < kListed; ++i) {
        const annual_year_mismatch& m = wrong[i];
        add(false, s.kind, name, m.index < pair_lines.size() ? pair_lines[m.index] : 0, "",
            std::string("the ") + s.what + " of the year " + format_real(m.year) +
                " is used for simulated year " + std::to_string(m.simulated) +
                " (the pairs are taken in order from time.simstartyear " +
                std::to_string(ctrl.simstartyear) + ")");
      }
      if (wrong.size() > kListed)
        add(false, s.kind, name, 0, "",
            std::to_string(wrong.size() - kListed) + " more pairs of the same kind");
      if (std::strcmp(s.kind, "co2_year") == 0 && ctrl.simyears >= 0 &&
          pair_lines.size() > static_cast<std::size_t>(ctrl.simyears))
        add(false, "co2_length", name,
            pair_lines.size() > static_cast<std::size_t>(ctrl.simyears)
                ? pair_lines[static_cast<std::size_t>(ctrl.simyears)]
                : 0,
            "",
            "the file holds " + std::to_string(pair_lines.size()) + " pairs; the run uses the " +
                "first " + std::to_string(ctrl.simyears) + " (time.simyears), the rest from " +
                "this line on is not used");
    }
  }

  // A spinup with annual CO2 uses one value per year of its blocks, the
  // first of the file's pairs.
  void spinup_co2_length() {
    const control& ctrl = r_->in.ctrl;
    if (!block_ok_[4] || r_->in.co2.varco2 == 0 || ctrl.metyears < 1)
      return;
    std::string name;
    inputs_.get("co2.file", name);
    const std::vector<int> pair_lines = annual_pair_lines(name);
    const std::size_t used =
        static_cast<std::size_t>(pindor_loops::spinup_block_years(ctrl.metyears));
    if (pair_lines.size() > used)
      add(false, "co2_length", name, pair_lines[used], "",
          "the file holds " + std::to_string(pair_lines.size()) +
              " pairs; the spinup uses the "
              "first " +
              std::to_string(used) + " (one a year of its " + std::to_string(used) +
              "-year blocks), the rest from this line on is not used");
  }

  // The line of each pair of an annual file: the line of its year number.
  std::vector<int> annual_pair_lines(const std::string& name) {
    std::vector<int> lines;
    std::string text;
    if (const auto served = ctx_.served.find(name); served != ctx_.served.end())
      text = *served->second;
    else if (!read_text_file(ctx_.resolve(name), text))
      return lines;
    std::istringstream in(text);
    int line = 0;
    bool year = true;
    for (std::string l; std::getline(in, l);) {
      ++line;
      std::istringstream words(l);
      for (std::string w; words >> w; year = !year)
        if (year)
          lines.push_back(line);
    }
    if (!year)
      lines.pop_back();  // a year without its value
    return lines;
  }

  // The output files must be creatable where the run would create them, and
  // none may be an input or another output (checked where the run checks
  // it, once every block before the output files was read).
  void output_checks() {
    if (!block_ok_[kOutputBlock])
      return;
    if (std::all_of(block_ok_.begin(), block_ok_.begin() + kOutputBlock,
                    [](bool ok) { return ok; }))
      if (const std::string clash = output_clash(ctx_, *r_, inputs_); !clash.empty()) {
        const char* parameter =
            clash.starts_with("the output restart file") ? "restart.output_file" : "output.prefix";
        const auto line = review_.lines.find(parameter);
        add(true, "output", inputs_.init_name(), line != review_.lines.end() ? line->second : 0,
            parameter, clash);
      }
    const struct {
      const file& f;
      bool wanted;
      const char* parameter;
    } outputs[] = {
        {r_->output.dayout, r_->output.dodaily != 0, "output.prefix"},
        {r_->output.monavgout, r_->output.domonavg != 0, "output.prefix"},
        {r_->output.annavgout, r_->output.doannavg != 0, "output.prefix"},
        {r_->output.annout, r_->output.doannual != 0, "output.prefix"},
        {r_->output.anntext, true, "output.prefix"},
        {r_->restart.out_restart, block_ok_[1] && r_->restart.write_restart != 0,
         "restart.output_file"},
    };
    std::set<std::string> seen;
    for (const auto& o : outputs) {
      if (!o.wanted || o.f.name.empty())
        continue;
      const std::filesystem::path path = ctx_.resolve(o.f.name);
      std::filesystem::path dir = path.parent_path();
      if (dir.empty())
        dir = ".";
      if (!seen.insert(dir.string()).second)
        continue;
      std::error_code ec;
      const std::string shown = std::filesystem::absolute(dir, ec).lexically_normal().string();
      const auto line = review_.lines.find(o.parameter);
      const int at = line != review_.lines.end() ? line->second : 0;
      if (!std::filesystem::is_directory(dir, ec))
        add(true, "output", inputs_.init_name(), at, o.parameter,
            o.f.name + " cannot be created: the directory " + shown + " does not exist");
      else if (access(dir.c_str(), W_OK) != 0)
        add(true, "output", inputs_.init_name(), at, o.parameter,
            o.f.name + " cannot be created: the directory " + shown + " is not writable");
    }
  }

  // The values outside their plausible ranges (not those refused anyway),
  // and the problems in the order of the files and their lines.
  void finish() {
    std::set<std::string> refused;
    for (const input_problem& p : report_.problems)
      if (p.error && !p.parameter.empty())
        refused.insert(p.parameter);
    for (const range_finding& f : values_outside_plausible(inputs_)) {
      if (refused.count(f.p->name) != 0)
        continue;
      std::string note = f.p->range_note;
      if (*f.p->sources != '\0')
        note += (note.empty() ? "" : "; ") + std::string(f.p->sources);
      add(false, "parameter_range", f.file, f.line, f.p->name,
          std::string(f.p->name) + " is " + format_real(f.value) +
              ", outside its plausible range " + plausible_text(f.range) +
              (f.type.empty() ? "" : " for " + with_article(f.type)) +
              (note.empty() ? "" : " (" + note + ")"));
    }
    // Where a reader stopped in a file, the errors after it come from the
    // file's text alone.
    for (const input_problem& stopped : report_.problems) {
      if (!stopped.error || stopped.run_messages.empty() || stopped.line == 0)
        continue;
      const bool later = std::any_of(report_.problems.begin(), report_.problems.end(),
                                     [&](const input_problem& p) {
                                       return p.error && p.run_messages.empty() &&
                                              p.file == stopped.file && p.line > stopped.line;
                                     });
      if (later)
        report_.stops.push_back("the run's reader of " + stopped.file + " stops at line " +
                                std::to_string(stopped.line) +
                                "; the errors after it are found on the file's text alone");
    }
    report_.files.clear();
    for (const opened_input& in : ctx_.inputs)
      if (std::find(report_.files.begin(), report_.files.end(), in.name) == report_.files.end())
        report_.files.push_back(in.name);
    std::vector<std::string> order = {inputs_.init_name()};
    if (epc_ != nullptr)
      order.push_back(epc_->name);
    order.insert(order.end(), report_.files.begin(), report_.files.end());
    auto rank = [&](const input_problem& p) {
      const auto at = std::find(order.begin(), order.end(), p.file);
      return p.file.empty() ? order.size() + 1 : static_cast<std::size_t>(at - order.begin());
    };
    std::stable_sort(report_.problems.begin(), report_.problems.end(),
                     [&](const input_problem& a, const input_problem& b) {
                       const std::size_t ra = rank(a), rb = rank(b);
                       if (ra != rb)
                         return ra < rb;
                       // Within a file, by line; lines 0 (the file as a whole) last.
                       const long la = a.line == 0 ? 1L << 40 : a.line;
                       const long lb = b.line == 0 ? 1L << 40 : b.line;
                       return la < lb;
                     });
    if (r_ != nullptr) {
      for (file* f : {&r_->init, &r_->point.metf, &r_->restart.in_restart, &r_->restart.out_restart,
                      &r_->output.dayout, &r_->output.monavgout, &r_->output.annavgout,
                      &r_->output.annout, &r_->output.anntext})
        close_file(*f);
    }
  }

  const run_inputs& inputs_;
  const input_text* init_;
  const input_text* epc_;
  input_report& report_;
  capture_sink sink_;
  run_context ctx_;
  std::unique_ptr<run_records> r_;
  text_review review_;  // the texts of both files, walked once
  std::array<bool, kInitBlockCount> block_ok_{};
  std::vector<int> met_years_;
  std::vector<int> met_year_lines_;  // the line of each met year's first day
};

}  // namespace

input_report check_inputs(const run_inputs& inputs) {
  input_report report;
  try {
    checker(inputs, report).check();
  } catch (const std::exception& e) {
    report.problems.push_back(
        {true, "refused", "", 0, "", std::string("the check failed: ") + e.what(), "", ""});
  }
  return report;
}

}  // namespace pindor

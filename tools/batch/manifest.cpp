// The manifest read strictly and every row planned before any run starts, so
// that a batch of thousands never stops halfway on a typing error.
#include "manifest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "csv.h"
#include "pindor_files.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;

// "" when the file can be read as a regular file, otherwise why not. It is
// looked at before it is opened: opening a FIFO would wait for a writer.
std::string check_readable(const fs::path& path) {
  if (std::string why = pindor::input_file_problem(path); !why.empty())
    return why;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return std::strerror(errno);
  std::fclose(f);
  return "";
}

// The column of a refusal of the run API: its sentences start with the
// parameter's name.
std::string column_of(const std::string& error, const std::vector<pindor::parameter_setting>& s) {
  for (const pindor::parameter_setting& p : s) {
    if (error.compare(0, p.name.size(), p.name) == 0 && error.size() > p.name.size() &&
        (error[p.name.size()] == ' ' || error[p.name.size()] == ':'))
      return p.name;
  }
  return "init";
}

void split_chain(const std::string& cell, std::vector<std::string>& names);

class planner {
 public:
  planner(const fs::path& manifest, const fs::path& out_dir, const std::vector<fs::path>& chain)
      : shown_(manifest.string()),
        base_(fs::absolute(manifest).parent_path()),
        out_(out_dir),
        chain_(chain) {}

  std::vector<std::string> plan(std::vector<planned_run>& runs) {
    std::string text;
    if (const std::string why = pindor::read_text_input(shown_, text); !why.empty())
      return {"cannot read the manifest " + shown_ + ": " + why};
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
      text.erase(0, 3);  // the byte-order mark some spreadsheets write
    const std::vector<std::string_view> lines = text_lines(text);
    if (lines.empty() || lines.front().empty())
      return {"the manifest " + shown_ +
              " has no header line: its first line names the columns (id, init and "
              "parameter names)"};
    if (!read_header(lines.front()))
      return refusals_;
    std::map<std::string, int> lines_of_ids;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty())
        continue;
      planned_run run;
      run.line = static_cast<int>(i) + 1;
      if (plan_row(lines[i], run)) {
        if (const auto [at, fresh] = lines_of_ids.emplace(run.id, run.line); !fresh)
          refuse(run.line, "id",
                 "the id " + run.id + " is also the id of line " + std::to_string(at->second));
        runs.push_back(std::move(run));
      }
    }
    if (refusals_.empty() && runs.empty())
      refusals_.push_back("the manifest " + shown_ + " lists no runs, only its header line");
    return refusals_;
  }

 private:
  void refuse(int line, const std::string& column, const std::string& why) {
    refusals_.push_back(shown_ + " line " + std::to_string(line) +
                        (column.empty() ? "" : ", column " + column) + ": " + why);
  }

  bool read_header(std::string_view line) {
    if (const std::string why = split_csv_line(line, columns_); !why.empty()) {
      refuse(1, "", why);
      return false;
    }
    std::map<std::string, std::size_t> seen;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::string& name = columns_[c];
      if (name.empty()) {
        refuse(1, std::to_string(c + 1), "the column has no name");
        continue;
      }
      if (const auto [at, fresh] = seen.emplace(name, c); !fresh) {
        refuse(1, name,
               "the column appears twice (columns " + std::to_string(at->second + 1) + " and " +
                   std::to_string(c + 1) + ")");
        continue;
      }
      if (name == "id" || name == "init" || name == "chain" || name == "spinup_method")
        continue;
      // The run API's refusal of an unknown name gives the closest names.
      if (const std::string why = pindor::run_inputs().set(name, "");
          why.rfind("unknown parameter", 0) == 0)
        refuse(1, name, why);
    }
    const bool chained = !chain_.empty() || seen.contains("chain");
    if (!chain_.empty() && (seen.contains("init") || seen.contains("chain")))
      refuse(1, seen.contains("init") ? "init" : "chain",
             "--chain names the initialization files of every row: the manifest has no column "
             "init or chain then");
    else if (seen.contains("init") && seen.contains("chain"))
      refuse(1, "chain",
             "a row runs its init or its chain: the manifest has one of the two columns");
    for (const char* required : {"id", "init"}) {
      if (!seen.contains(required) && (std::string(required) == "id" || !chained))
        refuse(1, "",
               std::string("no column ") + required +
                   (std::string(required) == "id"
                        ? " (the name of each run, which names its output directory)"
                        : " (the initialization file of each run, relative to the manifest)"));
    }
    return refusals_.empty();
  }

  bool plan_row(std::string_view line, planned_run& run) {
    std::vector<std::string> values;
    if (const std::string why = split_csv_line(line, values); !why.empty()) {
      refuse(run.line, "", why);
      return false;
    }
    if (values.size() != columns_.size()) {
      refuse(run.line, "",
             std::to_string(values.size()) + " values where the header names " +
                 std::to_string(columns_.size()) + " columns");
      return false;
    }
    std::string init, chain, method;
    bool chain_column = false;
    std::vector<pindor::parameter_setting> settings;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c] == "id")
        run.id = values[c];
      else if (columns_[c] == "init")
        init = values[c];
      else if (columns_[c] == "chain")
        chain = values[c], chain_column = true;
      else if (columns_[c] == "spinup_method")
        method = values[c];
      else if (!values[c].empty())
        settings.push_back({columns_[c], values[c]});
    }
    if (const std::string why = id_refusal(run.id); !why.empty()) {
      refuse(run.line, "id", why);
      return false;
    }
    method_ = method;
    if (!chain_.empty() || chain_column)
      return plan_chain(chain, settings, run);
    if (init.empty()) {
      refuse(run.line, "init", "no initialization file given");
      return false;
    }
    const fs::path init_path = (base_ / init).lexically_normal();
    return plan_init(init_path, init, "init", settings, run);
  }

  // The runs of a chain: each with the row's settings, its outputs in the
  // row's directory, and every run after the first reading the restart
  // record the one before it writes.
  bool plan_chain(const std::string& cell, const std::vector<pindor::parameter_setting>& settings,
                  planned_run& run) {
    const char* column = chain_.empty() ? "chain" : "init";
    std::vector<std::pair<fs::path, std::string>> inits;  // path, as given
    for (const fs::path& p : chain_) inits.emplace_back(p, p.string());
    if (chain_.empty()) {
      std::vector<std::string> names;
      split_chain(cell, names);
      for (const std::string& name : names)
        inits.emplace_back((base_ / name).lexically_normal(), name);
    }
    if (inits.empty()) {
      refuse(run.line, column, "no initialization files given for the chain");
      return false;
    }
    std::vector<planned_run> stages(inits.size());
    std::vector<pindor::named_file> written;  // by the runs before
    for (std::size_t k = 0; k < inits.size(); ++k) {
      planned_run& stage = stages[k];
      stage.line = run.line;
      stage.id = run.id;
      const std::string restart =
          k > 0 ? (stages[k - 1].run_dir / stages[k - 1].restart_base).string() : "";
      bool reads_restart = false;
      if (!plan_init(inits[k].first, inits[k].second, column, settings, stage, &written,
                     &reads_restart, k > 0 ? &restart : nullptr))
        return false;
      const std::string shown = inits[k].second;
      if (k > 0 && !reads_restart) {
        refuse(run.line, column,
               shown +
                   " reads no restart record (restart.read_restart is 0): each run of a chain "
                   "after the first starts from the restart record of the one before");
        return false;
      }
      if (k + 1 < inits.size() && stage.restart_base.empty()) {
        refuse(run.line, column,
               shown +
                   " writes no restart record (restart.write_restart is 0): the next run of "
                   "the chain starts from it");
        return false;
      }
      for (std::size_t j = 0; j < k; ++j) {
        if (stages[j].prefix_base == stage.prefix_base) {
          refuse(run.line, column,
                 inits[j].second + " and " + shown + " share the output prefix " +
                     stage.prefix_base + ": the runs of a chain write into one directory");
          return false;
        }
      }
    }
    run = std::move(stages.front());
    run.next.assign(std::make_move_iterator(stages.begin() + 1),
                    std::make_move_iterator(stages.end()));
    return true;
  }

  bool plan_init(const fs::path& init_path, const std::string& init, const char* column,
                 const std::vector<pindor::parameter_setting>& settings, planned_run& run,
                 std::vector<pindor::named_file>* written = nullptr, bool* reads_restart = nullptr,
                 const std::string* restart_input = nullptr) {
    if (const std::string why = check_readable(init_path); !why.empty()) {
      refuse(run.line, column, "cannot read the initialization file " + init + ": " + why);
      return false;
    }
    run.init_dir = init_path.parent_path();
    run.init_name = init_path.filename().string();
    run.run_dir = out_ / run.id;

    pindor::run_inputs inputs;
    if (const std::string why = pindor::read_inputs(run.init_name, settings, run.init_dir, inputs);
        !why.empty()) {
      const std::string at = column_of(why, settings);
      refuse(run.line, at == "init" ? column : at, written ? init + ": " + why : why);
      return false;
    }
    if (reads_restart) {
      double flag = 0.0;
      *reads_restart = inputs.get("restart.read_restart", flag).empty() && flag != 0.0;
      if (!*reads_restart && restart_input)
        return true;  // the chain refuses it
    }
    if (restart_input) {
      if (const std::string why = inputs.set("restart.input_file", *restart_input); !why.empty()) {
        refuse(run.line, column, init + ": " + why);
        return false;
      }
    }
    if (!method_.empty() && !pindor::spinup_method_of(method_, run.spinup)) {
      refuse(run.line, "spinup_method", "takes specified or semi-analytic, not " + method_);
      return false;
    }
    double spinup = 1.0;
    if (run.spinup != spinup_method::specified && inputs.get("time.spinup", spinup).empty() &&
        spinup == 0.0) {
      if (written) {
        run.spinup = spinup_method::specified;  // the method is that of the chain's spinups
      } else {
        refuse(run.line, "spinup_method",
               "the semi-analytic spinup method applies to a spinup run only, and " + init +
                   " is a normal run (time.spinup is 0)");
        return false;
      }
    }
    if (!redirect(inputs, settings, run))
      return false;
    if (written) {
      // No run of a chain writes over what a run before it wrote.
      const std::vector<pindor::named_file> mine = files_written(run, inputs);
      if (const std::string clash = pindor::file_clash(*written, mine); !clash.empty()) {
        refuse(run.line, column, init + ": " + clash);
        return false;
      }
      written->insert(written->end(), mine.begin(), mine.end());
    }
    return true;
  }

  // Sets the output prefix (and the output restart file) to files of the
  // run's own directory, keeping their base names.
  bool redirect(pindor::run_inputs& inputs, const std::vector<pindor::parameter_setting>& settings,
                planned_run& run) {
    auto column = [&](const char* name) {
      for (const pindor::parameter_setting& s : settings)
        if (s.name == name)
          return s.name;
      return std::string("init");
    };
    std::string prefix;
    if (const std::string why = inputs.get("output.prefix", prefix); !why.empty()) {
      refuse(run.line, "init", why);
      return false;
    }
    run.prefix_base = fs::path(prefix).filename().string();
    if (run.prefix_base.empty() || run.prefix_base == "." || run.prefix_base == "..") {
      refuse(run.line, column("output.prefix"),
             "the output prefix " + prefix + " has no file name part to name the outputs by");
      return false;
    }
    if (const std::string why =
            inputs.set("output.prefix", (run.run_dir / run.prefix_base).string());
        !why.empty()) {
      refuse(run.line, column("output.prefix"), why);
      return false;
    }
    double writes = 0.0;
    std::string restart;
    if (inputs.get("restart.write_restart", writes).empty() && writes != 0.0 &&
        inputs.get("restart.output_file", restart).empty()) {
      run.restart_base = fs::path(restart).filename().string();
      const std::string why =
          run.restart_base.empty() || run.restart_base == "." || run.restart_base == ".."
              ? "the output restart file " + restart + " has no file name part"
              : inputs.set("restart.output_file", (run.run_dir / run.restart_base).string());
      if (!why.empty()) {
        refuse(run.line, column("restart.output_file"), why);
        return false;
      }
    }
    run.settings = inputs.settings();
    for (pindor::named_file& f : pindor::files_read(inputs))
      if (!f.name.empty())
        run.reads.push_back({f.role, (run.init_dir / f.name).lexically_normal().string()});
    if (const std::string clash = pindor::file_clash(run.reads, files_written(run, inputs));
        !clash.empty()) {
      refuse(run.line, "", clash);
      return false;
    }
    return true;
  }

  std::string shown_;  // the manifest's name as given
  fs::path base_;      // its directory, absolute
  fs::path out_;
  std::vector<fs::path> chain_;  // --chain, absolute
  std::string method_;           // the spinup_method of the row being planned
  std::vector<std::string> columns_;
  std::vector<std::string> refusals_;
};

// The names of a chain cell, separated by commas, each trimmed of blanks.
void split_chain(const std::string& cell, std::vector<std::string>& names) {
  std::size_t start = 0;
  while (start <= cell.size()) {
    std::size_t end = cell.find(',', start);
    if (end == std::string::npos)
      end = cell.size();
    std::string name = cell.substr(start, end - start);
    const std::size_t b = name.find_first_not_of(" \t");
    name = b == std::string::npos ? "" : name.substr(b, name.find_last_not_of(" \t") - b + 1);
    if (!name.empty())
      names.push_back(name);
    start = end + 1;
  }
}

}  // namespace

std::string id_refusal(const std::string& id) {
  bool safe = !id.empty() && id.front() != '.';
  for (char c : id)
    safe = safe && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-');
  if (safe)
    return "";
  return shown_value(id) +
         " cannot name a directory: an id holds letters, digits, '.', '_' and '-' and does not "
         "start with '.'";
}

std::vector<pindor::named_file> files_written(const planned_run& run,
                                              const pindor::run_inputs& inputs) {
  std::vector<pindor::named_file> files = pindor::files_written(inputs);
  for (pindor::named_file& f : files)
    if (!f.name.empty())
      f.name = (run.init_dir / f.name).lexically_normal().string();
  files.push_back({"run messages", (run.run_dir / (run.prefix_base + ".stdout")).string()});
  files.push_back({"run warnings", (run.run_dir / (run.prefix_base + ".stderr")).string()});
  return files;
}

std::vector<std::string> plan_runs(const std::filesystem::path& manifest,
                                   const std::filesystem::path& out_dir,
                                   std::vector<planned_run>& runs,
                                   const std::vector<std::filesystem::path>& chain) {
  runs.clear();
  return planner(manifest, out_dir, chain).plan(runs);
}

}  // namespace pindor_batch

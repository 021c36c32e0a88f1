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

class planner {
 public:
  planner(const fs::path& manifest, const fs::path& out_dir)
      : shown_(manifest.string()), base_(fs::absolute(manifest).parent_path()), out_(out_dir) {}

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
      if (name == "id" || name == "init" || name == "spinup_method")
        continue;
      // The run API's refusal of an unknown name gives the closest names.
      if (const std::string why = pindor::run_inputs().set(name, "");
          why.rfind("unknown parameter", 0) == 0)
        refuse(1, name, why);
    }
    for (const char* required : {"id", "init"}) {
      if (!seen.contains(required))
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
    std::string init;
    std::string method;
    std::vector<pindor::parameter_setting> settings;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c] == "id")
        run.id = values[c];
      else if (columns_[c] == "init")
        init = values[c];
      else if (columns_[c] == "spinup_method")
        method = values[c];
      else if (!values[c].empty())
        settings.push_back({columns_[c], values[c]});
    }
    if (const std::string why = check_id(run.id); !why.empty()) {
      refuse(run.line, "id", why);
      return false;
    }
    if (init.empty()) {
      refuse(run.line, "init", "no initialization file given");
      return false;
    }
    const fs::path init_path = (base_ / init).lexically_normal();
    if (const std::string why = check_readable(init_path); !why.empty()) {
      refuse(run.line, "init", "cannot read the initialization file " + init + ": " + why);
      return false;
    }
    run.init_dir = init_path.parent_path();
    run.init_name = init_path.filename().string();
    run.run_dir = out_ / run.id;

    pindor::run_inputs inputs;
    if (const std::string why = pindor::read_inputs(run.init_name, settings, run.init_dir, inputs);
        !why.empty()) {
      refuse(run.line, column_of(why, settings), why);
      return false;
    }
    if (!method.empty() && !pindor::spinup_method_of(method, run.spinup)) {
      refuse(run.line, "spinup_method", "takes specified or semi-analytic, not " + method);
      return false;
    }
    double spinup = 1.0;
    if (run.spinup != spinup_method::specified && inputs.get("time.spinup", spinup).empty() &&
        spinup == 0.0) {
      refuse(run.line, "spinup_method",
             "the semi-analytic spinup method applies to a spinup run only, and " + init +
                 " is a normal run (time.spinup is 0)");
      return false;
    }
    return redirect(inputs, settings, run);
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
  std::vector<std::string> columns_;
  std::vector<std::string> refusals_;
};

}  // namespace

std::string check_id(const std::string& id) {
  bool safe = !id.empty() && id.front() != '.';
  for (char c : id)
    safe = safe && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-');
  if (safe)
    return "";
  return csv_quoted(id) +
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
                                   std::vector<planned_run>& runs) {
  runs.clear();
  return planner(manifest, out_dir).plan(runs);
}

}  // namespace pindor_batch

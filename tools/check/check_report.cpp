// pindor-check: reads everything a run reads, runs nothing, writes nothing,
// and reports every problem of the inputs at once.
#include "check_report.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "pindor.h"
#include "pindor_program.h"

namespace pindor_check {

namespace {

constexpr const char* kUsage =
    "usage: pindor-check INIT [--set NAME=VALUE ...] [--quiet] [--json]\n";

constexpr const char* kHelp =
    "pindor-check: checks the inputs of a pindor run without running it.\n"
    "\n"
    "usage: pindor-check INIT [--set NAME=VALUE ...] [--quiet] [--json]\n"
    "\n"
    "Reads the initialization file INIT and every file it names (the epc file, the\n"
    "met file, the annual CO2 and N-deposition files, the input restart file) as\n"
    "pindor INIT would, with the same values set by --set, and reports every\n"
    "problem it finds, each with its file and line. It runs no day and writes\n"
    "nothing: no output file, run record or restart file is created or emptied.\n"
    "\n"
    "  error    what the run would refuse, with the run's own messages below it\n"
    "  warning  what the run would take, but is likely wrong: a value outside the\n"
    "           plausible range of its parameter (docs/inputs.md), a met file whose\n"
    "           years are not consecutive or whose values are out of physical range\n"
    "           (tmax below tmin, negative shortwave, a daylength over 86,400 s, a\n"
    "           VPD above 10,000 Pa), a simulated year driven by the weather, CO2 or\n"
    "           N deposition of another year, a CO2 series longer than the run uses\n"
    "\n"
    "  --set NAME=VALUE  as for pindor: check as if the line NAME held VALUE\n"
    "  --quiet           print only the problems (nothing when there is none)\n"
    "  --json            print the report as JSON\n"
    "  --help            this text\n"
    "\n"
    "The exit status is 0 when there is no problem, 1 with an error, 2 with\n"
    "warnings only.\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string text_report(const std::string& init, const pindor::input_report& report, bool quiet) {
  std::string out;
  for (const pindor::input_problem& p : report.problems) {
    if (!p.file.empty())
      out += p.file + ":" + (p.line > 0 ? std::to_string(p.line) + ":" : "") + " ";
    out += std::string(p.error ? "error" : "warning") + ": " + p.message + "\n";
    for (const std::string& l : lines_of(p.run_messages)) out += "    " + l + "\n";
    for (const std::string& l : lines_of(p.explanation)) out += "    " + l + "\n";
  }
  if (quiet)
    return out;
  for (const std::string& s : report.stops) out += "note: " + s + "\n";
  std::string files;
  for (const std::string& f : report.files) files += (files.empty() ? "" : ", ") + f;
  out += "pindor-check: " + init + ": ";
  if (report.problems.empty())
    out += "no problems";
  else
    out += count(report.errors(), "error") + ", " + count(report.warnings(), "warning");
  out += (files.empty() ? "" : "; read " + files) + "\n";
  return out;
}

std::string json_report(const std::string& init, const pindor::input_report& report) {
  using nlohmann::ordered_json;
  ordered_json problems = ordered_json::array();
  for (const pindor::input_problem& p : report.problems) {
    ordered_json j;
    j["severity"] = p.error ? "error" : "warning";
    j["kind"] = p.kind;
    j["file"] = p.file.empty() ? ordered_json(nullptr) : ordered_json(p.file);
    j["line"] = p.line > 0 ? ordered_json(p.line) : ordered_json(nullptr);
    j["parameter"] = p.parameter.empty() ? ordered_json(nullptr) : ordered_json(p.parameter);
    j["message"] = p.message;
    j["run_messages"] = lines_of(p.run_messages);
    j["explanation"] = lines_of(p.explanation);
    problems.push_back(std::move(j));
  }
  ordered_json doc;
  doc["init"] = init;
  doc["status"] = report.status();
  doc["errors"] = report.errors();
  doc["warnings"] = report.warnings();
  doc["files"] = report.files;
  doc["problems"] = std::move(problems);
  doc["stops"] = report.stops;
  return doc.dump(2) + "\n";
}

int check_main(int argc, char** argv) {
  if (const int status =
          pindor_program::standard_options({"pindor-check", kHelp, pindor::model_version()}, argc,
                                           argv, {{"--set", true}, {"--quiet"}, {"--json"}});
      status >= 0)
    return status;
  std::vector<std::string> positional;
  std::vector<pindor::parameter_setting> settings;
  bool quiet = false;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--set") {
      const std::string setting = i + 1 < argc ? argv[++i] : "";
      const std::size_t eq = setting.find('=');
      if (eq == std::string::npos || eq == 0) {
        std::fprintf(stderr, "Error: --set %s: a setting is NAME=VALUE\n", setting.c_str());
        return 1;
      }
      settings.push_back({setting.substr(0, eq), setting.substr(eq + 1)});
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "Error: unknown option %s\n%s", arg.c_str(), kUsage);
      return 1;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) {
    std::fprintf(stderr, "%s", kUsage);
    return 1;
  }
  const std::string& init = positional.front();
  pindor::run_inputs inputs;
  if (const std::string error = pindor::read_inputs(init, settings, "", inputs); !error.empty()) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  const pindor::input_report report = pindor::check_inputs(inputs);
  const std::string out = json ? json_report(init, report) : text_report(init, report, quiet);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return report.status();
}

}  // namespace pindor_check

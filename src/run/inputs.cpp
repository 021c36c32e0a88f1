// The inputs of a run: the texts of its init and epc files as read, the
// values set by name, and what a host gives in place of files.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "digest_internal.h"
#include "init.h"
#include "met.h"
#include "parameter_text_internal.h"
#include "pindor_files.h"
#include "run.h"

namespace pindor {

namespace {

// A regular file's whole content; false for anything else (a missing file, a
// directory, a device or a pipe, which the readers open themselves).
bool read_whole(const std::string& path, std::string& content) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && read_text_input(path, content).empty();
}

std::string resolve(const std::filesystem::path& base, const std::string& name) {
  if (base.empty() || std::filesystem::path(name).is_absolute())
    return name;
  return (base / name).string();
}

}  // namespace

void run_inputs::load_epc() {
  epc_ = text{};
  std::string name;
  if (!get("epc.file", name).empty())
    return;
  epc_.name = name;
  epc_.present = read_whole(resolve(base_dir_, name), epc_.content);
  if (epc_.present)
    epc_.sha256 = sha256_hex(epc_.content);
}

std::string run_inputs::get(std::string_view name, std::string& value) const {
  std::string error;
  const parameter* p = lookup_parameter(name, error);
  if (p == nullptr)
    return error;
  const text& t = p->file == parameter_file::init ? init_ : epc_;
  if (!t.present)
    return std::string(p->name) + ": the " +
           (p->file == parameter_file::init ? "initialization" : "epc") + " file " + t.name +
           " cannot be read";
  if (const std::string* set = setting_of(settings_, *p)) {
    value = p->type == parameter_type::code_list ? codes_value(*p, *set) : *set;
    return "";
  }
  return read_value(t, *p, value);
}

std::string run_inputs::get(std::string_view name, double& value) const {
  std::string word;
  if (std::string error = get(name, word); !error.empty())
    return error;
  const parameter* p = find_parameter(name);
  if (p->type != parameter_type::integer && p->type != parameter_type::flag &&
      p->type != parameter_type::real)
    return std::string(p->name) + " holds a " + parameter_type_name(p->type) + ", not a number";
  if (number_of(*p, word, value))
    return "";
  const text& t = p->file == parameter_file::init ? init_ : epc_;
  return std::string(p->name) + ": the " +
         (p->file == parameter_file::init ? "initialization file " : "epc file ") + t.name +
         " holds " + shown_value(word) + ", not a number";
}

std::string run_inputs::set(std::string_view name, std::string_view value) {
  std::string error;
  const parameter* p = lookup_parameter(name, error);
  if (p == nullptr)
    return error;
  if (error = value_refusal(*p, value); !error.empty())
    return error;
  text& t = p->file == parameter_file::init ? init_ : epc_;
  // A value that no text holds would be lost: the file the reader would read
  // instead must be one that can be read here (a regular file).
  if (!t.present)
    return std::string(p->name) + ": the " +
           (p->file == parameter_file::init ? "initialization" : "epc") + " file " + t.name +
           " cannot be read, so it cannot take a value";
  // The line must be there: the reader passes over it for the value.
  value_place place;
  if (error = locate_value(t, *p, place); !error.empty())
    return error;
  settings_.push_back({p->name, std::string(value)});
  if (std::string_view(p->name) == "epc.file")
    load_epc();
  return "";
}

std::string run_inputs::set(std::string_view name, double value) {
  return set(name, format_real(value));
}

std::vector<parameter_setting> run_inputs::values() const {
  std::vector<parameter_setting> all;
  for (const parameter& p : parameters) {
    std::string v;
    if (get(p.name, v).empty())
      all.push_back({p.name, v});
  }
  return all;
}

void run_inputs::set_met_days(std::shared_ptr<const met_days> days) {
  met_ = std::move(days);
}

std::string run_inputs::serve(const char* file_parameter, const char* flag, std::string content) {
  std::string name;
  if (std::string error = get(file_parameter, name); !error.empty())
    return error;
  if (std::string error = set(flag, "1"); !error.empty())
    return error;
  served_[name] = std::make_shared<const std::string>(std::move(content));
  return "";
}

namespace {

// An annual series as the annual file holds it: a year and a value a line.
std::string annual_text(const run_inputs& in, const std::vector<double>& values) {
  double first = 0.0;
  in.get("time.simstartyear", first);
  std::string content;
  for (std::size_t k = 0; k < values.size(); ++k)
    content += std::to_string(static_cast<long long>(first) + static_cast<long long>(k)) + " " +
               format_real(values[k]) + "\n";
  return content;
}

}  // namespace

std::string run_inputs::set_co2_series(const std::vector<double>& ppm) {
  return serve("co2.file", "co2.varco2", annual_text(*this, ppm));
}

std::string run_inputs::set_ndep_series(const std::vector<double>& kgn_m2_yr) {
  return serve("ndep.file", "ndep.doramp", annual_text(*this, kgn_m2_yr));
}

std::string run_inputs::set_restart(const std::vector<std::uint8_t>& record) {
  if (record.size() != sizeof(restart_data))
    return "a restart record holds " + std::to_string(sizeof(restart_data)) + " bytes, not " +
           std::to_string(record.size());
  return serve("restart.input_file", "restart.read_restart",
               std::string(record.begin(), record.end()));
}

std::string read_inputs(const std::string& init_name,
                        const std::vector<parameter_setting>& settings,
                        const std::filesystem::path& base_dir, run_inputs& inputs) {
  inputs = run_inputs{};
  inputs.base_dir_ = base_dir;
  inputs.init_.name = init_name;
  inputs.init_.present = read_whole(resolve(base_dir, init_name), inputs.init_.content);
  if (!inputs.init_.present) {
    // The run reports the file as the command line does; a value for it
    // would have no text to go into.
    if (!settings.empty())
      return "the initialization file " + init_name +
             " cannot be read, so it cannot take the value of " + settings.front().name;
    return "";
  }
  inputs.init_.sha256 = sha256_hex(inputs.init_.content);
  inputs.load_epc();
  for (const parameter_setting& s : settings)
    if (std::string error = inputs.set(s.name, s.value); !error.empty())
      return error;
  // Whether a line is read follows from the flags as finally set.
  for (const parameter_setting& s : settings)
    if (std::string error = why_line_unread(inputs, *find_parameter(s.name)); !error.empty())
      return error;
  return "";
}

std::string inputs_from_values(const std::vector<parameter_setting>& values,
                               std::shared_ptr<const met_days> met,
                               const std::filesystem::path& base_dir, run_inputs& inputs) {
  std::map<std::string, std::string> given;
  for (const parameter_setting& v : values) {
    std::string error;
    const parameter* p = lookup_parameter(v.name, error);
    if (p == nullptr)
      return error;
    if (error = value_refusal(*p, v.value); !error.empty())
      return error;
    if (!given.emplace(v.name, v.value).second)
      return v.name + " is given twice";
  }
  std::vector<std::string> missing;
  for (const parameter& p : parameters)
    if (given.count(p.name) == 0)
      missing.emplace_back(p.name);
  if (!missing.empty())
    return "no value for " + missing.front() +
           (missing.size() > 1 ? " and " + std::to_string(missing.size() - 1) + " more" : "");

  // The two files as their readers expect them, a value and its name a line.
  std::string init = "Pindor run built from parameter values\n";
  std::string epc;
  for (const parameter_block& block : parameter_blocks) {
    std::string& text = block.file == parameter_file::init ? init : epc;
    text += std::string(block.keyword) + "\n";
    for (const parameter& p : parameters) {
      if (std::string_view(p.block) != block.keyword)
        continue;
      const std::string& v = given.at(p.name);
      if (p.type != parameter_type::code_list) {
        text += v + "    " + p.name + "\n";
        continue;
      }
      // The value passed value_refusal: codes separated by commas and blanks.
      std::string spaced = v;
      std::replace(spaced.begin(), spaced.end(), ',', ' ');
      std::string codes;
      int count = 0;
      std::istringstream list(spaced);
      for (std::string code; list >> code; ++count) codes += code + "\n";
      text += std::to_string(count) + "    " + p.name + "\n" + codes;
    }
  }

  inputs = run_inputs{};
  inputs.base_dir_ = base_dir;
  inputs.init_.name = "<parameter values>";
  inputs.init_.content = std::move(init);
  inputs.init_.present = true;
  inputs.epc_.name = given.at("epc.file");
  inputs.epc_.content = std::move(epc);
  inputs.epc_.present = true;
  inputs.met_ = std::move(met);
  return "";
}

run_inputs_state run_inputs::state() const {
  run_inputs_state s;
  s.base_dir = base_dir_.string();
  s.init = init_;
  s.init_present = init_.present;
  s.init_sha256 = init_.sha256;
  s.epc = epc_;
  s.epc_present = epc_.present;
  s.epc_sha256 = epc_.sha256;
  s.settings = settings_;
  for (const auto& [name, content] : served_) s.served.push_back({name, *content});
  return s;
}

std::string inputs_from_state(const run_inputs_state& state, std::shared_ptr<const met_days> met,
                              run_inputs& inputs) {
  std::map<std::string, std::shared_ptr<const std::string>> served;
  for (const input_text& t : state.served)
    if (!served.emplace(t.name, std::make_shared<const std::string>(t.content)).second)
      return "the file " + t.name + " is served twice";
  inputs = run_inputs{};
  inputs.base_dir_ = state.base_dir;
  inputs.init_ = {state.init, state.init_present, state.init_sha256};
  inputs.epc_ = {state.epc, state.epc_present, state.epc_sha256};
  inputs.settings_ = state.settings;
  inputs.served_ = std::move(served);
  inputs.met_ = std::move(met);
  return "";
}

std::string read_met_days(const std::filesystem::path& path, int header_lines, int metyears,
                          std::shared_ptr<const met_days>& days) {
  // The met file is opened and its header skipped by the run's own reader.
  capture_sink sink;
  run_context ctx(sink);
  const std::string init_text =
      "MET_INPUT\n" + path.string() + "\n" + std::to_string(header_lines) + "\n";
  ctx.served["<met file>"] = std::make_shared<const std::string>(init_text);
  file init;
  init.name = "<met file>";
  point pt;
  auto read = std::make_shared<met_days>();
  std::string error;
  if (metyears < 0 || metyears > INT32_MAX / 365) {
    sink.print("Error: metyears is %d, it must be from 1 to %d\n", metyears, INT32_MAX / 365);
  } else if (file_open(ctx, init, 'i') == 0 && met_init(ctx, init, pt) == 0) {
    met_days_read(pt.metf, metyears * 365, *read, error);
    if (!error.empty())
      sink.print("%s", error.c_str());
  }
  for (file* f : {&init, &pt.metf})
    if (f->ptr != nullptr)
      std::fclose(f->ptr);
  if (!sink.messages.empty())
    return sink.messages.substr(0, sink.messages.size() - 1);
  days = std::move(read);
  return "";
}

}  // namespace pindor

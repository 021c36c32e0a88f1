// The run record beside a run's outputs, as JSON, written whole or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "pindor_output_table.h"
#include "run_internal.h"

namespace pindor {

namespace {

nlohmann::ordered_json code_list(const std::vector<int>& codes) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int code : codes) {
    const output_var* v = find_output_var(code);
    list.push_back({{"code", code},
                    {"variable", v != nullptr ? output_var_label(*v) : ""},
                    {"units", v != nullptr ? v->units : ""}});
  }
  return list;
}

}  // namespace

std::string run_record_json(const run_record& r) {
  nlohmann::ordered_json j;
  j["pindor_version"] = project_version();
  j["model_version"] = model_version();
  j["init_file"] = {{"name", r.init_name}, {"sha256", r.init_sha256}};
  j["overrides"] = nlohmann::ordered_json::array();
  for (const parameter_setting& s : r.overrides)
    j["overrides"].push_back({{"name", s.name}, {"value", s.value}});
  j["inputs"] = nlohmann::ordered_json::array();
  for (const run_record::input& in : r.inputs)
    j["inputs"].push_back({{"role", in.role},
                           {"name", in.name},
                           {"sha256", in.sha256},
                           {"from_memory", in.from_memory}});
  j["simstartyear"] = r.simstartyear;
  j["simyears"] = r.simyears;
  j["spinup"] = r.spinup;
  j["daily_codes"] = code_list(r.daily_codes);
  j["annual_codes"] = code_list(r.annual_codes);
  j["outputs"] = nlohmann::ordered_json::array();
  for (const run_record::output& o : r.outputs)
    j["outputs"].push_back({{"kind", o.kind}, {"file", o.name}, {"records", o.records}});
  j["exit_status"] = r.exit_status ? nlohmann::ordered_json(*r.exit_status) : nullptr;
  if (r.spinup) {
    j["spinup_years"] = r.spinup_years;
    j["spinup_trend"] = r.spinup_trend;
  }
  j["complete"] = r.complete;
  return j.dump(2) + "\n";
}

std::string write_whole_file(const std::string& path, const std::string& text) {
  // A fresh name beside the file, created with the permissions the umask
  // leaves, as the outputs are.
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%ld.%08x%08x", static_cast<long>(getpid()), random(),
                  random());
    temp = path + suffix;
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    return "cannot create a file beside " + path + ": " + std::strerror(errno);
  const char* data = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = write(fd, data, left);
    ok = n > 0;
    if (ok) {
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return "cannot write " + path + ": " + why;
  }
  return "";
}

}  // namespace pindor

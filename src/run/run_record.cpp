// The run record beside a run's outputs, as JSON, written whole or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "pindor_files.h"
#include "pindor_output_table.h"
#include "pindor_records.h"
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

std::string absolute_base_dir(const std::filesystem::path& base_dir) {
  std::error_code ec;
  const std::filesystem::path dir = base_dir.empty() ? std::filesystem::current_path(ec)
                                                     : std::filesystem::absolute(base_dir, ec);
  return ec ? "" : dir.lexically_normal().string();
}

std::string run_record_json(const run_record& r) {
  nlohmann::ordered_json j;
  j["pindor_version"] = project_version();
  j["model_version"] = model_version();
  j["init_file"] = {{"name", r.init_name}, {"sha256", r.init_sha256}};
  j["base_dir"] = r.base_dir;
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
    j["spinup_method"] = r.spinup_method;
    j["spinup_passes"] = r.spinup_passes;
    j["spinup_pass_years"] = r.spinup_pass_years;
    j["spinup_block_years"] = r.spinup_years - r.spinup_pass_years;
    j["spinup_fallback"] = r.spinup_fallback.empty() ? nlohmann::ordered_json()
                                                     : nlohmann::ordered_json(r.spinup_fallback);
    j["spinup_result"] = {{"converged", r.spinup_converged},
                          {"trend", r.spinup_soilc_trend},
                          {"tolerance", kSpinupTolerance},
                          {"years", r.spinup_years},
                          {"dead_stand", r.dead_stand}};
  }
  j["dead_stand"] = r.dead_stand;
  j["warnings"] = r.warnings;
  j["complete"] = r.complete;
  return j.dump(2) + "\n";
}

std::string write_whole_file(const std::string& path, const std::string& text) {
  return replace_whole_file(path, text, false);
}

std::string replace_whole_file(const std::string& path, std::string_view bytes, bool durable) {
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
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = write(fd, data, left);
    ok = n > 0;
    if (ok) {
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (ok && durable)
    ok = fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return "cannot write " + path + ": " + why;
  }
  if (durable) {
    // The rename itself, kept by the directory.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return "";
}

namespace {

// The header lines of the annual text file; a line per year follows them.
constexpr std::int64_t kAnnualTextHeaderLines = 10;

struct output_kind {
  const char* kind;
  int records_per_year;  // 0: one record in all
  bool annual_codes;     // a record holds the annual codes (else the daily ones)
};

constexpr output_kind kKinds[] = {
    {"daily", 365, false}, {"monthly_average", 12, false}, {"annual_average", 1, false},
    {"annual", 1, true},   {"annual_text", 1, false},      {"restart", 0, false},
};

// The records a file holds now: by its size for binary files, by its whole
// lines after the header for the annual text; -1 for no file or a torn one.
std::int64_t records_on_disk(const std::filesystem::path& path, const std::string& kind,
                             std::int64_t bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return -1;
  if (kind != "annual_text") {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec || bytes <= 0 || size % bytes != 0 ? -1 : static_cast<std::int64_t>(size) / bytes;
  }
  std::ifstream in(path, std::ios::binary);
  std::int64_t lines = 0;
  char last = '\n';
  for (char c; in.get(c);) {
    lines += c == '\n';
    last = c;
  }
  return last != '\n' ? -1 : lines - kAnnualTextHeaderLines;
}

std::filesystem::path resolved(const std::filesystem::path& base_dir, const std::string& name) {
  const std::filesystem::path p(name);
  return base_dir.empty() || p.is_absolute() ? p : base_dir / p;
}

}  // namespace

std::string run_record_complete(const std::string& prefix, const std::filesystem::path& base_dir,
                                const run_record_expect& expect) {
  namespace fs = std::filesystem;
  const std::string shown = resolved(base_dir, prefix + ".run.json").string();
  if (const std::string why = input_file_problem(shown); !why.empty())
    return "the run record " + shown + " " + why;
  std::ifstream in(shown, std::ios::binary);
  if (!in)
    return "no run record " + shown;
  try {
    const nlohmann::json record = nlohmann::json::parse(in);
    if (!record.at("complete").get<bool>())
      return shown + " says the run did not complete";
    if (const std::vector<parameter_setting>* settings = expect.settings) {
      std::vector<parameter_setting> made_with;
      for (const auto& o : record.at("overrides"))
        made_with.push_back({o.at("name").get<std::string>(), o.at("value").get<std::string>()});
      if (made_with.size() != settings->size())
        return shown + " was made with other settings";
      for (std::size_t i = 0; i < settings->size(); ++i)
        if (made_with[i].name != (*settings)[i].name || made_with[i].value != (*settings)[i].value)
          return shown + " was made with " + made_with[i].name + "=" + made_with[i].value;
    }
    if (!expect.whole_outputs)
      return "";
    const bool spinup = record.at("spinup").get<bool>();
    const std::int64_t years = spinup ? record.at("spinup_years").get<std::int64_t>()
                                      : record.at("simyears").get<std::int64_t>();
    const std::int64_t daily_bytes = 4 * static_cast<std::int64_t>(record.at("daily_codes").size());
    const std::int64_t annual_bytes =
        4 * static_cast<std::int64_t>(record.at("annual_codes").size());
    for (const auto& o : record.at("outputs")) {
      const std::string kind = o.at("kind").get<std::string>();
      const fs::path file = resolved(base_dir, o.at("file").get<std::string>());
      for (const output_kind& k : kKinds) {
        if (kind != k.kind)
          continue;
        std::int64_t expected = k.records_per_year == 0 ? 1 : years * k.records_per_year;
        if (kind == "annual_text" && spinup)
          expected = 0;  // a spinup writes the header alone
        const std::int64_t bytes = kind == "restart"
                                       ? static_cast<std::int64_t>(sizeof(restart_data))
                                   : k.annual_codes ? annual_bytes
                                                    : daily_bytes;
        const std::int64_t listed = o.at("records").get<std::int64_t>();
        const std::int64_t found = records_on_disk(file, kind, bytes);
        if (listed != expected || found != expected)
          return "the " + kind + " output " + file.string() + " holds " +
                 (found < 0 ? std::string("no whole records") : std::to_string(found)) + " of " +
                 std::to_string(expected) + " records";
      }
    }
  } catch (const nlohmann::json::exception&) {
    return shown + " is not the run record of a pindor run";
  }
  return "";
}

}  // namespace pindor

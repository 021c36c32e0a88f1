// The run record read back: the run's end as it recorded it, checked against
// the files on disk as they are now.
#include "run_record_check.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "csv.h"
#include "pindor_records.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;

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

// The records a file holds now: by its size for binary files, by its lines
// after the header for the annual text.
std::int64_t records_on_disk(const fs::path& path, const std::string& kind, std::int64_t bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return -1;
  if (kind != "annual_text") {
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec || bytes <= 0 || size % bytes != 0 ? -1 : static_cast<std::int64_t>(size) / bytes;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  bool torn = false;
  const std::int64_t lines = static_cast<std::int64_t>(text_lines(s.str(), &torn).size());
  return torn ? -1 : lines - kAnnualTextHeaderLines;
}

}  // namespace

std::string check_run_complete(const std::filesystem::path& path,
                               const std::vector<pindor::parameter_setting>& settings,
                               const std::filesystem::path& base_dir) {
  const std::string shown = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return "no run record " + shown;
  try {
    const nlohmann::json record = nlohmann::json::parse(in);
    if (!record.at("complete").get<bool>())
      return shown + " says the run did not complete";
    std::vector<pindor::parameter_setting> made_with;
    for (const auto& o : record.at("overrides"))
      made_with.push_back({o.at("name").get<std::string>(), o.at("value").get<std::string>()});
    if (made_with.size() != settings.size())
      return shown + " was made with other settings";
    for (std::size_t i = 0; i < settings.size(); ++i)
      if (made_with[i].name != settings[i].name || made_with[i].value != settings[i].value)
        return shown + " was made with " + made_with[i].name + "=" + made_with[i].value;
    const bool spinup = record.at("spinup").get<bool>();
    const std::int64_t years = spinup ? record.at("spinup_years").get<std::int64_t>()
                                      : record.at("simyears").get<std::int64_t>();
    const std::int64_t daily_bytes = 4 * static_cast<std::int64_t>(record.at("daily_codes").size());
    const std::int64_t annual_bytes =
        4 * static_cast<std::int64_t>(record.at("annual_codes").size());
    for (const auto& o : record.at("outputs")) {
      const std::string kind = o.at("kind").get<std::string>();
      const fs::path file = base_dir / o.at("file").get<std::string>();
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

}  // namespace pindor_batch

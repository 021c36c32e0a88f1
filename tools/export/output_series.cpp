// The binary outputs of a run as series of records: which files there are,
// where each record sits in time, and the checks that a file holds exactly
// the records of the run.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "pindor_files.h"
#include "pindor_output_table.h"
#include "run_outputs.h"

namespace pindor_export {

const output_kind_info kOutputKinds[4] = {
    {output_kind::daily, ".dayout", &outputctrl::dodaily, &outputctrl::dayout,
     &outputctrl::daycodes, "DAILY_OUTPUT", 365, "yday", "daily output"},
    {output_kind::monthly_average, ".monavgout", &outputctrl::domonavg, &outputctrl::monavgout,
     &outputctrl::daycodes, "DAILY_OUTPUT", 12, "month", "monthly averages of the daily output"},
    {output_kind::annual_average, ".annavgout", &outputctrl::doannavg, &outputctrl::annavgout,
     &outputctrl::daycodes, "DAILY_OUTPUT", 1, nullptr, "annual averages of the daily output"},
    {output_kind::annual, ".annout", &outputctrl::doannual, &outputctrl::annout,
     &outputctrl::anncodes, "ANNUAL_OUTPUT", 1, nullptr,
     "annual output (values at the end of each year)"},
};

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysPerYear = 365;

}  // namespace

record_time time_of_record(const output_series& s, std::int64_t r) {
  const int per_year = s.info->records_per_year;
  const int y = static_cast<int>(r / per_year);
  const int k = static_cast<int>(r % per_year);
  const double year_start = static_cast<double>(y) * kDaysPerYear;
  record_time t{s.first_year + y, 0, 0.0, year_start, year_start + kDaysPerYear};
  switch (s.info->kind) {
    case output_kind::daily:
      t.period = k + 1;
      t.start = year_start + k;
      t.end = t.start + 1.0;
      break;
    case output_kind::monthly_average: {
      int first_day = 0;
      for (int m = 0; m < k; m++) first_day += kDaysInMonth[m];
      t.period = k + 1;
      t.start = year_start + first_day;
      t.end = t.start + kDaysInMonth[k];
      break;
    }
    case output_kind::annual_average:
      break;
    case output_kind::annual:
      // The values of the end of the year's last day, stamped on that day so
      // that tools which group by calendar year put them in their own year.
      t.start = t.end - 1.0;
      break;
  }
  t.time = (t.start + t.end) / 2.0;
  return t;
}

std::vector<std::string> variable_names(const std::vector<int>& codes,
                                        const std::vector<std::string>& reserved) {
  std::set<std::string> taken(reserved.begin(), reserved.end());
  for (int code : codes)
    if (const output_var* v = find_output_var(code))
      taken.insert(output_var_label(*v));
  std::set<std::string> used;
  std::vector<std::string> names;
  for (int code : codes) {
    const output_var* v = find_output_var(code);
    const std::string label = v != nullptr ? output_var_label(*v) : "code_" + std::to_string(code);
    std::string name = label;
    for (int n = 2; used.count(name) != 0 || (name != label && taken.count(name) != 0); n++)
      name = label + "_" + std::to_string(n);
    used.insert(name);
    names.push_back(name);
  }
  return names;
}

int load_output_series(const run_setup& run, const output_kind_info& info, output_series& s) {
  s.info = &info;
  s.source = run.path((run.output.*info.source).name);
  s.codes = run.output.*info.codes;
  if (s.codes.empty()) {
    std::printf("Error: %s has no values to export: %s lists no codes\n", s.source.c_str(),
                info.codes_block);
    return 1;
  }
  s.names = variable_names(s.codes, {"time", "time_bnds", "year", "yday", "month"});
  s.spinup = run.ctrl.spinup != 0;
  s.first_year = s.spinup ? 0 : run.ctrl.simstartyear;
  s.time_origin_year = s.spinup ? 1 : run.ctrl.simstartyear;

  if (const std::string why = pindor::input_file_problem(s.source, UINTMAX_MAX); !why.empty()) {
    std::printf("Error: cannot read %s: %s\n", s.source.c_str(), why.c_str());
    return 1;
  }
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(s.source, ec);
  if (ec) {
    std::printf("Error reading %s: %s\n", s.source.c_str(), ec.message().c_str());
    return 1;
  }
  const std::uintmax_t record_bytes = s.codes.size() * sizeof(float);
  if (bytes % record_bytes != 0) {
    std::printf("Error: %s holds %ju bytes, not a whole number of %ju-byte records (%zu codes)\n",
                s.source.c_str(), bytes, record_bytes, s.codes.size());
    return 1;
  }
  const std::uintmax_t records = bytes / record_bytes;
  const std::uintmax_t per_year = static_cast<std::uintmax_t>(info.records_per_year);
  if (records == 0) {
    std::printf("Error: %s holds no records\n", s.source.c_str());
    return 1;
  }
  if (s.spinup) {
    if (records % per_year != 0) {
      std::printf(
          "Error: %s holds %ju records, not a whole number of years of %ju records: the spinup "
          "did not end\n",
          s.source.c_str(), records, per_year);
      return 1;
    }
  } else if (run.ctrl.simyears <= 0 ||
             records != static_cast<std::uintmax_t>(run.ctrl.simyears) * per_year) {
    std::printf(
        "Error: %s holds %ju records, while a complete run of %d years writes %jd: the run did "
        "not end or the file is not from this run\n",
        s.source.c_str(), records, run.ctrl.simyears,
        static_cast<std::intmax_t>(run.ctrl.simyears) * info.records_per_year);
    return 1;
  }
  if (records / per_year > static_cast<std::uintmax_t>(INT_MAX)) {
    std::printf("Error: %s holds more years than can be counted\n", s.source.c_str());
    return 1;
  }
  s.years = static_cast<int>(records / per_year);
  if (s.first_year > INT_MAX - (s.years - 1)) {
    std::printf("Error: %s: the years from %d over %d years pass the year %d\n", s.source.c_str(),
                s.first_year, s.years, INT_MAX);
    return 1;
  }

  s.values.assign(records * s.codes.size(), 0.0f);
  std::FILE* fp = std::fopen(s.source.c_str(), "rb");
  const bool read = fp != nullptr && std::fread(s.values.data(), sizeof(float), s.values.size(),
                                                fp) == s.values.size();
  if (fp != nullptr)
    std::fclose(fp);
  if (!read) {
    std::printf("Error reading %s: the file could not be read to its end\n", s.source.c_str());
    return 1;
  }
  return 0;
}

std::string parameter_cf_units(const char* unit) {
  constexpr struct {
    const char* table;
    const char* cf;
  } rewrites[] = {
      {"kgC m-2", "kg m-2"},    {"kgN m-2", "kg m-2"},   {"kgN m-2 yr-1", "kg m-2 yr-1"},
      {"kgC kgN-1", "kg kg-1"}, {"m2 kgC-1", "m2 kg-1"}, {"deg C", "degC"},
      {"LAI-1 d-1", ""},        {"day of year", ""},     {"lines", ""},
  };
  for (const auto& r : rewrites)
    if (std::string_view(unit) == r.table)
      return r.cf;
  return unit;
}

std::string history_line(const char* program, int argc, char** argv) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = stamp;
  line += std::string(" ") + program;
  for (int i = 1; i < argc; i++) line += std::string(" ") + argv[i];
  return line;
}

}  // namespace pindor_export

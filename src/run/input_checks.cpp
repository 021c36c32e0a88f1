// Checks of a run's inputs beyond the readers' refusals: plausible ranges,
// and the years that the weather and the annual series are meant for.
#include <algorithm>
#include <map>

#include "input_checks_internal.h"
#include "parameter_text_internal.h"

namespace pindor {

std::string plausible_text(const parameter& p) {
  const value_bounds& b = p.plausible;
  if (b.has_min() && b.has_max())
    return format_real(b.min) + " to " + format_real(b.max);
  if (b.has_min())
    return (b.min_open ? "above " : "at least ") + format_real(b.min);
  if (b.has_max())
    return (b.max_open ? "below " : "at most ") + format_real(b.max);
  return "any value";
}

std::vector<range_finding> values_outside_plausible(const input_text* init, const input_text* epc) {
  std::vector<range_finding> found;
  // The maximum number of spinup years means nothing to a normal run.
  double spinup = 1.0;
  if (init != nullptr)
    read_number(*init, *find_parameter("time.spinup"), spinup);
  for (const input_text* text : {init, epc}) {
    if (text == nullptr)
      continue;
    const parameter_file file = text == init ? parameter_file::init : parameter_file::epc;
    walk_values(*text, file, [&](const parameter& p, const value_place& at) {
      double v = 0.0;
      if (!p.plausible.bounded() ||
          !number_of(p, std::string_view(text->content).substr(at.begin, at.end - at.begin), v) ||
          p.plausible.contains(v))
        return true;
      if (spinup == 0.0 && std::string_view(p.name) == "time.maxspinyears")
        return true;
      if (init != nullptr && !check_line_read(*init, p).empty())
        return true;
      found.push_back({&p, v, text->name, at.line});
      return true;
    });
  }
  return found;
}

std::string range_finding_text(const range_finding& f) {
  return std::string(f.p->name) + " is " + format_real(f.value) + " (" + f.file + ", line " +
         std::to_string(f.line) + "), outside its plausible range " + plausible_text(*f.p);
}

std::vector<met_year_mismatch> met_year_mismatches(const std::vector<int>& met_years,
                                                   int simstartyear, int simyears,
                                                   int first_index) {
  const long long n = static_cast<long long>(met_years.size());
  if (n == 0 || simyears <= 0)
    return {};
  std::map<int, int> held;  // year -> the first met year holding it
  for (long long k = n - 1; k >= 0; --k) held[met_years[k]] = static_cast<int>(k);
  const long long first = std::max(0LL, static_cast<long long>(held.begin()->first) - simstartyear);
  const long long last =
      std::min(simyears - 1LL, static_cast<long long>(held.rbegin()->first) - simstartyear);
  auto mismatches = [&](long long start_index) {
    std::vector<met_year_mismatch> out;
    for (long long s = first; s <= last; ++s) {
      const int year = static_cast<int>(simstartyear + s);
      const auto h = held.find(year);
      if (h == held.end())
        continue;
      const int k = static_cast<int>((start_index + s) % n);
      if (met_years[k] != year)
        out.push_back({year, k, met_years[k], h->second});
    }
    return out;
  };
  std::vector<met_year_mismatch> found = mismatches(first_index);
  if (found.empty() || held.count(simstartyear) != 0 || simyears <= n)
    return found;
  if (first_index != 0 && mismatches(0).empty())
    return found;
  return {};
}

std::vector<annual_year_mismatch> annual_year_mismatches(const std::vector<double>& years,
                                                         int simstartyear) {
  std::vector<annual_year_mismatch> found;
  for (std::size_t k = 0; k < years.size(); ++k) {
    const int simulated = static_cast<int>(simstartyear + static_cast<long long>(k));
    if (years[k] != static_cast<double>(simulated))
      found.push_back({k, years[k], simulated});
  }
  return found;
}

void run_warnings::warn(warning_kind kind, const std::string& text) {
  bool& said = said_[static_cast<std::size_t>(kind)];
  if (!enabled_ || said)
    return;
  said = true;
  sink_.warn("warning: %s\n", text.c_str());
}

}  // namespace pindor

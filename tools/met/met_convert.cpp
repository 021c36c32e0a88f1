// From the days of a source to the met file: the checks of the day sequence
// and of the years kept, the daily values and the header lines.
#include "met_convert.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "met.h"
#include "met_rows.h"

namespace pindor_met {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kWarningsShown = 10;  // tmin-above-tmax days named one by one

std::string four_decimals(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.4f", v);
  return s;
}

// The site coordinate of the file, or the one given; both must agree at the
// printed precision.
int settle_coordinate(const met_source& src, std::optional<double> file,
                      std::optional<double> given, const char* what, const char* option,
                      double limit, double& value, std::string& error) {
  if (given && (*given < -limit || *given > limit)) {
    error = std::string(option) + " " + four_decimals(*given) + " is not a " + what + " (-" +
            std::to_string(static_cast<int>(limit)) + " to " +
            std::to_string(static_cast<int>(limit)) + ")";
    return 1;
  }
  if (file && given && four_decimals(*file) != four_decimals(*given)) {
    error = src.name + ": " + option + " " + four_decimals(*given) + " differs from the file's " +
            what + " " + four_decimals(*file);
    return 1;
  }
  if (!file && !given) {
    error = src.name + ": the file gives no " + what + ": give it with " + option + " DEGREES";
    return 1;
  }
  value = file ? *file : *given;
  if (value < -limit || value > limit) {
    error = src.name + ": " + what + " " + four_decimals(value) + " is not a " + what + " (-" +
            std::to_string(static_cast<int>(limit)) + " to " +
            std::to_string(static_cast<int>(limit)) + ")";
    return 1;
  }
  return 0;
}

std::string day_name(const source_day& d) {
  return std::to_string(d.year) + " day " + std::to_string(d.yday);
}

bool before(const source_day& a, const source_day& b) {
  return a.year < b.year || (a.year == b.year && a.yday < b.yday);
}

// Each day follows the one before it, in years of their calendar's length.
int refuse_out_of_sequence(const met_source& src, std::string& error) {
  const std::vector<source_day>& days = src.days;
  for (size_t i = 0; i < days.size(); i++) {
    const source_day& d = days[i];
    const std::string at = where(src.name, d.line);
    const int length = days_in_year(d.year, src.cal);
    if (d.yday > length) {
      error = at + day_name(d) + ": " +
              (src.cal == calendar::noleap ? std::string("the file's years have 365 days")
                                           : std::to_string(d.year) + " has 365 days");
      return 1;
    }
    if (i == 0)
      continue;
    const source_day& p = days[i - 1];
    const int prev_length = days_in_year(p.year, src.cal);
    const int next_year = p.yday < prev_length ? p.year : p.year + 1;
    const int next_day = p.yday < prev_length ? p.yday + 1 : 1;
    if (d.year == next_year && d.yday == next_day)
      continue;
    if (!before(p, d)) {
      for (size_t j = 0; j < i; j++) {
        if (days[j].year == d.year && days[j].yday == d.yday) {
          error = at + day_name(d) + " again (first on line " + std::to_string(days[j].line) + ")";
          return 1;
        }
      }
      error = at + day_name(d) + " after " + day_name(p) + " (line " + std::to_string(p.line) +
              "): the days are out of order";
      return 1;
    }
    for (size_t j = i + 1; j < days.size(); j++) {
      if (days[j].year == next_year && days[j].yday == next_day) {
        error = at + day_name(d) + " before " + day_name(days[j]) + " (line " +
                std::to_string(days[j].line) + "): the days are out of order";
        return 1;
      }
    }
    source_day gap_first, gap_last;
    gap_first.year = next_year;
    gap_first.yday = next_day;
    gap_last.year = d.yday > 1 ? d.year : d.year - 1;
    gap_last.yday = d.yday > 1 ? d.yday - 1 : days_in_year(d.year - 1, src.cal);
    error = at + day_name(d) + " after " + day_name(p) + " (line " + std::to_string(p.line) +
            "): " +
            (gap_first.year == gap_last.year && gap_first.yday == gap_last.yday
                 ? day_name(gap_first) + " is missing"
                 : "the days from " + day_name(gap_first) + " to " + day_name(gap_last) +
                       " are missing");
    return 1;
  }
  return 0;
}

// The kept days are whole years: from day 1 of the first to the last day of
// the last, all the years asked for held.
int refuse_partial_years(const met_source& src, const year_range& years, size_t& first,
                         size_t& last, std::string& error) {
  const std::vector<source_day>& days = src.days;
  if (years.first != 0 && (days.front().year > years.first || days.back().year < years.last)) {
    error = src.name + ": --years " + std::to_string(years.first) + "-" +
            std::to_string(years.last) + " asks for years the file lacks: it holds " +
            std::to_string(days.front().year) + "-" + std::to_string(days.back().year);
    return 1;
  }
  first = 0;
  while (first + 1 < days.size() && !days[first].read) first++;
  last = days.size() - 1;
  while (last > first && !days[last].read) last--;
  const source_day& a = days[first];
  const source_day& b = days[last];
  const int b_length = days_in_year(b.year, src.cal);
  if (a.yday == 1 && b.yday == b_length)
    return 0;
  // The whole years among them, for the advice.
  const int whole_first = a.yday == 1 ? a.year : a.year + 1;
  const int whole_last = b.yday == b_length ? b.year : b.year - 1;
  const std::string advice = whole_first <= whole_last ? " (keep the whole years with --years " +
                                                             std::to_string(whole_first) + "-" +
                                                             std::to_string(whole_last) + ")"
                                                       : "";
  if (a.yday != 1)
    error = where(src.name, a.line) + "the days start at " + day_name(a) + ": " +
            std::to_string(a.year) + " is a partial year" + advice;
  else
    error = where(src.name, b.line) + "the days end at " + day_name(b) + " of " +
            std::to_string(b_length) + ": " + std::to_string(b.year) + " is a partial year" +
            advice;
  return 1;
}

// A day line of the met file added to text: the values in their columns'
// formats, one space between them.
void append_day_line(std::string& text, const met_day_values& v) {
  char value[64];
  for (std::size_t k = 0; k < kMetColumns.size(); ++k) {
    const met_column& c = kMetColumns[k];
    if (c.is_whole())
      std::snprintf(value, sizeof value, c.format, v.*c.whole);
    else
      std::snprintf(value, sizeof value, c.format, v.*c.real);
    if (k > 0)
      text += ' ';
    text += value;
  }
  text += '\n';
}

// A header line naming a field of each column, e.g. "COLUMNS: year yday ...".
std::string header_line(const char* key, const char* met_column::*field) {
  std::string line = key;
  for (const met_column& c : kMetColumns) line.append(" ").append(c.*field);
  return line + "\n";
}

}  // namespace

double saturation_vapour_pressure(double t) {
  return 610.8 * std::exp(17.27 * t / (t + 237.3));
}

double daylength(double lat, int j) {
  const double phi = lat * kPi / 180.0;
  const double declination = 0.409 * std::sin(2.0 * kPi * j / 365.0 - 1.39);
  const double x = -std::tan(phi) * std::tan(declination);
  if (x >= 1.0)
    return 0.0;
  if (x <= -1.0)
    return 86400.0;
  const double sunset_angle = std::acos(x);
  return 24.0 / kPi * sunset_angle * 3600.0;
}

int convert(const met_source& src, const convert_options& options, met_file& met,
            std::vector<std::string>& warnings, std::string& error) {
  met = met_file{};
  double lat = 0.0, lon = 0.0;
  if (settle_coordinate(src, src.lat, options.lat, "latitude", "--lat", 90.0, lat, error) ||
      settle_coordinate(src, src.lon, options.lon, "longitude", "--lon", 180.0, lon, error))
    return 1;
  if (src.days.empty()) {
    error = src.name + ": no day lines";
    return 1;
  }
  size_t first = 0, last = 0;
  if (refuse_out_of_sequence(src, error) ||
      refuse_partial_years(src, options.years, first, last, error))
    return 1;

  std::string days;
  int tmin_above_tmax = 0;
  for (size_t i = first; i <= last; i++) {
    const source_day& d = src.days[i];
    const bool leap = src.cal == calendar::gregorian && leap_year(d.year);
    if (leap && d.yday == 60)
      continue;  // 29 February
    const int yday = leap && d.yday > 60 ? d.yday - 1 : d.yday;
    const double dayl = d.dayl >= 0.0 ? d.dayl : daylength(lat, d.yday);
    double swavgfd = d.sw;
    if (src.sw_total) {
      if (dayl == 0.0 && d.sw > 0.0) {
        error = where(src.name, d.line) + day_name(d) +
                ": shortwave radiation on a day without daylight (daylength 0)";
        return 1;
      }
      swavgfd = dayl > 0.0 ? d.sw / dayl : 0.0;
    }
    if (d.tmin > d.tmax && ++tmin_above_tmax <= kWarningsShown) {
      char w[160];
      std::snprintf(w, sizeof w, "%stmin %.2f degC is above tmax %.2f degC (kept as given)",
                    where(src.name, d.line).c_str(), d.tmin, d.tmax);
      warnings.push_back(w);
    }
    const double tavg = (d.tmax + d.tmin) / 2.0;
    const double tday = kTdayWeight * (d.tmax - tavg) + tavg;
    const double deficit = saturation_vapour_pressure(tday) - d.ea;
    const double vpd = deficit > 0.0 ? deficit : 0.0;
    append_day_line(days, {d.year, yday, d.tmax, d.tmin, tday, d.prcp, vpd, swavgfd, dayl});
    met.days++;
  }
  if (tmin_above_tmax > kWarningsShown)
    warnings.push_back(src.name + ": " + std::to_string(tmin_above_tmax) +
                       " days in all with tmin above tmax");

  met.first_year = src.days[first].year;
  met.last_year = src.days[last].year;
  const std::string site = options.site.empty() ? src.site : options.site;
  const std::string data = options.data.empty() ? src.data : options.data;
  met.text = "SITE: " + site + " (lat " + four_decimals(lat) + " lon " + four_decimals(lon) +
             "), years " + std::to_string(met.first_year) + "-" + std::to_string(met.last_year) +
             ", 365-day years; data: " + data + "\n" + "MADE_BY: " + options.command +
             "; tday=0.212*(tmax-tavg)+tavg, vpd=max(0,es(tday)-ea) with the FAO-56 es, " +
             src.conversion + "\n" + header_line("COLUMNS:", &met_column::name) +
             header_line("UNITS:", &met_column::file_unit) + days;
  return 0;
}

}  // namespace pindor_met

// Reading the whole met file into the daily met arrays.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "init.h"
#include "met.h"
#include "met_internal.h"

namespace {

constexpr int kDaysPerYear = 365;
// The most met years whose days still fit an int day count.
constexpr int kMaxMetYears = INT_MAX / kDaysPerYear;
// The fewest characters a day line can take: nine fields of two characters
// (below).
constexpr std::size_t kMinDayLineLength = 18;

// Reads what is left of an open file, from its current position to its end,
// into text; a regular file in one piece of the size left of it, then in
// chunks whatever lies beyond (a file that grew, a pipe, a file in memory).
// A read error ends the text where it happened. False when the text cannot
// be allocated.
bool read_rest_of_file(std::FILE* fp, std::string& text) {
  text.clear();
  try {
    struct stat st {};
    const long at = std::ftell(fp);
    const int fd = fileno(fp);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
      text.resize(static_cast<std::size_t>(st.st_size - at));
      text.resize(std::fread(text.data(), 1, text.size(), fp));
    }
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) text.append(chunk, n);
  } catch (const std::bad_alloc&) {
    text = std::string();
    return false;
  }
  return true;
}

}  // namespace

int met_days_read(const file& metf, int ndays, met_days& days, const char** error) {
  days = met_days{};
  *error = nullptr;
  // The day lines are read from the file's text in memory.
  std::string text;
  if (!read_rest_of_file(metf.ptr, text)) {
    *error = "Error allocating for the met file text: metarr_init()\n";
    return 1;
  }
  text_cursor metf_text{text.data(), text.data() + text.size()};
  // The arrays are reserved for the days the text can hold (every field but
  // the first takes at least two characters: a separator or a sign or point
  // before its digits), so a met file shorter than its metyears is not given
  // the whole length.
  const std::size_t can_hold = text.size() / kMinDayLineLength + 1;
  const std::size_t reserved = std::min(static_cast<std::size_t>(std::max(ndays, 0)), can_hold);
  try {
    for (std::vector<int>* a : {&days.year, &days.yday}) a->reserve(reserved);
    for (std::vector<double>* a :
         {&days.tmax, &days.tmin, &days.tday, &days.prcp, &days.vpd, &days.swavgfd, &days.dayl})
      a->reserve(reserved);
    for (int d = 0; d < ndays; ++d) {
      int year = 0;
      if (scan_number(metf_text, &year, 'i')) {
        *error = "Error reading year field: metarr_init()\n";
        return 1;
      }
      int yday = 0;
      double tmax = 0.0, tmin = 0.0, tday = 0.0, prcp = 0.0, vpd = 0.0, swavgfd = 0.0;
      if (scan_number(metf_text, &yday, 'i') || scan_number(metf_text, &tmax, 'd') ||
          scan_number(metf_text, &tmin, 'd') || scan_number(metf_text, &tday, 'd') ||
          scan_number(metf_text, &prcp, 'd') || scan_number(metf_text, &vpd, 'd') ||
          scan_number(metf_text, &swavgfd, 'd')) {
        *error = "Error reading met file, metarr_init()\n";
        return 1;
      }
      double dayl = 0.0;
      if (scan_number(metf_text, &dayl, 'd')) {
        *error = "Error reading met file, metv_init()\n";
        return 1;
      }

      days.year.push_back(year);
      days.yday.push_back(yday);
      days.tmax.push_back(tmax);
      days.tmin.push_back(tmin);
      days.tday.push_back(tday);
      days.prcp.push_back(prcp);
      days.vpd.push_back(vpd);
      days.swavgfd.push_back(swavgfd);
      days.dayl.push_back(dayl);
    }
  } catch (const std::bad_alloc&) {
    *error = "Error allocating for the met days: metarr_init()\n";
    return 1;
  }
  return 0;
}

int metarr_derive(message_sink& msg, const met_days& days, int ndays, const climchange& scc,
                  metarr& metarr) {
  const struct {
    std::vector<double>* array;
    const char* error;
  } arrays[] = {
      {&metarr.tmax, "Error allocating for tmax array\n"},
      {&metarr.tmin, "Error allocating for tmin array\n"},
      {&metarr.prcp, "Error allocating for prcp array\n"},
      {&metarr.vpd, "Error allocating for vpd array\n"},
      {&metarr.tavg, "Error allocating for tavg array\n"},
      {&metarr.tavg_ra, "Error allocating for tavg_ra array\n"},
      {&metarr.swavgfd, "Error allocating for swavgfd array\n"},
      {&metarr.par, "Error allocating for par array\n"},
      {&metarr.dayl, "Error allocating for dayl array\n"},
  };
  for (const auto& a : arrays) a.array->clear();

  for (int d = 0; d < ndays; ++d) {
    const double prcp = days.prcp[d];
    const double vpd = days.vpd[d];
    // Negative precipitation or vapour pressure deficit has no meaning and
    // would run through interception and evaporation as negative water.
    if (prcp < 0.0) {
      msg.print(
          "Error: precipitation of met day %d is %g cm, it must not be negative: "
          "metarr_init()\n",
          d + 1, prcp);
      return 1;
    }
    if (vpd < 0.0) {
      msg.print(
          "Error: vapour pressure deficit of met day %d is %g Pa, it must not be "
          "negative: metarr_init()\n",
          d + 1, vpd);
      return 1;
    }

    const double day_tmax = days.tmax[d] + scc.s_tmax;
    const double day_tmin = days.tmin[d] + scc.s_tmin;
    const double day_swavgfd = days.swavgfd[d] * scc.s_swavgfd;
    // In the order of the arrays above; the running mean is filled below.
    const double values[] = {
        day_tmax,                                  // tmax
        day_tmin,                                  // tmin
        prcp * scc.s_prcp,                         // prcp
        vpd * scc.s_vpd,                           // vpd
        (day_tmin + day_tmax) * 0.5,               // tavg
        0.0,                                       // tavg_ra
        day_swavgfd,                               // swavgfd
        (days.swavgfd[d] * scc.s_swavgfd) * 0.45,  // par
        days.dayl[d],                              // dayl
    };
    for (double v : values) {
      if (!std::isfinite(v)) {
        msg.print(
            "Error: met values of day %d out of range with the climate-change scalars: "
            "metarr_init()\n",
            d + 1);
        return 1;
      }
    }
    for (int j = 0; j < 9; ++j) {
      try {
        arrays[j].array->push_back(values[j]);
      } catch (const std::bad_alloc&) {
        msg.print("%s", arrays[j].error);
        return 1;
      }
    }
  }
  return 0;
}

int metarr_running_mean(message_sink& msg, metarr& metarr, int ndays) {
  if (run_avg(msg, metarr.tavg.data(), metarr.tavg_ra.data(), ndays, 11, 1)) {
    msg.print("Error: run_avg() in metv_init \n");
    return 1;
  }
  return 0;
}

namespace {

// The met years of a run: none leave the arrays empty, and the running mean
// refuses them; a negative count or one beyond an int day count has no arrays.
bool metyears_valid(message_sink& msg, int metyears) {
  if (metyears < 0 || metyears > kMaxMetYears) {
    msg.print("Error: metyears is %d, it must be from 1 to %d: metarr_init()\n", metyears,
              kMaxMetYears);
    return false;
  }
  return true;
}

}  // namespace

int metarr_init(message_sink& msg, const file& metf, metarr& metarr, const climchange& scc,
                int metyears, met_days* read) {
  if (!metyears_valid(msg, metyears))
    return 1;
  const int n = metyears * kDaysPerYear;
  met_days days;
  const char* read_error = nullptr;
  met_days_read(metf, n, days, &read_error);
  // The days before a line that cannot be read are checked first, as they
  // come first in the file.
  if (metarr_derive(msg, days, static_cast<int>(days.size()), scc, metarr))
    return 1;
  if (read_error != nullptr) {
    msg.print("%s", read_error);
    return 1;
  }
  if (metarr_running_mean(msg, metarr, n))
    return 1;
  if (read != nullptr)
    *read = std::move(days);
  return 0;
}

int metarr_from_days(message_sink& msg, const met_days& days, metarr& metarr, const climchange& scc,
                     int metyears) {
  if (!metyears_valid(msg, metyears))
    return 1;
  const int n = metyears * kDaysPerYear;
  // The days of the quantities the model uses; year, yday and tday may be left out.
  std::size_t given = days.size();
  for (const std::vector<double>* a :
       {&days.tmin, &days.prcp, &days.vpd, &days.swavgfd, &days.dayl})
    given = std::min(given, a->size());
  if (given < static_cast<std::size_t>(n)) {
    msg.print(
        "Error: the met days given hold %zu days, fewer than the %d of %d met years: "
        "metarr_init()\n",
        given, n, metyears);
    return 1;
  }
  return metarr_derive(msg, days, n, scc, metarr) || metarr_running_mean(msg, metarr, n) ? 1 : 0;
}

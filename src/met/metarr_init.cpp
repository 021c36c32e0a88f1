// Reading the whole met file into the daily met arrays.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "init.h"
#include "met.h"
#include "met_internal.h"

namespace {

constexpr int kDaysPerYear = 365;
// The most met years whose days still fit an int day count.
constexpr int kMaxMetYears = INT_MAX / kDaysPerYear;

}  // namespace

int met_days_read(const file& metf, int ndays, met_days& days, const char** error) {
  days = met_days{};
  *error = nullptr;
  // The arrays grow day by day as the file is read, so a met file shorter
  // than its metyears fails at its end before the whole length is allocated.
  for (int d = 0; d < ndays; ++d) {
    int year = 0;
    if (scan_number(metf, &year, 'i')) {
      *error = "Error reading year field: metarr_init()\n";
      return 1;
    }
    int yday = 0;
    double tmax = 0.0, tmin = 0.0, tday = 0.0, prcp = 0.0, vpd = 0.0, swavgfd = 0.0;
    if (scan_number(metf, &yday, 'i') || scan_number(metf, &tmax, 'd') ||
        scan_number(metf, &tmin, 'd') || scan_number(metf, &tday, 'd') ||
        scan_number(metf, &prcp, 'd') || scan_number(metf, &vpd, 'd') ||
        scan_number(metf, &swavgfd, 'd')) {
      *error = "Error reading met file, metarr_init()\n";
      return 1;
    }
    double dayl = 0.0;
    if (scan_number(metf, &dayl, 'd')) {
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

// Reading the whole met file into the daily met arrays.
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "init.h"
#include "met.h"
#include "met_internal.h"

namespace {

constexpr int kDaysPerYear = 365;
// The most met years whose days still fit an int day count.
constexpr int kMaxMetYears = INT_MAX / kDaysPerYear;

}  // namespace

int metarr_init(const file& metf, metarr& metarr, const climchange& scc, int metyears) {
  // No met years leave the arrays empty, and the running mean refuses them
  // below; a negative count or one beyond an int day count has no arrays.
  if (metyears < 0 || metyears > kMaxMetYears) {
    std::printf("Error: metyears is %d, it must be from 1 to %d: metarr_init()\n", metyears,
                kMaxMetYears);
    return 1;
  }
  const int n = metyears * kDaysPerYear;

  // The arrays grow day by day as the file is read, so a met file shorter
  // than its metyears fails at its end before the whole length is allocated.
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

  for (int d = 0; d < n; ++d) {
    int year = 0;
    if (scan_number(metf, &year, 'i')) {
      std::printf("Error reading year field: metarr_init()\n");
      return 1;
    }
    int yday = 0;
    double tmax = 0.0, tmin = 0.0, tday = 0.0, prcp = 0.0, vpd = 0.0, swavgfd = 0.0;
    if (scan_number(metf, &yday, 'i') || scan_number(metf, &tmax, 'd') ||
        scan_number(metf, &tmin, 'd') || scan_number(metf, &tday, 'd') ||
        scan_number(metf, &prcp, 'd') || scan_number(metf, &vpd, 'd') ||
        scan_number(metf, &swavgfd, 'd')) {
      std::printf("Error reading met file, metarr_init()\n");
      return 1;
    }
    double dayl = 0.0;
    if (scan_number(metf, &dayl, 'd')) {
      std::printf("Error reading met file, metv_init()\n");
      return 1;
    }

    // Negative precipitation or vapour pressure deficit has no meaning and
    // would run through interception and evaporation as negative water.
    if (prcp < 0.0) {
      std::printf(
          "Error: precipitation of met day %d is %g cm, it must not be negative: "
          "metarr_init()\n",
          d + 1, prcp);
      return 1;
    }
    if (vpd < 0.0) {
      std::printf(
          "Error: vapour pressure deficit of met day %d is %g Pa, it must not be "
          "negative: metarr_init()\n",
          d + 1, vpd);
      return 1;
    }

    const double day_tmax = tmax + scc.s_tmax;
    const double day_tmin = tmin + scc.s_tmin;
    const double day_swavgfd = swavgfd * scc.s_swavgfd;
    // In the order of the arrays above; the running mean is filled below.
    const double values[] = {
        day_tmax,                          // tmax
        day_tmin,                          // tmin
        prcp * scc.s_prcp,                 // prcp
        vpd * scc.s_vpd,                   // vpd
        (day_tmin + day_tmax) * 0.5,       // tavg
        0.0,                               // tavg_ra
        day_swavgfd,                       // swavgfd
        (swavgfd * scc.s_swavgfd) * 0.45,  // par
        dayl,                              // dayl
    };
    for (double v : values) {
      if (!std::isfinite(v)) {
        std::printf(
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
        std::printf("%s", arrays[j].error);
        return 1;
      }
    }
  }

  if (run_avg(metarr.tavg.data(), metarr.tavg_ra.data(), n, 11, 1)) {
    std::printf("Error: run_avg() in metv_init \n");
    return 1;
  }
  return 0;
}

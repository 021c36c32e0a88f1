// The phenological calendar of the whole met record.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "met.h"
#include "phenology.h"

namespace {

constexpr int kYearDays = 365;     // every year has 365 days
constexpr int kSouthShift = 182;   // southern phenological year p starts 182 days before met year p
constexpr int kAutumnFirst = 244;  // first day of the autumn reference window
constexpr int kAutumnLast = 304;   // last day of the autumn reference window
constexpr int kFallSearchFirst = 183;  // woody leaf fall is looked for from this day on
constexpr int kPhenShift = 15;         // days the modelled onday and offday are moved

// The five counters of one phenological year, in the order of phenarray.
struct YearCalendar {
  std::array<int, kYearDays> remdays_curgrowth{};
  std::array<int, kYearDays> remdays_transfer{};
  std::array<int, kYearDays> remdays_litfall{};
  std::array<int, kYearDays> predays_transfer{};
  std::array<int, kYearDays> predays_litfall{};
};

struct Counter {
  std::array<int, kYearDays> YearCalendar::*year;
  std::vector<int> phenarray::*record;
  const char* alloc_error;
};

constexpr Counter kCounters[] = {
    {&YearCalendar::remdays_curgrowth, &phenarray::remdays_curgrowth,
     "Error allocating for phen->curgrowth, prephenology()\n"},
    {&YearCalendar::remdays_transfer, &phenarray::remdays_transfer,
     "Error allocating for phen->remdays_transfer, prephenology()\n"},
    {&YearCalendar::remdays_litfall, &phenarray::remdays_litfall,
     "Error allocating for phen->remdays_litfall, prephenology()\n"},
    {&YearCalendar::predays_transfer, &phenarray::predays_transfer,
     "Error allocating for phen->predays_transfer, prephenology()\n"},
    {&YearCalendar::predays_litfall, &phenarray::predays_litfall,
     "Error allocating for phen->predays_litfall, prephenology()\n"},
};

// The phenological years of the met record and where their days lie in the
// met arrays. A southern year runs from day 183 of one calendar year to day
// 182 of the next; the half-years before the first and after the last
// met year repeat the same days of the first and of the last met year.
struct PhenYears {
  int metyears;
  bool south;
  int count;

  // Met-array index of day g of phenological year p, for reading met values.
  std::size_t met_index(int p, int g) const {
    if (!south)
      return static_cast<std::size_t>(p) * kYearDays + g;
    if (p == 0 && g < kSouthShift)
      return static_cast<std::size_t>(g) + (kYearDays - kSouthShift);
    if (p == count - 1 && g >= kSouthShift)
      return static_cast<std::size_t>(metyears - 1) * kYearDays + (g - kSouthShift);
    return static_cast<std::size_t>(p) * kYearDays + g - kSouthShift;
  }

  // Met-array index that day g of year p fills in the calendar, or -1 when
  // that day falls outside the met record.
  long calendar_index(int p, int g) const {
    const long m = static_cast<long>(p) * kYearDays + g - (south ? kSouthShift : 0);
    return m < static_cast<long>(metyears) * kYearDays ? m : -1;
  }
};

// Nearest whole number, an exact half rounding up.
double round_half_up(double x) {
  const double down = std::floor(x);
  return x - down >= 0.5 ? down + 1.0 : down;
}

// Length of the transfer or litterfall period: the given fraction of the
// growing season in whole days, at least 1 and at most the season itself.
int period_days(int ngrowthdays, double pdays) {
  double days = round_half_up(ngrowthdays * pdays);
  if (!(days >= 1.0))
    days = 1.0;
  if (days > ngrowthdays)
    days = ngrowthdays;
  return static_cast<int>(days);
}

// Moves equal onday and offday one day apart.
void separate_days(int& onday, int& offday) {
  if (onday != offday)
    return;
  if (onday > 0)
    onday = onday - 1;
  else
    offday = offday + 1;
}

// Modelled leaf-out starts 15 days before the predicted day.
int early_onday(int onday) {
  return onday < kPhenShift ? 0 : onday - kPhenShift;
}

// One year's counters from its onday and offday (0 <= onday, offday <= 364).
// Returns false, after its messages, when the growing season is shorter than a
// day; the counters are built all the same.
bool season_calendar(message_sink& msg, int onday, int offday, const epconst& epc, int phenyear,
                     YearCalendar& cal) {
  bool ok = true;
  const int ngrowthdays = offday - onday;
  if (ngrowthdays < 1) {
    msg.print("FATAL ERROR: ngrowthdays < 1\n");
    msg.print("ngrowthdays = %d\n", ngrowthdays);
    msg.print("onday = %d\toffday = %d\tphenyear = %d\n", onday, offday, phenyear);
    ok = false;
  }
  const int ntransfer = period_days(ngrowthdays, epc.transfer_pdays);
  const int nlitfall = period_days(ngrowthdays, epc.litfall_pdays);
  for (int g = onday; g < offday; ++g) cal.remdays_curgrowth[g] = offday - g;
  for (int g = onday; g < onday + ntransfer; ++g) {
    cal.remdays_transfer[g] = ntransfer - (g - onday);
    cal.predays_transfer[g] = g - onday;
  }
  for (int g = onday + ntransfer; g <= offday; ++g) cal.predays_transfer[g] = ntransfer;
  const int litfall_start = offday - nlitfall + 1;
  for (int g = litfall_start; g <= offday; ++g) {
    cal.remdays_litfall[g] = nlitfall - (g - litfall_start);
    cal.predays_litfall[g] = g - litfall_start;
  }
  return ok;
}

// Continuous growth, transfer and litterfall over the whole year.
void evergreen_calendar(YearCalendar& cal) {
  for (int g = 0; g < kYearDays; ++g) {
    cal.remdays_curgrowth[g] = kYearDays - g;
    cal.remdays_transfer[g] = kYearDays - g;
    cal.remdays_litfall[g] = kYearDays - g;
    cal.predays_transfer[g] = g;
    cal.predays_litfall[g] = g;
  }
}

// Writes the counters of phenological year p into its days of the calendar.
void copy_year(const YearCalendar& cal, const PhenYears& years, int p, phenarray& phenarr) {
  for (int g = 0; g < kYearDays; ++g) {
    const long m = years.calendar_index(p, g);
    if (m < 0)
      continue;
    for (const Counter& c : kCounters) (phenarr.*c.record)[m] = (cal.*c.year)[g];
  }
}

// Woody deciduous stands: leaves come out when the heat sum of the running
// mean temperature reaches a critical sum that rises with the site's mean
// temperature, and fall from day 183 on, on the first cold day or the first
// short day cooler than the site's autumn mean.
void woody_days(const metarr& met, const PhenYears& years, double tavg_mean,
                std::vector<int>& onday_arr, std::vector<int>& offday_arr) {
  const double heat_crit = std::exp(0.129 * tavg_mean + 4.795);
  double fall_sum = 0.0;
  for (int p = 0; p < years.count; ++p)
    for (int g = kAutumnFirst; g <= kAutumnLast; ++g)
      fall_sum += met.tavg_ra[years.met_index(p, g)];
  const double t_fall = fall_sum / (years.count * (kAutumnLast - kAutumnFirst + 1));

  for (int p = 0; p < years.count; ++p) {
    int onday = -1;
    int offday = -1;
    double heat = 0.0;
    for (int g = 0; g < kYearDays; ++g) {
      const std::size_t d = years.met_index(p, g);
      const double t = met.tavg_ra[d];
      if (onday < 0) {
        if (t > 0.0)
          heat = heat + t;
        if (heat >= heat_crit)
          onday = g;
      }
      if (onday >= 0 && offday < 0 && g >= kFallSearchFirst &&
          (t <= 2.0 || (met.dayl[d] <= 39300.0 && t <= t_fall)))
        offday = g;
    }
    if (onday < 0) {
      onday_arr[p] = -1;
      offday_arr[p] = -1;
      continue;
    }
    onday = early_onday(onday);
    offday =
        (offday >= 0 && offday <= kYearDays - 1 - kPhenShift) ? offday + kPhenShift : kYearDays - 1;
    separate_days(onday, offday);
    onday_arr[p] = onday;
    offday_arr[p] = offday;
  }
}

// Non-woody deciduous stands: leaves come out once both the soil temperature
// sum and the precipitation sum reach their critical values; they fall on the
// first day, 30 days or more later, that ends a dry month, starts a dry week
// and is hot, or, after day 182, on which the smoothed minimum temperature is
// at most its mean. Returns false when the smoothing failed.
bool nonwoody_days(message_sink& msg, const metarr& met, const PhenYears& years, double tavg_mean,
                   std::vector<int>& onday_arr, std::vector<int>& offday_arr) {
  bool ok = true;
  // The ratio tends to 1 for a warm site; its numerator overflows before that.
  const double e = std::exp(32.9 * (tavg_mean - 9.0));
  const double numerator = 481.0 * (e - 1.0);
  const double tsum_crit = std::isfinite(numerator) ? 900.0 + numerator / (e + 1.0) : 900.0 + 481.0;

  const int ndays = years.metyears * kYearDays;
  double prcp_sum = 0.0;
  for (int d = 0; d < ndays; ++d) prcp_sum += met.prcp[d];
  const double prcp_crit = 0.15 * prcp_sum / (years.metyears * kYearDays * kDaysPerYearInv);

  double tmax_sum = 0.0;
  double tmin_sum = 0.0;
  for (int p = 0; p < years.count; ++p) {
    double year_max = -1000.0;
    for (int g = 0; g < kYearDays; ++g) {
      const std::size_t d = years.met_index(p, g);
      if (met.tmax[d] > year_max)
        year_max = met.tmax[d];
      tmin_sum += met.tmin[d];
    }
    tmax_sum += year_max;
  }
  const double tmax_crit = 0.92 * (tmax_sum / years.count);
  const double tmin_mean = tmin_sum / (years.count * kYearDays);

  std::array<double, kYearDays> prcp{};
  std::array<double, kYearDays> tmin{};
  std::array<double, kYearDays> tmax{};
  std::array<double, kYearDays> tmin_smooth{};
  for (int p = 0; p < years.count; ++p) {
    for (int g = 0; g < kYearDays; ++g) {
      const std::size_t d = years.met_index(p, g);
      prcp[g] = met.prcp[d];
      tmin[g] = met.tmin[d];
      tmax[g] = met.tmax[d];
    }
    int onday = -1;
    double tsum = 0.0;
    double psum = 0.0;
    for (int g = 0; g < kYearDays && onday < 0; ++g) {
      const double t = met.tavg_ra[years.met_index(p, g)];
      if (t > 0.0)
        tsum = tsum + t;
      psum = psum + prcp[g];
      if (tsum >= tsum_crit && psum >= prcp_crit)
        onday = g;
    }
    if (onday < 0) {
      onday_arr[p] = -1;
      offday_arr[p] = -1;
      continue;
    }
    if (boxcar_smooth(msg, tmin.data(), tmin_smooth.data(), kYearDays, 3, 0)) {
      msg.print("Error in prephenology() call to boxcar()\n");
      ok = false;
    }
    int offday = -1;
    for (int k = onday + 30; k < kYearDays && offday < 0; ++k) {
      const int j = k - 30;
      double month_prcp = 0.0;
      for (int i = j; i <= k; ++i) month_prcp += prcp[i];
      const int week_end = k + 6 < kYearDays - 1 ? k + 6 : kYearDays - 1;
      double week_prcp = 0.0;
      for (int i = k; i <= week_end; ++i) week_prcp += prcp[i];
      const bool dry_and_hot = month_prcp < 1.14 && week_prcp < 0.97 && tmax[k] > tmax_crit;
      if (dry_and_hot || (j > 152 && tmin_smooth[k] <= tmin_mean))
        offday = k;
    }
    onday = early_onday(onday);
    if (offday < 0)
      offday = kYearDays - 1;
    separate_days(onday, offday);
    onday_arr[p] = onday;
    offday_arr[p] = offday;
  }
  return ok;
}

}  // namespace

int prephenology(message_sink& msg, const control& ctrl, const epconst& epc, const siteconst& sitec,
                 const metarr& metarr, phenarray& phenarr) {
  if (ctrl.metyears < 1) {
    msg.print(
        "Error: metyears = %d, the phenological calendar needs at least one met year, "
        "prephenology()\n",
        ctrl.metyears);
    return 1;
  }
  const std::size_t ndays = static_cast<std::size_t>(ctrl.metyears) * kYearDays;
  for (const Counter& c : kCounters) {
    try {
      (phenarr.*c.record).assign(ndays, 0);
    } catch (const std::bad_alloc&) {
      msg.print("%s", c.alloc_error);
      return 1;
    }
  }
  std::vector<int> onday_arr;
  std::vector<int> offday_arr;
  try {
    onday_arr.assign(ctrl.metyears + 1, -1);
  } catch (const std::bad_alloc&) {
    msg.print("Error allocating for onday_arr, prephenology()\n");
    return 1;
  }
  try {
    offday_arr.assign(ctrl.metyears + 1, -1);
  } catch (const std::bad_alloc&) {
    msg.print("Error allocating for offday_arr, prephenology()\n");
    return 1;
  }

  const bool south = sitec.lat < 0.0;
  const PhenYears years{ctrl.metyears, south, south ? ctrl.metyears + 1 : ctrl.metyears};
  bool ok = true;

  if (epc.evergreen != 0 || epc.phenology_flag == 0) {
    // One template year serves every phenological year.
    YearCalendar cal;
    const bool no_season = epc.phenology_flag == 0 && epc.onday == -1 && epc.offday == -1;
    if (no_season) {
      // all counters stay 0: no growth, transfer or litterfall, evergreen or not
    } else if (epc.evergreen != 0) {
      evergreen_calendar(cal);
    } else {
      if (epc.onday < 0 || epc.onday >= kYearDays || epc.offday < 0 || epc.offday >= kYearDays) {
        msg.print(
            "Error: onday = %d\toffday = %d\tboth must be days of the year from 0 to 364 "
            "(or both -1), prephenology()\n",
            epc.onday, epc.offday);
        return 1;
      }
      int onday = epc.onday;
      int offday = epc.offday;
      separate_days(onday, offday);
      ok = season_calendar(msg, onday, offday, epc, 0, cal);
    }
    for (int p = 0; p < years.count; ++p) copy_year(cal, years, p, phenarr);
    return ok ? 0 : 1;
  }

  // Each phenological year predicted from its weather.
  const std::vector<double>* used[] = {&metarr.tmax, &metarr.tmin, &metarr.prcp,
                                       &metarr.dayl, &metarr.tavg, &metarr.tavg_ra};
  for (const std::vector<double>* values : used) {
    if (values->size() < ndays) {
      msg.print("Error: the met arrays hold fewer than %zu days, prephenology()\n", ndays);
      return 1;
    }
  }
  const double tavg_mean = met_mean_tavg(metarr, ctrl.metyears);
  if (epc.woody != 0)
    woody_days(metarr, years, tavg_mean, onday_arr, offday_arr);
  else
    ok = nonwoody_days(msg, metarr, years, tavg_mean, onday_arr, offday_arr);

  for (int p = 0; p < years.count; ++p) {
    YearCalendar cal;
    if (onday_arr[p] != -1 || offday_arr[p] != -1) {
      if (!season_calendar(msg, onday_arr[p], offday_arr[p], epc, p, cal))
        ok = false;
    }
    copy_year(cal, years, p, phenarr);
  }
  return ok ? 0 : 1;
}

// What the daily loop indexes must be there.
#include <climits>
#include <cstdio>

#include "engine.h"
#include "engine_internal.h"
#include "init.h"

int loop_preconditions(message_sink& msg, const control& ctrl, const co2control& co2,
                       const ndepcontrol& ndepctrl, const metarr& metarr, const output_map& map) {
  if (ctrl.metyears < 1) {
    msg.print("Error: the met record holds %d years, at least 1 is needed\n", ctrl.metyears);
    return 1;
  }
  const std::size_t days = static_cast<std::size_t>(ctrl.metyears) * 365;
  for (const std::vector<double>* a :
       {&metarr.tmax, &metarr.tmin, &metarr.prcp, &metarr.vpd, &metarr.swavgfd, &metarr.par,
        &metarr.dayl, &metarr.tavg, &metarr.tavg_ra}) {
    if (a->size() < days) {
      msg.print("Error: the met arrays hold fewer than %zu days\n", days);
      return 1;
    }
  }
  if (ctrl.spinup) {
    // A spinup reads the CO2 of the year within the block and never the
    // N-deposition array; the CO2 reader reads simyears values.
    const int nblock = spinup_nblock(ctrl.metyears);
    if (co2.varco2 && co2.co2ppm_array.size() < static_cast<std::size_t>(nblock)) {
      msg.print(
          "Error: a spinup with variable CO2 needs %d annual CO2 values (one per year of its "
          "%d-year blocks), but only %zu were read: set simyears in TIME_DEFINE to at least %d\n",
          nblock, nblock, co2.co2ppm_array.size(), nblock);
      return 1;
    }
  }
  if (!calendar_years_hold(ctrl.spinup, ctrl.simstartyear, ctrl.simyears)) {
    msg.print("Error: the calendar years from %d over %d simulation years pass the year %d\n",
              ctrl.simstartyear, ctrl.simyears, INT_MAX);
    return 1;
  }
  const std::size_t years =
      ctrl.simyears > 0 && !ctrl.spinup ? static_cast<std::size_t>(ctrl.simyears) : 0;
  if (co2.varco2 && co2.co2ppm_array.size() < years) {
    msg.print("Error: the annual CO2 array holds fewer than %zu years\n", years);
    return 1;
  }
  if (ndepctrl.doramp == 1 && ndepctrl.ndep_array.size() < years) {
    msg.print("Error: the annual N deposition array holds fewer than %zu years\n", years);
    return 1;
  }
  const struct {
    int wanted;
    int count;
    const int* codes;
  } lists[] = {{ctrl.dodaily || ctrl.domonavg || ctrl.doannavg, ctrl.ndayout, ctrl.daycodes},
               {ctrl.doannual, ctrl.nannout, ctrl.anncodes}};
  for (const auto& list : lists) {
    if (!list.wanted)
      continue;
    if (list.count < 0 || (list.count > 0 && list.codes == nullptr)) {
      msg.print("Error: %d output codes cannot be read\n", list.count);
      return 1;
    }
    for (int i = 0; i < list.count; ++i) {
      const int code = list.codes[i];
      if (code < 0 || code >= kOutputMapSize || map[code] == nullptr) {
        msg.print("Error: output code %d names no variable of the output map\n", code);
        return 1;
      }
    }
  }
  return 0;
}

// The start of a simulated year, shared by the normal run and the spinup: the
// met record starts over after its last year, and the year's CO2 is set once
// for all its days.
#include <cstdio>

#include "loop_records.h"

void loop_year_start(const simin& simin, loop_records& r, int shown_year, int co2_year,
                     bool announce_reset) {
  const control& ctrl = simin.ctrl;
  const co2control& co2 = simin.co2;
  r.month = 0;
  if (r.metyr == ctrl.metyears) {
    if (announce_reset && ctrl.onscreen)
      std::printf("Resetting met data for cyclic input\n");
    r.metyr = 0;
  }
  if (ctrl.onscreen)
    std::printf("Year: %6d\n", shown_year);
  r.epv.ytd_maxplai = 0.0;
  r.metv.co2 = co2.varco2 == 0 ? co2.co2ppm : co2.co2ppm_array[co2_year];
}

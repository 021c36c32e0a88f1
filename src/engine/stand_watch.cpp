// What a run sees of its stand: a day's leaf, fine-root and vegetation
// carbon, leaf area and water, and each year's end.
#include <algorithm>

#include "engine_internal.h"

int stand_watch_day(const loop_records& r, stand_watch& w) {
  stand_year& y = w.year;
  y.live_c = std::max(y.live_c, r.cs.leafc + r.cs.frootc);
  y.vegc = std::max(y.vegc, r.summary.vegc);
  y.max_lai = std::max(y.max_lai, r.epv.proj_lai);
  y.outflow += r.wf.soilw_outflow;
  y.prcp += r.metv.prcp;
  return 0;
}

int stand_watch_year_end(const loop_records& r, stand_watch& w) {
  const stand_year& y = w.year;
  const bool dead = !(y.live_c > 0.0) || !(y.vegc > 0.0);
  if (!dead) {
    w.dead_from = -1;
  } else if (w.dead_from < 0) {
    w.dead_from = w.years;
    w.dead_by_vegc = y.live_c > 0.0;
  }
  if (y.max_lai > w.max_lai || w.max_lai_year < 0) {
    w.max_lai = y.max_lai;
    w.max_lai_year = w.years;
  }
  const double sminn = r.ns.sminn;
  w.sminn_rising_years = w.years > 0 && sminn > w.sminn_end ? w.sminn_rising_years + 1 : 0;
  w.sminn_end = sminn;
  w.last = y;
  w.year = stand_year{};
  w.years = w.years + 1;
  return 0;
}

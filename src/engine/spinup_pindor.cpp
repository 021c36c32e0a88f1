// The spinup run.
#include "engine.h"
#include "engine_internal.h"

int spinup_pindor(message_sink& msg, const simin& simin, simout& simout) {
  const control& ctrl = simin.ctrl;

  loop_records r;
  spinup_state sp;
  loop_setup(msg, simin, r);
  // The setup has checked that the met record holds at least one year.
  sp.nblock = r.ok ? spinup_nblock(ctrl.metyears) : 0;

  bool done = !r.ok;
  while (!done) {
    sp.block_year = 0;
    while (r.ok && sp.block_year < sp.nblock) {
      sp.nsupp_weight = 1 - static_cast<double>(sp.block_year) / sp.nblock;
      if (sp.phase == spinup_phase::supplemented) {
        sp.soilc_sum1 = 0.0;
        sp.soilc_sum2 = 0.0;
        sp.totalc_sum1 = 0.0;
        sp.totalc_sum2 = 0.0;
      }
      // The met record starts over silently; the year line counts spinup years.
      loop_year_start(msg, simin, r, sp.spinyears, sp.block_year, false);
      r.daily_ndep = simin.sitec.ndep * kDaysPerYearInv;
      const n_supplement supply{
          sp.steady == 0 && sp.supplement == 1 && sp.phase == spinup_phase::supplemented,
          sp.nsupp_weight};

      for (r.yday = 0; r.ok && r.yday < 365; ++r.yday) {
        simulate_day(msg, simin, simout, r, sp.block_year, supply);
        if (sp.phase == spinup_phase::first_sum) {
          sp.soilc_sum1 += r.summary.soilc;
          sp.totalc_sum1 += r.summary.totalc;
        } else if (sp.phase == spinup_phase::second_sum) {
          sp.soilc_sum2 += r.summary.soilc;
          sp.totalc_sum2 += r.summary.totalc;
        }
        stand_watch_day(r, simout.watch);
        r.first_balance = 0;
      }

      if (r.ok && annual_output(msg, ctrl, r.map, r.annarr.get(), simout.annout, sp.block_year))
        r.ok = 0;
      stand_watch_year_end(r, simout.watch);
      r.metyr = r.metyr + 1;
      sp.spinyears = sp.spinyears + 1;
      sp.block_year = sp.block_year + 1;
    }
    if (!r.ok)
      break;
    done = spinup_block_end(sp, ctrl.maxspinyears);
  }

  simout.spinup_years = sp.spinyears;
  simout.spinup_steady = sp.steady == 1 && sp.confirmed == 1 ? 1 : 0;
  simout.spinup_soilc_trend = sp.trend;
  if (sp.nblock > 0)
    simout.spinup_resid_trend =
        (sp.totalc_sum2 / (365 * sp.nblock) - sp.totalc_sum1 / (365 * sp.nblock)) / sp.nblock;
  return loop_finish(msg, ctrl, r, simout, sp.block_year - 1);
}

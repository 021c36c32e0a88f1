// The spinup run: the block loop, and before it, for the semi-analytic
// method, the passes that solve the steady state of the slow pools.
#include <cmath>

#include "engine.h"
#include "engine_internal.h"

namespace {

// A pass runs whole met cycles, at least this many years, so that the
// vegetation answers the soil set by the pass before.
constexpr int kLeastPassYears = 5;
// Passes until the vegetation settles; past them the block loop goes on alone.
constexpr int kMostPasses = 12;
// The vegetation has settled when its mean carbon changes by less than this
// share from one pass to the next.
constexpr double kSettledVegetation = 0.01;

// One spinup year: its start, 365 days, the annual output and the counters.
// The daily soil and total carbon go to the sums of the measured blocks;
// a pass's sums, when given, get the slow pools and their fluxes.
void spinup_year(message_sink& msg, const simin& simin, simout& simout, loop_records& r,
                 spinup_state& sp, spinup_pass_sums* pass) {
  const control& ctrl = simin.ctrl;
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
  const n_supplement supply{pass == nullptr && sp.steady == 0 && sp.supplement == 1 &&
                                sp.phase == spinup_phase::supplemented,
                            sp.nsupp_weight};

  for (r.yday = 0; r.ok && r.yday < 365; ++r.yday) {
    if (pass != nullptr)
      spinup_pass_day_start(*pass, r.cs, r.ns);
    simulate_day(msg, simin, simout, r, sp.block_year, supply);
    if (pass != nullptr) {
      spinup_pass_day_end(*pass, r.cf, r.nf, r.summary);
    } else if (sp.phase == spinup_phase::first_sum) {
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

// The block loop, from the state and flags it is given, until it stops.
void spinup_blocks(message_sink& msg, const simin& simin, simout& simout, loop_records& r,
                   spinup_state& sp) {
  bool done = !r.ok;
  while (!done) {
    sp.block_year = 0;
    while (r.ok && sp.block_year < sp.nblock) spinup_year(msg, simin, simout, r, sp, nullptr);
    if (!r.ok)
      break;
    done = spinup_block_end(sp, simin.ctrl.maxspinyears);
  }
}

// The passes of the semi-analytic method: each runs whole met cycles from
// where the last left the stand, then sets the slow pools to the steady
// state of its mean fluxes, until the vegetation no longer changes from one
// pass to the next (its N supply follows the soil). The solve then stands
// for a passing steady-state test: the block loop goes on with steady 1 and
// no supplement, so that its next test confirms it. When the steady state
// cannot be solved, or the vegetation does not settle, the block loop goes
// on from where the stand is with its flags as at the start.
void spinup_passes(message_sink& msg, const simin& simin, simout& simout, loop_records& r,
                   spinup_state& sp, spinup_pass_sums& sums) {
  const int metyears = simin.ctrl.metyears;
  const int pass_years = metyears * ((kLeastPassYears + metyears - 1) / metyears);
  double last_vegc = 0.0;
  double last_change = 0.0;
  int growing = 0;  // passes in a row whose change exceeded the one before
  for (int pass = 0; pass < kMostPasses; ++pass) {
    spinup_pass_start(sums, r.cs, r.ns);
    for (sp.block_year = 0; r.ok && sp.block_year < pass_years;)
      spinup_year(msg, simin, simout, r, sp, &sums);
    if (!r.ok)
      return;
    simout.spinup_pass_years += pass_years;
    spinup_pass_end(sums, r.cs, r.ns);
    if (const char* why = spinup_solve(sums, simin.epc.woody, r.cs, r.ns)) {
      simout.spinup_fallback = why;
      return;
    }
    simout.spinup_passes = simout.spinup_passes + 1;
    // The pools were set: the balance checks start again from here.
    r.first_balance = 1;

    const double vegc = sums.vegc / sums.days;
    // A stand without plants has settled at once.
    const double change = pass == 0           ? 1.0
                          : vegc == last_vegc ? 0.0
                                              : std::fabs(vegc - last_vegc) / std::fabs(last_vegc);
    if (pass > 0 && change < kSettledVegetation) {
      sp.steady = 1;
      sp.supplement = 0;
      return;
    }
    growing = pass > 1 && !(change <= last_change) ? growing + 1 : 0;
    if (growing == 2) {
      simout.spinup_fallback = "a pass that moved the vegetation away from a steady state";
      return;
    }
    last_vegc = vegc;
    last_change = change;
  }
  simout.spinup_fallback = "a vegetation that had not settled after the most passes";
}

}  // namespace

int spinup_pindor(message_sink& msg, const simin& simin, simout& simout, spinup_method method) {
  const control& ctrl = simin.ctrl;

  loop_records r;
  spinup_state sp;
  spinup_pass_sums pass_sums;
  loop_setup(msg, simin, r);
  // The setup has checked that the met record holds at least one year.
  sp.nblock = r.ok ? spinup_nblock(ctrl.metyears) : 0;

  if (r.ok && method == spinup_method::semi_analytic)
    spinup_passes(msg, simin, simout, r, sp, pass_sums);
  spinup_blocks(msg, simin, simout, r, sp);

  simout.spinup_years = sp.spinyears;
  simout.spinup_steady = sp.steady == 1 && sp.confirmed == 1 ? 1 : 0;
  simout.spinup_soilc_trend = sp.trend;
  if (sp.nblock > 0)
    simout.spinup_resid_trend =
        (sp.totalc_sum2 / (365 * sp.nblock) - sp.totalc_sum1 / (365 * sp.nblock)) / sp.nblock;
  return loop_finish(msg, ctrl, r, simout, sp.block_year - 1);
}

int spinup_pindor(message_sink& msg, const simin& simin, simout& simout) {
  return spinup_pindor(msg, simin, simout, spinup_method::specified);
}

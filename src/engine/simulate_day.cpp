// One simulated day of either loop, every step in its fixed order.
#include <cstdio>

#include "carbon_nitrogen.h"
#include "engine_internal.h"
#include "met.h"
#include "phenology.h"
#include "water.h"

namespace {

// A failed balance check also names the day in the met record.
void fail_on_day(message_sink& msg, int& ok, const char* message, int metday) {
  fail_step(msg, ok, message);
  msg.print("%d\n", metday);
}

// The terms of the day's weather: computed on the met day's first visit,
// then taken from the table.
const met_day_terms& weather_terms(loop_records& r) {
  // A reference into the table, so the terms filled in below are kept for the next visit to the
  // same met day. It holds as long as the table is not resized.
  met_day_terms& terms = r.met_terms[static_cast<std::size_t>(r.metday)];
  // When the met record cycles, the stored terms are reused without looking at metv again. They
  // may therefore depend only on the weather that wxfill supplies, not on anything that changes
  // from one cycle to the next.
  if (!terms.known) {
    terms.air = day_air_terms(r.metv);
    terms.temperature = day_temperature_response(r.metv);
    terms.known = true;
  }
  return terms;
}

}  // namespace

// A failed step sets ok to 0 and each later guarded step is skipped, so the order of the failure
// tests decides which message appears. The caller sets yday and metyr beforehand and stops its
// loop on r.ok.
void simulate_day(message_sink& msg, const simin& simin, const simout& simout, loop_records& r,
                  int out_year, n_supplement supply) {
  const control& ctrl = simin.ctrl;
  const siteconst& sitec = simin.sitec;
  const epconst& epc = simin.epc;
  metvar& metv = r.metv;
  wstate& ws = r.ws;
  cstate& cs = r.cs;
  nstate& ns = r.ns;
  wflux& wf = r.wf;
  cflux& cf = r.cf;
  nflux& nf = r.nf;
  epvar& epv = r.epv;
  // A reference, so a failure here is seen by the caller's loop through r.ok.
  int& ok = r.ok;

  // Pools below their thresholds become exactly 0.0 here, which lets the later tests compare
  // snowpack and leaf carbon with 0.0 directly.
  if (ok && precision_control(ws, cs, ns))
    fail_step(msg, ok, "Error in call to precision_control() from pindor()\n");
  // Met year 2 and day 10 give 2 * 365 + 10 = 740.
  r.metday = r.metyr * 365 + r.yday;
  // Several steps below are skipped on some days, such as rain routing on a dry day. Without this
  // reset their fluxes would keep the previous day's values and be applied again.
  wf = r.zero_wflux;
  cf = r.zero_cflux;
  nf = r.zero_nflux;
  if (ok && wxfill(simin.metarr, metv, r.metday))
    fail_step(msg, ok, "Error in wxfill() from pindor()\n");
  // The terms of the day's weather that the evaporation, respiration and
  // photosynthesis routines share.
  const met_day_terms none{};
  // After a failure the table is left alone, since metv may not hold this day's weather and wrong
  // terms would be stored for good. The reference then binds to the empty terms, which no later
  // step reads because each is guarded by ok.
  const met_day_terms& weather = ok ? weather_terms(r) : none;
  // Has to follow weather_terms: the correction depends on the snowpack, which differs between
  // visits to the same met day and must not enter the stored terms.
  if (ok)
    metv.tsoil = soil_temperature_correction(metv.tsoil, r.tair_avg, ws.snowpack);
  if (ok && dayphen(msg, r.phenarr, r.phen, r.metday))
    fail_step(msg, ok, "Error in dayphen() from pindor()\n");
  // Set on the day when one day of litterfall remains; the flag triggers annual_rates and is
  // passed to the carbon and nitrogen updates below.
  const int annual_alloc = r.phen.remdays_litfall == 1.0 ? 1 : 0;
  if (ok && phenology(msg, epc, r.phen, epv, cs, cf, ns, nf))
    fail_step(msg, ok, "Error in phenology() from pindor()\n");
  if (ok && radtrans(msg, cs, epc, metv, epv, sitec.sw_alb))
    fail_step(msg, ok, "Error in radtrans() from pindor()\n");
  // Tested after radtrans, which is given epv, so the maximum follows the day's leaf area.
  if (ok && epv.proj_lai > epv.ytd_maxplai)
    epv.ytd_maxplai = epv.proj_lai;
  // On a day without precipitation the routed fluxes stay at the zeros copied in above.
  if (ok && metv.prcp != 0.0 && prcp_route(metv, epc.int_coef, epv.all_lai, wf))
    fail_step(msg, ok, "Error in prcp_route() from pindor()\n");
  if (ok && ws.snowpack != 0.0 && snowmelt(metv, wf, ws.snowpack))
    fail_step(msg, ok, "Error in snowmelt() from pindor()\n");
  if (ok && ws.snowpack == 0.0 && baresoil_evap(metv, weather.air, wf, &epv.dsr))
    fail_step(msg, ok, "Error in baresoil_evap() from pindor()\n");
  // Fills psi and vwc from the soil water before the pools are updated; the canopy and
  // decomposition steps after it receive them in epv.
  if (ok && soilpsi(sitec, ws.soilwater, &epv.psi, &epv.vwc))
    fail_step(msg, ok, "Error in soilpsi() from pindor()\n");
  if (ok && m_resp(cs, ns, epc, metv, cf, epv, weather.temperature))
    fail_step(msg, ok, "Error in m_resp() from pindor()\n");
  if (ok && cs.leafc != 0.0 && metv.dayl != 0.0 &&
      canopy_et(msg, metv, weather.air, epc, epv, wf, 1))
    fail_step(msg, ok, "Error in canopy_et() from pindor()\n");
  if (ok && canopy_photosynthesis(msg, epc, metv, r.phen, cs, epv, cf, r.psn_sun, r.psn_shade,
                                  weather.temperature))
    fail_step(msg, ok, "Error in photosynthesis() from pindor()\n");
  // Both inputs must be set after the morning reset, which would wipe them, and before the
  // nitrogen update that receives nf.
  nf.ndep_to_sminn = r.daily_ndep;
  nf.nfix_to_sminn = r.daily_nfix;
  if (ok && outflow(sitec, ws, wf))
    fail_step(msg, ok, "Error in outflow() from pindor\n");
  // r.pot links this step to the allocation that follows, so the two cannot be swapped.
  if (ok && decomp(metv.tsoil, epc, epv, sitec, cs, cf, ns, nf, r.pot, r.log_dry_over_sat))
    fail_step(msg, ok, "Error in decomp() from pindor\n");
  // pindor passes a default n_supplement, so a normal run takes the plain allocation. The weight
  // matters only when apply is set, and both branches share one failure message.
  if (ok && (supply.apply ? daily_allocation_spinup(cf, cs, nf, ns, epc, epv, r.pot, supply.weight)
                          : daily_allocation(cf, cs, nf, ns, epc, epv, r.pot)))
    fail_step(msg, ok, "Error in daily_allocation() from pindor\n");
  if (ok && annual_alloc == 1 && annual_rates(epc, epv))
    fail_step(msg, ok, "Error in annual_rates() from pindor()\n");
  if (ok && daily_growth_resp(epc, cf))
    fail_step(msg, ok, "Error in daily_growth_resp() from pindor\n");
  // The pools are updated only after the steps above have worked out the day's fluxes. Moving an
  // update earlier would let the remaining flux steps see a partly advanced state.
  if (ok && daily_water_state_update(msg, wf, ws))
    fail_step(msg, ok, "Error in daily_water_state_update() from pindor()\n");
  if (ok && daily_carbon_state_update(cf, cs, annual_alloc, epc.woody, epc.evergreen))
    fail_step(msg, ok, "Error in daily_carbon_state_update() from pindor()\n");
  if (ok && daily_nitrogen_state_update(nf, ns, annual_alloc, epc.woody, epc.evergreen))
    fail_step(msg, ok, "Error in daily_nitrogen_state_update() from pindor()\n");
  // Leaching and mortality come after the updates and so work on the pools as these have left
  // them.
  if (ok && nleaching(ns, nf, ws, wf))
    fail_step(msg, ok, "Error in nleaching() from pindor()\n");
  if (ok && mortality(epc, cs, cf, ns, nf))
    fail_step(msg, ok, "Error in mortality() from pindor()\n");
  // The balance checks follow mortality, the last step that is handed the pools to change.
  // r.balance carries over from day to day, and first_balance stays 1 until the caller clears it
  // after the first day.
  if (ok && check_water_balance(msg, ws, r.first_balance, r.balance)) {
    fail_on_day(msg, ok, "Error in check_water_balance() from pindor()\n", r.metday);
    // loop_finish passes this name on to simout. At most one balance is named, because the failure
    // also clears ok and so skips the other checks.
    r.failed_balance = "water";
  }
  if (ok && check_carbon_balance(msg, cs, r.first_balance, r.balance)) {
    fail_on_day(msg, ok, "Error in check_carbon_balance() from pindor()\n", r.metday);
    r.failed_balance = "carbon";
  }
  if (ok && check_nitrogen_balance(msg, ns, r.first_balance, r.balance)) {
    fail_on_day(msg, ok, "Error in check_nitrogen_balance() from pindor()\n", r.metday);
    r.failed_balance = "nitrogen";
  }
  // Must precede the output steps, since the output map can point into the summary record.
  if (ok && csummary(cf, cs, r.summary))
    fail_step(msg, ok, "Error in csummary() from pindor()\n");

  // Outputs of a day on which every step succeeded; a failed write has
  // printed its own message.
  if (ok && daily_output(msg, ctrl, r.map, r.dayarr.get(), simout.dayout, out_year, r.yday))
    ok = 0;
  // Uses the dayarr that daily_output has just filled, and advances r.month after a month's last
  // day.
  if (ok && monavg_output(msg, ctrl, r.dayarr.get(), r.monavgarr.get(), simout.monavgout, out_year,
                          r.yday, &r.month))
    ok = 0;
  if (ok && annavg_output(msg, ctrl, r.dayarr.get(), r.annavgarr.get(), simout.annavgout, out_year,
                          r.yday))
    ok = 0;
}

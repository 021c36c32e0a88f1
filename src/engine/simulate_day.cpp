// One day of the stand: the day's weather, phenology, radiation, the water
// cycle, respiration, evapotranspiration, photosynthesis, N inputs, outflow,
// decomposition, allocation, growth respiration, the state updates, leaching
// and mortality, then the three mass balances, the carbon summary and the
// day's outputs. Every step runs only while the run is sound.
#include <cstdio>

#include "loop_records.h"
#include "pindor_routines.h"

namespace {

// A failed balance check also names the day in the met record.
int fail_on_day(const char* message, int metday) {
  std::printf("%s", message);
  std::printf("%d\n", metday);
  return 0;
}

}  // namespace

void simulate_day(const simin& simin, const simout& simout, loop_records& r, int out_year,
                  n_supplement supply) {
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
  int& ok = r.ok;

  if (ok && precision_control(ws, cs, ns))
    ok = loop_fail("Error in call to precision_control() from pindor()\n");
  r.metday = r.metyr * 365 + r.yday;
  wf = r.zero_wflux;
  cf = r.zero_cflux;
  nf = r.zero_nflux;
  if (ok && wxfill(simin.metarr, metv, r.metday))
    ok = loop_fail("Error in wxfill() from pindor()\n");
  if (ok)
    metv.tsoil = soil_temperature_correction(metv.tsoil, r.tair_avg, ws.snowpack);
  if (ok && dayphen(r.phenarr, r.phen, r.metday))
    ok = loop_fail("Error in dayphen() from pindor()\n");
  const int annual_alloc = r.phen.remdays_litfall == 1.0 ? 1 : 0;
  if (ok && phenology(epc, r.phen, epv, cs, cf, ns, nf))
    ok = loop_fail("Error in phenology() from pindor()\n");
  if (ok && radtrans(cs, epc, metv, epv, sitec.sw_alb))
    ok = loop_fail("Error in radtrans() from pindor()\n");
  if (ok && epv.proj_lai > epv.ytd_maxplai)
    epv.ytd_maxplai = epv.proj_lai;
  if (ok && metv.prcp != 0.0 && prcp_route(metv, epc.int_coef, epv.all_lai, wf))
    ok = loop_fail("Error in prcp_route() from pindor()\n");
  if (ok && ws.snowpack != 0.0 && snowmelt(metv, wf, ws.snowpack))
    ok = loop_fail("Error in snowmelt() from pindor()\n");
  if (ok && ws.snowpack == 0.0 && baresoil_evap(metv, wf, &epv.dsr))
    ok = loop_fail("Error in baresoil_evap() from pindor()\n");
  if (ok && soilpsi(sitec, ws.soilwater, &epv.psi, &epv.vwc))
    ok = loop_fail("Error in soilpsi() from pindor()\n");
  if (ok && m_resp(cs, ns, epc, metv, cf, epv))
    ok = loop_fail("Error in m_resp() from pindor()\n");
  if (ok && cs.leafc != 0.0 && metv.dayl != 0.0 && canopy_et(metv, epc, epv, wf, 1))
    ok = loop_fail("Error in canopy_et() from pindor()\n");
  if (ok && canopy_photosynthesis(epc, metv, r.phen, cs, epv, cf, r.psn_sun, r.psn_shade))
    ok = loop_fail("Error in photosynthesis() from pindor()\n");
  nf.ndep_to_sminn = r.daily_ndep;
  nf.nfix_to_sminn = r.daily_nfix;
  if (ok && outflow(sitec, ws, wf))
    ok = loop_fail("Error in outflow() from pindor\n");
  if (ok && decomp(metv.tsoil, epc, epv, sitec, cs, cf, ns, nf, r.pot))
    ok = loop_fail("Error in decomp() from pindor\n");
  if (ok && (supply.apply ? daily_allocation_spinup(cf, cs, nf, ns, epc, epv, r.pot, supply.weight)
                          : daily_allocation(cf, cs, nf, ns, epc, epv, r.pot)))
    ok = loop_fail("Error in daily_allocation() from pindor\n");
  if (ok && annual_alloc == 1 && annual_rates(epc, epv))
    ok = loop_fail("Error in annual_rates() from pindor()\n");
  if (ok && daily_growth_resp(epc, cf))
    ok = loop_fail("Error in daily_growth_resp() from pindor\n");
  if (ok && daily_water_state_update(wf, ws))
    ok = loop_fail("Error in daily_water_state_update() from pindor()\n");
  if (ok && daily_carbon_state_update(cf, cs, annual_alloc, epc.woody, epc.evergreen))
    ok = loop_fail("Error in daily_carbon_state_update() from pindor()\n");
  if (ok && daily_nitrogen_state_update(nf, ns, annual_alloc, epc.woody, epc.evergreen))
    ok = loop_fail("Error in daily_nitrogen_state_update() from pindor()\n");
  if (ok && nleaching(ns, nf, ws, wf))
    ok = loop_fail("Error in nleaching() from pindor()\n");
  if (ok && mortality(epc, cs, cf, ns, nf))
    ok = loop_fail("Error in mortality() from pindor()\n");
  if (ok && check_water_balance(ws, r.first_balance, r.balance))
    ok = fail_on_day("Error in check_water_balance() from pindor()\n", r.metday);
  if (ok && check_carbon_balance(cs, r.first_balance, r.balance))
    ok = fail_on_day("Error in check_carbon_balance() from pindor()\n", r.metday);
  if (ok && check_nitrogen_balance(ns, r.first_balance, r.balance))
    ok = fail_on_day("Error in check_nitrogen_balance() from pindor()\n", r.metday);
  if (ok && csummary(cf, cs, r.summary))
    ok = loop_fail("Error in csummary() from pindor()\n");

  // Outputs of a day on which every step succeeded; a failed write has
  // printed its own message.
  if (ok && daily_output(ctrl, r.map, r.dayarr.get(), simout.dayout, out_year, r.yday))
    ok = 0;
  if (ok && monavg_output(ctrl, r.dayarr.get(), r.monavgarr.get(), simout.monavgout, out_year,
                          r.yday, &r.month))
    ok = 0;
  if (ok &&
      annavg_output(ctrl, r.dayarr.get(), r.annavgarr.get(), simout.annavgout, out_year, r.yday))
    ok = 0;
}

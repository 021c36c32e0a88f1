// The normal simulation run: a given number of 365-day years, cycling through
// the met record, with every process of the stand called day by day in a
// fixed order, the three mass balances checked each day and the outputs fed.
#include <cstdio>
#include <memory>
#include <new>

#include "pindor_routines.h"

namespace {

// Prints the message of a failed step; the run is no longer sound.
int fail(const char* message) {
  std::printf("%s", message);
  return 0;
}

// A failed balance check also names the day in the met record.
int fail_on_day(const char* message, int metday) {
  std::printf("%s", message);
  std::printf("%d\n", metday);
  return 0;
}

// An output buffer of n floats, or null when it cannot be had.
std::unique_ptr<float[]> float_buffer(int n) {
  if (n < 0)
    return nullptr;
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(n)]());
}

}  // namespace

int pindor(const simin& simin, simout& simout) {
  // The loop's own working records start from the initial states of simin;
  // the controls, constants and input arrays are only read, in place.
  const control& ctrl = simin.ctrl;
  const ndepcontrol& ndepctrl = simin.ndepctrl;
  const co2control& co2 = simin.co2;
  const struct metarr& metarr = simin.metarr;
  wstate ws = simin.ws;
  const struct cinit& cinit = simin.cinit;
  cstate cs = simin.cs;
  nstate ns = simin.ns;
  const siteconst& sitec = simin.sitec;
  const epconst& epc = simin.epc;

  metvar metv{};
  wflux wf{};
  cflux cf{};
  nflux nf{};
  phenvar phen{};
  phenarray phenarr{};
  epvar epv{};
  psn psn_sun{};
  psn psn_shade{};
  struct summary summary {};
  decomp_potentials pot{};
  wflux zero_wflux{};
  cflux zero_cflux{};
  nflux zero_nflux{};
  balance_state balance{};
  annual_text_sums anntext_sums{};
  output_map map{};

  int ok = 1;
  int simyear = 0;
  int yday = 0;
  int metyr = 0;
  int metday = 0;
  int month = 0;
  int first_balance = 1;
  const double daily_nfix = sitec.nfix * kDaysPerYearInv;

  // Output buffers, each only when a file needs it.
  std::unique_ptr<float[]> dayarr, monavgarr, annavgarr, annarr;
  if (ok && (ctrl.dodaily || ctrl.domonavg || ctrl.doannavg) &&
      !(dayarr = float_buffer(ctrl.ndayout)))
    ok = fail("Error allocating for local daily output array in pindor()\n");
  if (ok && ctrl.domonavg && !(monavgarr = float_buffer(ctrl.ndayout)))
    ok = fail("Error allocating for monthly average output array in pindor()\n");
  if (ok && ctrl.doannavg && !(annavgarr = float_buffer(ctrl.ndayout)))
    ok = fail("Error allocating for annual average output array in pindor()\n");
  if (ok && ctrl.doannual && !(annarr = float_buffer(ctrl.nannout)))
    ok = fail("Error allocating for local annual output array in pindor()\n");

  // Setup.
  if (ok &&
      output_map_init(map, metv, ws, wf, cs, cf, ns, nf, phen, epv, psn_sun, psn_shade, summary))
    ok = fail("Error in call to output_map_init() from pindor()\n");
  if (ok && check_run_inputs(ctrl, co2, ndepctrl, metarr, map))
    ok = fail("Error in call to check_run_inputs() from pindor()\n");
  if (ok && make_zero_flux_struct(zero_wflux, zero_cflux, zero_nflux))
    ok = fail("Error in call to make_zero_flux_struct() from pindor()\n");
  if (ok && atm_pres(sitec.elev, &metv.pa))
    ok = fail("Error in atm_pres() from pindor()\n");
  if (ok && prephenology(ctrl, epc, sitec, metarr, phenarr))
    ok = fail("Error in call to prephenology(), from pindor()\n");
  const double tair_avg = ok ? met_mean_tavg(metarr, ctrl.metyears) : 0.0;
  if (ok && !ctrl.read_restart && firstday(epc, cinit, epv, phenarr, cs, ns))
    ok = fail("Error in call to firstday(), from pindor()\n");
  if (ok && ctrl.read_restart && restart_input(ctrl, ws, cs, ns, epv, &metyr, simin.restart))
    ok = fail("Error in call to restart_input() from pindor()\n");
  if (ok && zero_srcsnk(cs, ns, ws, summary))
    ok = fail("Error in call to zero_srcsnk(), from pindor()\n");

  while (ok && simyear < ctrl.simyears) {
    anntext_sums = annual_text_sums{};
    month = 0;
    if (metyr == ctrl.metyears) {
      if (ctrl.onscreen)
        std::printf("Resetting met data for cyclic input\n");
      metyr = 0;
    }
    if (ctrl.onscreen)
      std::printf("Year: %6d\n", ctrl.simstartyear + simyear);
    epv.ytd_maxplai = 0.0;
    metv.co2 = co2.varco2 == 0 ? co2.co2ppm : co2.co2ppm_array[simyear];
    const double annual_ndep = ndepctrl.doramp == 1 ? ndepctrl.ndep_array[simyear] : sitec.ndep;
    const double daily_ndep = annual_ndep * kDaysPerYearInv;

    for (yday = 0; ok && yday < 365; ++yday) {
      if (ok && precision_control(ws, cs, ns))
        ok = fail("Error in call to precision_control() from pindor()\n");
      metday = metyr * 365 + yday;
      wf = zero_wflux;
      cf = zero_cflux;
      nf = zero_nflux;
      if (ok && wxfill(metarr, metv, metday))
        ok = fail("Error in wxfill() from pindor()\n");
      if (ok)
        metv.tsoil = soil_temperature_correction(metv.tsoil, tair_avg, ws.snowpack);
      if (ok && dayphen(phenarr, phen, metday))
        ok = fail("Error in dayphen() from pindor()\n");
      const int annual_alloc = phen.remdays_litfall == 1.0 ? 1 : 0;
      if (ok && phenology(epc, phen, epv, cs, cf, ns, nf))
        ok = fail("Error in phenology() from pindor()\n");
      if (ok && radtrans(cs, epc, metv, epv, sitec.sw_alb))
        ok = fail("Error in radtrans() from pindor()\n");
      if (ok && epv.proj_lai > epv.ytd_maxplai)
        epv.ytd_maxplai = epv.proj_lai;
      if (ok && metv.prcp != 0.0 && prcp_route(metv, epc.int_coef, epv.all_lai, wf))
        ok = fail("Error in prcp_route() from pindor()\n");
      if (ok && ws.snowpack != 0.0 && snowmelt(metv, wf, ws.snowpack))
        ok = fail("Error in snowmelt() from pindor()\n");
      if (ok && ws.snowpack == 0.0 && baresoil_evap(metv, wf, &epv.dsr))
        ok = fail("Error in baresoil_evap() from pindor()\n");
      if (ok && soilpsi(sitec, ws.soilwater, &epv.psi, &epv.vwc))
        ok = fail("Error in soilpsi() from pindor()\n");
      if (ok && m_resp(cs, ns, epc, metv, cf, epv))
        ok = fail("Error in m_resp() from pindor()\n");
      if (ok && cs.leafc != 0.0 && metv.dayl != 0.0 && canopy_et(metv, epc, epv, wf, 1))
        ok = fail("Error in canopy_et() from pindor()\n");
      if (ok && canopy_photosynthesis(epc, metv, phen, cs, epv, cf, psn_sun, psn_shade))
        ok = fail("Error in photosynthesis() from pindor()\n");
      nf.ndep_to_sminn = daily_ndep;
      nf.nfix_to_sminn = daily_nfix;
      if (ok && outflow(sitec, ws, wf))
        ok = fail("Error in outflow() from pindor\n");
      if (ok && decomp(metv.tsoil, epc, epv, sitec, cs, cf, ns, nf, pot))
        ok = fail("Error in decomp() from pindor\n");
      if (ok && daily_allocation(cf, cs, nf, ns, epc, epv, pot))
        ok = fail("Error in daily_allocation() from pindor\n");
      if (ok && annual_alloc == 1 && annual_rates(epc, epv))
        ok = fail("Error in annual_rates() from pindor()\n");
      if (ok && daily_growth_resp(epc, cf))
        ok = fail("Error in daily_growth_resp() from pindor\n");
      if (ok && daily_water_state_update(wf, ws))
        ok = fail("Error in daily_water_state_update() from pindor()\n");
      if (ok && daily_carbon_state_update(cf, cs, annual_alloc, epc.woody, epc.evergreen))
        ok = fail("Error in daily_carbon_state_update() from pindor()\n");
      if (ok && daily_nitrogen_state_update(nf, ns, annual_alloc, epc.woody, epc.evergreen))
        ok = fail("Error in daily_nitrogen_state_update() from pindor()\n");
      if (ok && nleaching(ns, nf, ws, wf))
        ok = fail("Error in nleaching() from pindor()\n");
      if (ok && mortality(epc, cs, cf, ns, nf))
        ok = fail("Error in mortality() from pindor()\n");
      if (ok && check_water_balance(ws, first_balance, balance))
        ok = fail_on_day("Error in check_water_balance() from pindor()\n", metday);
      if (ok && check_carbon_balance(cs, first_balance, balance))
        ok = fail_on_day("Error in check_carbon_balance() from pindor()\n", metday);
      if (ok && check_nitrogen_balance(ns, first_balance, balance))
        ok = fail_on_day("Error in check_nitrogen_balance() from pindor()\n", metday);
      if (ok && csummary(cf, cs, summary))
        ok = fail("Error in csummary() from pindor()\n");

      // Outputs of a day on which every step succeeded; a failed write has
      // printed its own message.
      if (ok && daily_output(ctrl, map, dayarr.get(), simout.dayout, simyear, yday))
        ok = 0;
      if (ok && monavg_output(ctrl, dayarr.get(), monavgarr.get(), simout.monavgout, simyear, yday,
                              &month))
        ok = 0;
      if (ok && annavg_output(ctrl, dayarr.get(), annavgarr.get(), simout.annavgout, simyear, yday))
        ok = 0;
      annual_text_accumulate(metv, wf, epv, summary, anntext_sums);
      first_balance = 0;
    }

    if (ok && annual_output(ctrl, map, annarr.get(), simout.annout, simyear))
      ok = 0;
    annual_text_line(simout.anntext, ctrl.simstartyear + simyear, anntext_sums);
    metyr = metyr + 1;
    simyear = simyear + 1;
  }

  if (ok && ctrl.write_restart && restart_output(ctrl, ws, cs, ns, epv, metyr, simout.restart))
    ok = fail("Error in call to restart_output() from pindor()\n");
  if (ok && free_phenmem(phenarr))
    ok = fail("Error in free_phenmem() from pindor()\n");

  if (!ok) {
    std::printf("ERROR at year %d\n", simyear - 1);
    std::printf("ERROR at yday %d\n", yday - 1);
    return 1;
  }
  return 0;
}

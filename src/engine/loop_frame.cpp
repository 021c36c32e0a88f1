// The frame of a daily loop: its setup, the start of a year and the end of the run.
#include <cstdio>
#include <new>

#include "carbon_nitrogen.h"
#include "engine_internal.h"
#include "met.h"
#include "phenology.h"

namespace {

// An output buffer of n zeroed floats, or null when it cannot be had.
std::unique_ptr<float[]> float_buffer(int n) {
  if (n < 0)
    return nullptr;
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(n)]());
}

// The table of the met days' terms, none known yet.
bool met_terms_table(std::vector<met_day_terms>& table, int metyears) {
  try {
    table.assign(static_cast<std::size_t>(metyears) * 365, met_day_terms{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

int loop_setup(message_sink& msg, const simin& simin, loop_records& r) {
  const control& ctrl = simin.ctrl;
  r.ws = simin.ws;
  r.cs = simin.cs;
  r.ns = simin.ns;
  r.ok = 1;
  r.yday = 0;
  r.metyr = 0;

  // Output buffers, each only when a file needs it.
  if (r.ok && (ctrl.dodaily || ctrl.domonavg || ctrl.doannavg) &&
      !(r.dayarr = float_buffer(ctrl.ndayout)))
    fail_step(msg, r.ok, "Error allocating for local daily output array in pindor()\n");
  if (r.ok && ctrl.domonavg && !(r.monavgarr = float_buffer(ctrl.ndayout)))
    fail_step(msg, r.ok, "Error allocating for monthly average output array in pindor()\n");
  if (r.ok && ctrl.doannavg && !(r.annavgarr = float_buffer(ctrl.ndayout)))
    fail_step(msg, r.ok, "Error allocating for annual average output array in pindor()\n");
  if (r.ok && ctrl.doannual && !(r.annarr = float_buffer(ctrl.nannout)))
    fail_step(msg, r.ok, "Error allocating for local annual output array in pindor()\n");

  if (r.ok && output_map_init(r.map, r.metv, r.ws, r.wf, r.cs, r.cf, r.ns, r.nf, r.phen, r.epv,
                              r.psn_sun, r.psn_shade, r.summary))
    fail_step(msg, r.ok, "Error in call to output_map_init() from pindor()\n");
  // The message keeps the routine's earlier name, which hosts may match on.
  if (r.ok && loop_preconditions(msg, ctrl, simin.co2, simin.ndepctrl, simin.metarr, r.map))
    fail_step(msg, r.ok, "Error in call to check_run_inputs() from pindor()\n");
  if (r.ok && make_zero_flux_struct(r.zero_wflux, r.zero_cflux, r.zero_nflux))
    fail_step(msg, r.ok, "Error in call to make_zero_flux_struct() from pindor()\n");
  if (r.ok && atm_pres(msg, simin.sitec.elev, &r.metv.pa))
    fail_step(msg, r.ok, "Error in atm_pres() from pindor()\n");
  if (r.ok && prephenology(msg, ctrl, simin.epc, simin.sitec, simin.metarr, r.phenarr))
    fail_step(msg, r.ok, "Error in call to prephenology(), from pindor()\n");
  if (r.ok)
    r.tair_avg = met_mean_tavg(simin.metarr, ctrl.metyears);
  if (r.ok && !ctrl.read_restart && firstday(simin.epc, simin.cinit, r.epv, r.phenarr, r.cs, r.ns))
    fail_step(msg, r.ok, "Error in call to firstday(), from pindor()\n");
  if (r.ok && ctrl.read_restart &&
      restart_input(msg, ctrl, r.ws, r.cs, r.ns, r.epv, &r.metyr, simin.restart))
    fail_step(msg, r.ok, "Error in call to restart_input() from pindor()\n");
  if (r.ok && zero_srcsnk(r.cs, r.ns, r.ws, r.summary))
    fail_step(msg, r.ok, "Error in call to zero_srcsnk(), from pindor()\n");

  // The N fixation, the soil's water potential range and the terms of each
  // met day never change during a run.
  r.daily_nfix = simin.sitec.nfix * kDaysPerYearInv;
  r.log_dry_over_sat = decomp_log_dry_over_sat(simin.sitec);
  if (r.ok && !met_terms_table(r.met_terms, ctrl.metyears))
    fail_step(msg, r.ok, "Error allocating for the met day terms in pindor()\n");
  r.first_balance = 1;
  r.yday = 0;
  return r.ok;
}

void loop_year_start(message_sink& msg, const simin& simin, loop_records& r, int shown_year,
                     int co2_year, bool announce_reset) {
  const control& ctrl = simin.ctrl;
  const co2control& co2 = simin.co2;
  if (simin.cancel != nullptr && simin.cancel->load(std::memory_order_relaxed)) {
    msg.print("Error: the run was cancelled at the start of year %d\n", shown_year);
    r.cancelled = true;
    r.ok = 0;
    return;
  }
  r.month = 0;
  if (r.metyr == ctrl.metyears) {
    if (announce_reset && ctrl.onscreen)
      msg.print("Resetting met data for cyclic input\n");
    r.metyr = 0;
  }
  if (ctrl.onscreen)
    msg.print("Year: %6d\n", shown_year);
  r.epv.ytd_maxplai = 0.0;
  r.metv.co2 = co2.varco2 == 0 ? co2.co2ppm : co2.co2ppm_array[co2_year];
}

int loop_finish(message_sink& msg, const control& ctrl, loop_records& r, simout& simout,
                int error_year) {
  simout.failed_balance = r.failed_balance;
  if (r.ok && ctrl.write_restart &&
      restart_output(ctrl, r.ws, r.cs, r.ns, r.epv, r.metyr, simout.restart))
    fail_step(msg, r.ok, "Error in call to restart_output() from pindor()\n");
  if (r.ok && free_phenmem(r.phenarr))
    fail_step(msg, r.ok, "Error in free_phenmem() from pindor()\n");
  if (r.ok)
    return 0;
  if (r.cancelled)
    return 1;  // its message said where
  msg.print("ERROR at year %d\n", error_year);
  msg.print("ERROR at yday %d\n", r.yday - 1);
  return 1;
}

int try_loop_setup(message_sink& msg, const simin& simin) {
  loop_records r;
  if (loop_setup(msg, simin, r))
    return 0;
  simout unused;
  return loop_finish(msg, simin.ctrl, r, unused, -1);
}

// Setup of a daily loop, before its first day: the output buffers, the output
// map, the checks of what the loop will index, the zero flux templates, the
// air pressure, the phenological calendar, the mean air temperature of the met
// record, and the initial state, from the first-day rules or a restart record.
#include <new>

#include "loop_records.h"
#include "pindor_routines.h"

namespace {

// An output buffer of n zeroed floats, or null when it cannot be had.
std::unique_ptr<float[]> float_buffer(int n) {
  if (n < 0)
    return nullptr;
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(n)]());
}

}  // namespace

int loop_setup(const simin& simin, loop_records& r) {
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
    r.ok = loop_fail("Error allocating for local daily output array in pindor()\n");
  if (r.ok && ctrl.domonavg && !(r.monavgarr = float_buffer(ctrl.ndayout)))
    r.ok = loop_fail("Error allocating for monthly average output array in pindor()\n");
  if (r.ok && ctrl.doannavg && !(r.annavgarr = float_buffer(ctrl.ndayout)))
    r.ok = loop_fail("Error allocating for annual average output array in pindor()\n");
  if (r.ok && ctrl.doannual && !(r.annarr = float_buffer(ctrl.nannout)))
    r.ok = loop_fail("Error allocating for local annual output array in pindor()\n");

  if (r.ok && output_map_init(r.map, r.metv, r.ws, r.wf, r.cs, r.cf, r.ns, r.nf, r.phen, r.epv,
                              r.psn_sun, r.psn_shade, r.summary))
    r.ok = loop_fail("Error in call to output_map_init() from pindor()\n");
  if (r.ok && check_run_inputs(ctrl, simin.co2, simin.ndepctrl, simin.metarr, r.map))
    r.ok = loop_fail("Error in call to check_run_inputs() from pindor()\n");
  if (r.ok && make_zero_flux_struct(r.zero_wflux, r.zero_cflux, r.zero_nflux))
    r.ok = loop_fail("Error in call to make_zero_flux_struct() from pindor()\n");
  if (r.ok && atm_pres(simin.sitec.elev, &r.metv.pa))
    r.ok = loop_fail("Error in atm_pres() from pindor()\n");
  if (r.ok && prephenology(ctrl, simin.epc, simin.sitec, simin.metarr, r.phenarr))
    r.ok = loop_fail("Error in call to prephenology(), from pindor()\n");
  if (r.ok)
    r.tair_avg = met_mean_tavg(simin.metarr, ctrl.metyears);
  if (r.ok && !ctrl.read_restart && firstday(simin.epc, simin.cinit, r.epv, r.phenarr, r.cs, r.ns))
    r.ok = loop_fail("Error in call to firstday(), from pindor()\n");
  if (r.ok && ctrl.read_restart &&
      restart_input(ctrl, r.ws, r.cs, r.ns, r.epv, &r.metyr, simin.restart))
    r.ok = loop_fail("Error in call to restart_input() from pindor()\n");
  if (r.ok && zero_srcsnk(r.cs, r.ns, r.ws, r.summary))
    r.ok = loop_fail("Error in call to zero_srcsnk(), from pindor()\n");

  // The N fixation never changes during a run.
  r.daily_nfix = simin.sitec.nfix * kDaysPerYearInv;
  r.first_balance = 1;
  r.yday = 0;
  return r.ok;
}

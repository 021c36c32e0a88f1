// The normal simulation run.
#include "engine.h"
#include "engine_internal.h"

int pindor(message_sink& msg, const simin& simin, simout& simout) {
  const control& ctrl = simin.ctrl;
  const ndepcontrol& ndepctrl = simin.ndepctrl;

  // The working records start from the initial states of simin; the
  // controls, constants and input arrays are only read, in place.
  loop_records r;
  annual_text_sums anntext_sums{};
  int simyear = 0;
  loop_setup(msg, simin, r);

  while (r.ok && simyear < ctrl.simyears) {
    anntext_sums = annual_text_sums{};
    loop_year_start(msg, simin, r, ctrl.simstartyear + simyear, simyear, true);
    const double annual_ndep =
        ndepctrl.doramp == 1 ? ndepctrl.ndep_array[simyear] : simin.sitec.ndep;
    r.daily_ndep = annual_ndep * kDaysPerYearInv;

    for (r.yday = 0; r.ok && r.yday < 365; ++r.yday) {
      simulate_day(msg, simin, simout, r, simyear, n_supplement{});
      annual_text_accumulate(r.metv, r.wf, r.epv, r.summary, anntext_sums);
      stand_watch_day(r, simout.watch);
      r.first_balance = 0;
    }

    if (r.ok && annual_output(msg, ctrl, r.map, r.annarr.get(), simout.annout, simyear))
      r.ok = 0;
    annual_text_line(simout.anntext, ctrl.simstartyear + simyear, anntext_sums);
    stand_watch_year_end(r, simout.watch);
    r.metyr = r.metyr + 1;
    simyear = simyear + 1;
  }
  return loop_finish(msg, ctrl, r, simout, simyear - 1);
}

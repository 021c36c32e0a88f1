// The end of a run: when its years all succeeded, the end state goes into the
// restart record when one is written, and the phenological calendar is
// released; a failed run closes its report with the year and the day of the
// failure.
#include <cstdio>

#include "loop_records.h"
#include "pindor_routines.h"

int loop_finish(const control& ctrl, loop_records& r, simout& simout, int error_year) {
  if (r.ok && ctrl.write_restart &&
      restart_output(ctrl, r.ws, r.cs, r.ns, r.epv, r.metyr, simout.restart))
    r.ok = loop_fail("Error in call to restart_output() from pindor()\n");
  if (r.ok && free_phenmem(r.phenarr))
    r.ok = loop_fail("Error in free_phenmem() from pindor()\n");
  if (r.ok)
    return 0;
  std::printf("ERROR at year %d\n", error_year);
  std::printf("ERROR at yday %d\n", r.yday - 1);
  return 1;
}

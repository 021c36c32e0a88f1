// The end of a run whose years all succeeded: the end state goes into the
// restart record when one is written, and the phenological calendar is
// released.
#include "loop_records.h"
#include "pindor_routines.h"

void loop_finish(const control& ctrl, loop_records& r, simout& simout) {
  if (r.ok && ctrl.write_restart &&
      restart_output(ctrl, r.ws, r.cs, r.ns, r.epv, r.metyr, simout.restart))
    r.ok = loop_fail("Error in call to restart_output() from pindor()\n");
  if (r.ok && free_phenmem(r.phenarr))
    r.ok = loop_fail("Error in free_phenmem() from pindor()\n");
}

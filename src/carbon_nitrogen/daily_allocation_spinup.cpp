// Daily allocation of a spinup run: the normal allocation, with the soil
// mineral N shortfall of the day partly filled by a supplement booked as
// deposition.
#include "allocation_steps.h"
#include "pindor_routines.h"

int daily_allocation_spinup(cflux& cf, const cstate& cs, nflux& nf, nstate& ns, const epconst& epc,
                            epvar& epv, decomp_potentials& pot, double nsupp_weight) {
  const allocation_demand d = allocation_demands(cf, cs, epc, pot);
  if (d.sum_ndemand > ns.sminn) {
    const double supplement = (d.sum_ndemand - ns.sminn) * nsupp_weight;
    ns.sminn += supplement;
    ns.ndep_src += supplement;
  }
  allocate_against_sminn(d, cf, cs, nf, ns, epc, epv, pot);
  return 0;
}

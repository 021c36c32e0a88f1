// Daily allocation of a spinup run, with the day's mineral N supplement.
#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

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

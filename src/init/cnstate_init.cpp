// Initial litter and soil carbon and nitrogen ("C_STATE", "N_STATE").
#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

namespace {

// Fills the starting litter, debris and soil pools from two consecutive blocks of the
// initialization file. Carbon comes first, and most of the nitrogen is computed from it with fixed
// soil ratios and the ratios of the vegetation. Only labile litter and mineral nitrogen are read
// directly. The vegetation constants must therefore be loaded before cnstate_init is called.
constexpr double kSoilFastCnInverse = 0.08333333333333333;  // soil1 and soil2, C:N 12
// Multiplying by a rounded inverse can differ in the last bit from dividing by the ratio. A soil3
// carbon of 5.0 gives a nitrogen of 0.5.
constexpr double kSoilSlowCnInverse = 0.1;                  // soil3 and soil4, C:N 10

}  // namespace

// Needs nonzero deadwood_cn and leaflitr_cn, and leaves litr1n and sminn untouched. With a dead
// wood C:N of 45, a cwdc of 0.9 gives a cwdn of 0.02.
void litter_soil_nitrogen(const epconst& epc, const cstate& cs, nstate& ns) {
  ns.cwdn = cs.cwdc / epc.deadwood_cn;
  ns.litr2n = cs.litr2c / epc.leaflitr_cn;
  ns.litr3n = cs.litr3c / epc.leaflitr_cn;
  ns.litr4n = cs.litr4c / epc.leaflitr_cn;
  ns.soil1n = cs.soil1c * kSoilFastCnInverse;
  ns.soil2n = cs.soil2c * kSoilFastCnInverse;
  ns.soil3n = cs.soil3c * kSoilSlowCnInverse;
  ns.soil4n = cs.soil4c * kSoilSlowCnInverse;
}

namespace {

// The "C_STATE" block, with the nitrogen derived from its carbon.
int cstate_read(message_sink& msg, const file& init, const epconst& epc, cstate& cs, cinit& cinit,
                nstate& ns) {
  if (scan_keyword(msg, init, "C_STATE", "Error reading keyword, cstate_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  row_target t(init);
  t.cinit = &cinit;
  t.cs = &cs;
  if (pindor_init::read_rows(msg, init, t, "C_STATE"))
    return 1;
  litter_soil_nitrogen(epc, cs, ns);
  return 0;
}

// The "N_STATE" block: the nitrogen that does not follow from carbon.
int nstate_read(message_sink& msg, const file& init, nstate& ns) {
  if (scan_keyword(msg, init, "N_STATE", "Error reading keyword, nstate_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  row_target t(init);
  t.ns = &ns;
  return pindor_init::read_rows(msg, init, t, "N_STATE");
}

}  // namespace

int cnstate_init(message_sink& msg, const file& init, const epconst& epc, cstate& cs, cinit& cinit,
                 nstate& ns) {
  // The order follows the file: N_STATE can be read only once the whole C_STATE block has been
  // consumed.
  if (cstate_read(msg, init, epc, cs, cinit, ns))
    return 1;
  return nstate_read(msg, init, ns);
}

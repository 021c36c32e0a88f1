// Nitrogen balance of the stand: deposition and fixation in, leaching,
// volatilization and fire out, the 30 nitrogen pools stored.
#include "engine_fields.h"
#include "pindor_routines.h"

namespace {
constexpr double kNitrogenTolerance = 1e-8;  // kgN m-2
}  // namespace

int check_nitrogen_balance(const nstate& ns, int first_balance, balance_state& balance) {
  const double sources = ns.ndep_src + ns.nfix_src;
  const double sinks = ns.nleached_snk + ns.nvol_snk + ns.fire_snk;
  const double storage = engine_fields::sum_fields<engine_fields::kRestartNitrogen>(ns);
  return check_balance("nitrogen", sources, sinks, storage, kNitrogenTolerance, first_balance,
                       &balance.nitrogen);
}

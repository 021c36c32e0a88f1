// Carbon balance of the stand: photosynthesis in, respiration and fire out,
// the 30 carbon pools stored.
#include "engine_fields.h"
#include "pindor_routines.h"

namespace {
constexpr double kCarbonTolerance = 1e-8;  // kgC m-2
}  // namespace

int check_carbon_balance(const cstate& cs, int first_balance, balance_state& balance) {
  const double sources = cs.psnshade_src + cs.psnsun_src;
  const double sinks = engine_fields::sum_fields<engine_fields::kCarbonSinks>(cs);
  const double storage = engine_fields::sum_fields<engine_fields::kRestartCarbon>(cs);
  return check_balance("carbon", sources, sinks, storage, kCarbonTolerance, first_balance,
                       &balance.carbon);
}

// Water balance of the stand: precipitation in, outflow, evaporation,
// sublimation and transpiration out, canopy, snow and soil water stored.
#include "pindor_routines.h"

namespace {
constexpr double kWaterTolerance = 0.0001;  // kg m-2
}  // namespace

int check_water_balance(const wstate& ws, int first_balance, balance_state& balance) {
  const double sources = ws.prcp_src;
  const double sinks =
      ws.trans_snk + ws.canopyevap_snk + ws.snowsubl_snk + ws.soilevap_snk + ws.outflow_snk;
  const double storage = ws.canopyw + ws.snowpack + ws.soilwater;
  return check_balance("Water", sources, sinks, storage, kWaterTolerance, first_balance,
                       &balance.water);
}

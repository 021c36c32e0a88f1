// The daily water, carbon and nitrogen balance checks.
#include <cmath>
#include <cstdio>

#include "engine_fields_internal.h"
#include "engine_internal.h"

namespace {

constexpr double kWaterTolerance = 0.0001;   // kg m-2
constexpr double kCarbonTolerance = 1e-8;    // kgC m-2
constexpr double kNitrogenTolerance = 1e-8;  // kgN m-2

}  // namespace

int check_balance(const char* title, double sources, double sinks, double storage, double tolerance,
                  int first_balance, double* previous) {
  const double balance = sources - sinks - storage;
  const double difference = *previous - balance;
  int status = 0;
  const bool compared = !first_balance && !(std::fabs(difference) <= tolerance);
  if (!std::isfinite(balance) || compared) {
    std::printf("FATAL ERRROR: %s balance error:\n", title);
    std::printf("Balance from previous day = %lf\n", *previous);
    std::printf("Balance from current day  = %lf\n", balance);
    std::printf("Difference (previous - current) = %lf\n", difference);
    std::printf("Components of current balance:\n");
    std::printf("Sources (summed over entire run)  = %lf\n", sources);
    std::printf("Sinks   (summed over entire run)  = %lf\n", sinks);
    std::printf("Storage (current state variables) = %lf\n", storage);
    std::printf("Exiting...\n");
    status = 1;
  }
  *previous = balance;
  return status;
}

int check_water_balance(const wstate& ws, int first_balance, balance_state& balance) {
  const double sources = ws.prcp_src;
  const double sinks =
      ws.trans_snk + ws.canopyevap_snk + ws.snowsubl_snk + ws.soilevap_snk + ws.outflow_snk;
  const double storage = ws.canopyw + ws.snowpack + ws.soilwater;
  return check_balance("Water", sources, sinks, storage, kWaterTolerance, first_balance,
                       &balance.water);
}

int check_carbon_balance(const cstate& cs, int first_balance, balance_state& balance) {
  const double sources = cs.psnshade_src + cs.psnsun_src;
  const double sinks = engine_fields::sum_fields<engine_fields::kCarbonSinks>(cs);
  const double storage = engine_fields::sum_fields<engine_fields::kRestartCarbon>(cs);
  return check_balance("carbon", sources, sinks, storage, kCarbonTolerance, first_balance,
                       &balance.carbon);
}

int check_nitrogen_balance(const nstate& ns, int first_balance, balance_state& balance) {
  const double sources = ns.ndep_src + ns.nfix_src;
  const double sinks = ns.nleached_snk + ns.nvol_snk + ns.fire_snk;
  const double storage = engine_fields::sum_fields<engine_fields::kRestartNitrogen>(ns);
  return check_balance("nitrogen", sources, sinks, storage, kNitrogenTolerance, first_balance,
                       &balance.nitrogen);
}

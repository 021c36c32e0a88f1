// The daily water, carbon and nitrogen balance checks.
#include <cmath>
#include <cstdio>

#include "engine_fields_internal.h"
#include "engine_internal.h"

namespace {

// Three wrappers each reduce their records to total sources, total sinks and present storage, and
// hand these to check_balance with a tolerance and their own slot in balance_state. That slot
// carries the balance from one call to the next, so the calls must follow the days in order,
// beginning with one where first_balance is nonzero.
constexpr double kWaterTolerance = 0.0001;   // kg m-2
constexpr double kCarbonTolerance = 1e-8;    // kgC m-2
constexpr double kNitrogenTolerance = 1e-8;  // kgN m-2

}  // namespace

// The previous balance is both read and replaced, even on failure, so each call compares with the
// call before it and not with the start of the run. Sources 10, sinks 4 and storage 5 give 1; if
// the next call has 12, 5 and 5.9, the balance is 1.1, and the difference of -0.1 fails against
// 0.0001.
int check_balance(message_sink& msg, const char* title, double sources, double sinks,
                  double storage, double tolerance, int first_balance, double* previous) {
  const double balance = sources - sinks - storage;
  const double difference = *previous - balance;
  int status = 0;
  // Written as a negated <= so that a NaN difference counts as a failure; a plain > would be false
  // for NaN and let it pass.
  const bool compared = !first_balance && !(std::fabs(difference) <= tolerance);
  if (!std::isfinite(balance) || compared) {
    msg.print("FATAL ERRROR: %s balance error:\n", title);
    msg.print("Balance from previous day = %lf\n", *previous);
    msg.print("Balance from current day  = %lf\n", balance);
    msg.print("Difference (previous - current) = %lf\n", difference);
    msg.print("Components of current balance:\n");
    msg.print("Sources (summed over entire run)  = %lf\n", sources);
    msg.print("Sinks   (summed over entire run)  = %lf\n", sinks);
    msg.print("Storage (current state variables) = %lf\n", storage);
    msg.print("Exiting...\n");
    status = 1;
  }
  *previous = balance;
  return status;
}

int check_water_balance(message_sink& msg, const wstate& ws, int first_balance,
                        balance_state& balance) {
  const double sources = ws.prcp_src;
  const double sinks =
      ws.trans_snk + ws.canopyevap_snk + ws.snowsubl_snk + ws.soilevap_snk + ws.outflow_snk;
  const double storage = ws.canopyw + ws.snowpack + ws.soilwater;
  return check_balance(msg, "Water", sources, sinks, storage, kWaterTolerance, first_balance,
                       &balance.water);
}

int check_carbon_balance(message_sink& msg, const cstate& cs, int first_balance,
                         balance_state& balance) {
  const double sources = cs.psnshade_src + cs.psnsun_src;
  const double sinks = engine_fields::sum_fields<engine_fields::kCarbonSinks>(cs);
  // A pool left out of this field list would look like a loss: carbon moved into it lowers the
  // storage with no matching sink, and the balance shifts.
  const double storage = engine_fields::sum_fields<engine_fields::kRestartCarbon>(cs);
  return check_balance(msg, "carbon", sources, sinks, storage, kCarbonTolerance, first_balance,
                       &balance.carbon);
}

int check_nitrogen_balance(message_sink& msg, const nstate& ns, int first_balance,
                           balance_state& balance) {
  const double sources = ns.ndep_src + ns.nfix_src;
  const double sinks = ns.nleached_snk + ns.nvol_snk + ns.fire_snk;
  const double storage = engine_fields::sum_fields<engine_fields::kRestartNitrogen>(ns);
  return check_balance(msg, "nitrogen", sources, sinks, storage, kNitrogenTolerance, first_balance,
                       &balance.nitrogen);
}

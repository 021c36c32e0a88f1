// The semi-analytic steady state of the slow pools: the mean fluxes of a pass
// over the met record and the linear steady state they give.
//
// For given rate scalars and inputs the slow pools form a linear cascade,
// dX_i/dt = I_i + sum_j a_ji X_j - k_i X_i, in which every transfer goes from
// a pool to a later one (wood -> debris -> litter -> soil), so the steady
// state is a sequence of divisions down the cascade. The rates are the mean
// ones a pass saw (loss / pool, transfer / source pool), which carry the
// day's temperature and water scalars and the N limitation of decomposition.
#include <cmath>
#include <cstddef>

#include "engine_internal.h"

namespace {

// How a slow pool takes its nitrogen at the steady state.
enum class n_rule {
  carbon_ratio,  // at the C:N it held over the pass (wood, debris)
  own_fluxes,    // solved from its own N fluxes (litter)
  fixed,         // at the fixed C:N of the soil pools
};

struct slow_pool {
  double cstate::*c;
  double nstate::*n;
  bool woody_only;
  n_rule rule;
  double n_per_c;    // fixed: 1 / C:N
  int litter_index;  // own_fluxes: its place among the litter N sums
};

constexpr std::array<slow_pool, kSlowPools> kPools = {{
    {&cstate::livestemc, &nstate::livestemn, true, n_rule::carbon_ratio, 0.0, -1},
    {&cstate::livecrootc, &nstate::livecrootn, true, n_rule::carbon_ratio, 0.0, -1},
    {&cstate::deadstemc, &nstate::deadstemn, true, n_rule::carbon_ratio, 0.0, -1},
    {&cstate::deadcrootc, &nstate::deadcrootn, true, n_rule::carbon_ratio, 0.0, -1},
    {&cstate::cwdc, &nstate::cwdn, true, n_rule::carbon_ratio, 0.0, -1},
    {&cstate::litr1c, &nstate::litr1n, false, n_rule::own_fluxes, 0.0, 0},
    {&cstate::litr3c, &nstate::litr3n, false, n_rule::own_fluxes, 0.0, 1},
    {&cstate::litr2c, &nstate::litr2n, false, n_rule::own_fluxes, 0.0, 2},
    {&cstate::litr4c, &nstate::litr4n, false, n_rule::own_fluxes, 0.0, 3},
    {&cstate::soil1c, &nstate::soil1n, false, n_rule::fixed, 1.0 / 12.0, -1},
    {&cstate::soil2c, &nstate::soil2n, false, n_rule::fixed, 1.0 / 12.0, -1},
    {&cstate::soil3c, &nstate::soil3n, false, n_rule::fixed, 1.0 / 10.0, -1},
    {&cstate::soil4c, &nstate::soil4n, false, n_rule::fixed, 1.0 / 10.0, -1},
}};

enum pool_index : int {
  kLiveStem,
  kLiveCroot,
  kDeadStem,
  kDeadCroot,
  kCwd,
  kLitr1,
  kLitr3,
  kLitr2,
  kLitr4,
  kSoil1,
  kSoil2,
  kSoil3,
  kSoil4
};

// A loss of a slow pool: respiration, fire, turnover, fragmentation or
// decomposition (those that feed another slow pool are also transfers).
template <typename Flux>
struct pool_flux {
  int pool;
  double Flux::*flux;
};

constexpr pool_flux<cflux> kCarbonLosses[] = {
    {kLiveStem, &cflux::livestemc_to_deadstemc},
    {kLiveStem, &cflux::m_livestemc_to_cwdc},
    {kLiveStem, &cflux::m_livestemc_to_fire},
    {kLiveCroot, &cflux::livecrootc_to_deadcrootc},
    {kLiveCroot, &cflux::m_livecrootc_to_cwdc},
    {kLiveCroot, &cflux::m_livecrootc_to_fire},
    {kDeadStem, &cflux::m_deadstemc_to_cwdc},
    {kDeadStem, &cflux::m_deadstemc_to_fire},
    {kDeadCroot, &cflux::m_deadcrootc_to_cwdc},
    {kDeadCroot, &cflux::m_deadcrootc_to_fire},
    {kCwd, &cflux::cwdc_to_litr2c},
    {kCwd, &cflux::cwdc_to_litr3c},
    {kCwd, &cflux::cwdc_to_litr4c},
    {kCwd, &cflux::m_cwdc_to_fire},
    {kLitr1, &cflux::litr1_hr},
    {kLitr1, &cflux::litr1c_to_soil1c},
    {kLitr1, &cflux::m_litr1c_to_fire},
    {kLitr3, &cflux::litr3c_to_litr2c},
    {kLitr3, &cflux::m_litr3c_to_fire},
    {kLitr2, &cflux::litr2_hr},
    {kLitr2, &cflux::litr2c_to_soil2c},
    {kLitr2, &cflux::m_litr2c_to_fire},
    {kLitr4, &cflux::litr4_hr},
    {kLitr4, &cflux::litr4c_to_soil3c},
    {kLitr4, &cflux::m_litr4c_to_fire},
    {kSoil1, &cflux::soil1_hr},
    {kSoil1, &cflux::soil1c_to_soil2c},
    {kSoil2, &cflux::soil2_hr},
    {kSoil2, &cflux::soil2c_to_soil3c},
    {kSoil3, &cflux::soil3_hr},
    {kSoil3, &cflux::soil3c_to_soil4c},
    {kSoil4, &cflux::soil4_hr},
};

// A transfer from one slow pool to a later one.
template <typename Flux>
struct transfer {
  int from;
  int to;
  double Flux::*flux;
};

constexpr std::array<transfer<cflux>, 16> kCarbonTransfers = {{
    {kLiveStem, kDeadStem, &cflux::livestemc_to_deadstemc},
    {kLiveCroot, kDeadCroot, &cflux::livecrootc_to_deadcrootc},
    {kLiveStem, kCwd, &cflux::m_livestemc_to_cwdc},
    {kLiveCroot, kCwd, &cflux::m_livecrootc_to_cwdc},
    {kDeadStem, kCwd, &cflux::m_deadstemc_to_cwdc},
    {kDeadCroot, kCwd, &cflux::m_deadcrootc_to_cwdc},
    {kCwd, kLitr3, &cflux::cwdc_to_litr3c},
    {kCwd, kLitr2, &cflux::cwdc_to_litr2c},
    {kLitr3, kLitr2, &cflux::litr3c_to_litr2c},
    {kCwd, kLitr4, &cflux::cwdc_to_litr4c},
    {kLitr1, kSoil1, &cflux::litr1c_to_soil1c},
    {kLitr2, kSoil2, &cflux::litr2c_to_soil2c},
    {kSoil1, kSoil2, &cflux::soil1c_to_soil2c},
    {kLitr4, kSoil3, &cflux::litr4c_to_soil3c},
    {kSoil2, kSoil3, &cflux::soil2c_to_soil3c},
    {kSoil3, kSoil4, &cflux::soil3c_to_soil4c},
}};

// The litter N losses, by litter index (litr1n, litr3n, litr2n, litr4n).
constexpr pool_flux<nflux> kLitterNLosses[] = {
    {0, &nflux::litr1n_to_soil1n}, {0, &nflux::m_litr1n_to_fire}, {1, &nflux::litr3n_to_litr2n},
    {1, &nflux::m_litr3n_to_fire}, {2, &nflux::litr2n_to_soil2n}, {2, &nflux::m_litr2n_to_fire},
    {3, &nflux::litr4n_to_soil3n}, {3, &nflux::m_litr4n_to_fire},
};

// The N transfers into litter from the slow pools before it.
constexpr std::array<transfer<nflux>, 6> kNitrogenTransfers = {{
    {kLiveStem, kLitr1, &nflux::m_livestemn_to_litr1n},
    {kLiveCroot, kLitr1, &nflux::m_livecrootn_to_litr1n},
    {kCwd, kLitr3, &nflux::cwdn_to_litr3n},
    {kCwd, kLitr2, &nflux::cwdn_to_litr2n},
    {kLitr3, kLitr2, &nflux::litr3n_to_litr2n},
    {kCwd, kLitr4, &nflux::cwdn_to_litr4n},
}};

// One pool's steady state: (input from outside + input from the pools
// before it) / loss rate. A pool that gained nothing and lost nothing is
// steady as it is; null reason on success.
//   outside, from_before  in: mean inputs, per day
//   pool_sum, loss        in: the pool and its losses, summed over the pass's days
const char* steady_pool(double outside, double from_before, double pool_sum, double loss,
                        double days, double& steady) {
  // An input from outside that is only the rounding of the pool's balance
  // (below a billionth of its loss) is none.
  const double input = (std::fabs(outside) * days * 1e9 < loss ? 0.0 : outside) + from_before;
  if (loss == 0.0 && input == 0.0)
    return nullptr;
  if (!(pool_sum > 0.0) || !(loss > 0.0))
    return "a slow pool with an input and no loss";
  if (!(input > 0.0))
    return "a slow pool with a loss and no input";
  steady = input / (loss / pool_sum);
  if (!std::isfinite(steady))
    return "a steady state that is not finite";
  return nullptr;
}

// The inputs of pool `to` from the slow pools before it: what the pass
// moved (moved_in, summed over its days) and, per day, what they move at
// their steady state (transfer / source pool x the source's steady state).
template <typename Flux, std::size_t N>
void inputs_from_before(const std::array<transfer<Flux>, N>& table,
                        const std::array<double, N>& moved,
                        const std::array<double, kSlowPools>& pool_sum,
                        const std::array<double, kSlowPools>& steady, std::size_t to,
                        double& moved_in, double& from_before) {
  for (std::size_t t = 0; t < N; ++t) {
    const auto from = static_cast<std::size_t>(table[t].from);
    if (static_cast<std::size_t>(table[t].to) != to)
      continue;
    moved_in += moved[t];
    if (pool_sum[from] > 0.0)
      from_before += moved[t] / pool_sum[from] * steady[from];
  }
}

}  // namespace

void spinup_pass_start(spinup_pass_sums& sums, const cstate& cs, const nstate& ns) {
  sums = spinup_pass_sums{};
  for (std::size_t i = 0; i < kSlowPools; ++i) sums.c_first[i] = cs.*kPools[i].c;
  for (std::size_t i = 0; i < kSlowPools; ++i) {
    if (kPools[i].rule == n_rule::own_fluxes)
      sums.n_first[static_cast<std::size_t>(kPools[i].litter_index)] = ns.*kPools[i].n;
  }
}

void spinup_pass_day_start(spinup_pass_sums& sums, const cstate& cs, const nstate& ns) {
  for (std::size_t i = 0; i < kSlowPools; ++i) {
    sums.c_pool[i] += cs.*kPools[i].c;
    sums.n_pool[i] += ns.*kPools[i].n;
  }
}

void spinup_pass_day_end(spinup_pass_sums& sums, const cflux& cf, const nflux& nf,
                         const summary& summary) {
  for (const auto& l : kCarbonLosses) sums.c_loss[static_cast<std::size_t>(l.pool)] += cf.*l.flux;
  for (std::size_t t = 0; t < kCarbonTransfers.size(); ++t)
    sums.c_transfer[t] += cf.*kCarbonTransfers[t].flux;
  for (const auto& l : kLitterNLosses) sums.n_loss[static_cast<std::size_t>(l.pool)] += nf.*l.flux;
  for (std::size_t t = 0; t < kNitrogenTransfers.size(); ++t)
    sums.n_transfer[t] += nf.*kNitrogenTransfers[t].flux;
  sums.vegc += summary.vegc;
  sums.days = sums.days + 1;
}

void spinup_pass_end(spinup_pass_sums& sums, const cstate& cs, const nstate& ns) {
  for (std::size_t i = 0; i < kSlowPools; ++i) sums.c_last[i] = cs.*kPools[i].c;
  for (std::size_t i = 0; i < kSlowPools; ++i) {
    if (kPools[i].rule == n_rule::own_fluxes)
      sums.n_last[static_cast<std::size_t>(kPools[i].litter_index)] = ns.*kPools[i].n;
  }
}

const char* spinup_solve(const spinup_pass_sums& sums, int woody, cstate& cs, nstate& ns) {
  if (sums.days <= 0)
    return "a pass without days";
  const double days = sums.days;
  std::array<double, kSlowPools> c{};  // kgC m-2, the steady state
  std::array<double, kSlowPools> n{};  // kgN m-2
  std::array<bool, kSlowPools> solved{};

  for (std::size_t i = 0; i < kSlowPools; ++i) {
    const slow_pool& p = kPools[i];
    c[i] = cs.*p.c;
    n[i] = ns.*p.n;
    if (p.woody_only && !woody)
      continue;
    // The carbon: what came from outside is the rest of the pool's balance
    // over the pass, per day; what came from the pools before it scales with
    // their steady state.
    double transfers_in = 0.0;
    double from_before = 0.0;
    inputs_from_before(kCarbonTransfers, sums.c_transfer, sums.c_pool, c, i, transfers_in,
                       from_before);
    const double outside =
        (sums.c_last[i] - sums.c_first[i] + sums.c_loss[i] - transfers_in) / days;
    if (const char* why =
            steady_pool(outside, from_before, sums.c_pool[i], sums.c_loss[i], days, c[i]))
      return why;
    solved[i] = true;

    switch (p.rule) {
      case n_rule::fixed:
        n[i] = c[i] * p.n_per_c;
        break;
      case n_rule::carbon_ratio:
        if (sums.c_pool[i] > 0.0)
          n[i] = c[i] * (sums.n_pool[i] / sums.c_pool[i]);
        break;
      case n_rule::own_fluxes: {
        const auto li = static_cast<std::size_t>(p.litter_index);
        double n_in = 0.0;
        double n_before = 0.0;
        inputs_from_before(kNitrogenTransfers, sums.n_transfer, sums.n_pool, n, i, n_in, n_before);
        const double n_outside =
            (sums.n_last[li] - sums.n_first[li] + sums.n_loss[li] - n_in) / days;
        if (const char* why =
                steady_pool(n_outside, n_before, sums.n_pool[i], sums.n_loss[li], days, n[i]))
          return why;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < kSlowPools; ++i) {
    if (!solved[i])
      continue;
    cs.*kPools[i].c = c[i];
    ns.*kPools[i].n = n[i];
  }
  return nullptr;
}

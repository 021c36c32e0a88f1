// Speed of the daily loops, normal run and spinup: one simulated year (365 days of every
// process, the balance checks and the carbon summary) of an evergreen
// needleleaf stand, with the binary outputs off and no annual text file.
#include <benchmark/benchmark.h>

#include "../tests/engine/stand_fixture.h"
#include "pindor_routines.h"

namespace {

void BM_OneSimulatedYear(benchmark::State& state) {
  const simin in = pindor_test::evergreen_stand(1, 1);
  simout out;
  for (auto _ : state) {
    if (pindor(in, out) != 0)
      state.SkipWithError("pindor failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSimulatedYear)->Unit(benchmark::kMicrosecond);

// A hundred years in one run, so the per-run setup is spread thin.
void BM_HundredYears(benchmark::State& state) {
  const simin in = pindor_test::evergreen_stand(3, 100);
  simout out;
  for (auto _ : state) {
    if (pindor(in, out) != 0)
      state.SkipWithError("pindor failed");
  }
  state.counters["years_per_second"] = benchmark::Counter(
      100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HundredYears)->Unit(benchmark::kMillisecond);

// One cycle of spinup blocks on one met year: 300 years, the first 100 with
// the N supplement.
void BM_SpinupCycle(benchmark::State& state) {
  simin in = pindor_test::evergreen_stand(1, 0);
  in.ctrl.spinup = 1;
  in.ctrl.maxspinyears = 1;
  simout out;
  for (auto _ : state) {
    if (spinup_pindor(in, out) != 0)
      state.SkipWithError("spinup_pindor failed");
  }
  state.counters["years_per_second"] = benchmark::Counter(
      300.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpinupCycle)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of the daily loops, normal run and spinup: simulated years (365 days
// of every process, the balance checks and the carbon summary) of an
// evergreen needleleaf stand, with the binary outputs off and no annual text
// file.
#include <benchmark/benchmark.h>

#include "engine.h"
#include "engine/stand_fixture.h"

namespace {

// Runs the loop once per iteration and reports the simulated years per second.
void time_runs(benchmark::State& state, int (*loop)(message_sink&, const simin&, simout&),
               const simin& in, double years_per_run) {
  simout out;
  for (auto _ : state) {
    capture_sink messages;
    if (loop(messages, in, out) != 0)
      state.SkipWithError("the loop failed");
  }
  state.counters["years_per_second"] = benchmark::Counter(
      years_per_run * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OneSimulatedYear(benchmark::State& state) {
  time_runs(state, pindor, pindor_test::evergreen_stand(1, 1), 1.0);
}
BENCHMARK(BM_OneSimulatedYear)->Unit(benchmark::kMicrosecond);

// A hundred years in one run, so the per-run setup is spread thin.
void BM_HundredYears(benchmark::State& state) {
  time_runs(state, pindor, pindor_test::evergreen_stand(3, 100), 100.0);
}
BENCHMARK(BM_HundredYears)->Unit(benchmark::kMillisecond);

// One cycle of spinup blocks on one met year: 300 years, the first 100 with
// the N supplement.
void BM_SpinupCycle(benchmark::State& state) {
  simin in = pindor_test::evergreen_stand(1, 0);
  in.ctrl.spinup = 1;
  in.ctrl.maxspinyears = 1;
  time_runs(state, spinup_pindor, in, 300.0);
}
BENCHMARK(BM_SpinupCycle)->Unit(benchmark::kMillisecond);

}  // namespace

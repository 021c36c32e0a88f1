// Speed of whole runs of the bundled examples inside one process, through the
// run API as the command line makes them (the inputs read, the run, its
// files written): the runs of the evergreen, deciduous and grass examples as
// they are (100, 100 and 50 years) with the binary outputs off and with the
// example's own outputs, the evergreen spinup on one met year, the setup of a
// run (no year simulated), the setup of a run that finds its met file parsed
// in a met cache, and the met file read alone. Each benchmark works in a
// scratch copy of the examples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "pindor.h"

namespace {

namespace fs = std::filesystem;
using settings = std::vector<pindor::parameter_setting>;

// A scratch copy of the bundled examples, removed at the end.
class example_copy {
 public:
  example_copy() {
    std::string templ = (fs::temp_directory_path() / "pindor_bench_XXXXXX").string();
    dir_ = mkdtemp(templ.data());
    fs::copy(PINDOR_EXAMPLES, dir_, fs::copy_options::recursive);
    fs::remove_all(dir_ / "outputs");
    fs::create_directory(dir_ / "outputs");
  }
  ~example_copy() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  example_copy(const example_copy&) = delete;
  example_copy& operator=(const example_copy&) = delete;

  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// The settings that turn the four binary outputs and the screen lines off,
// after more.
settings outputs_off(settings more = {}) {
  for (const char* name : {"output.dodaily", "output.domonavg", "output.doannavg",
                           "output.doannual", "output.onscreen"})
    more.push_back({name, "0"});
  return more;
}

// Reads the inputs of an example; false (and the benchmark skipped) when
// they are refused.
bool read_example(benchmark::State& state, const example_copy& copy, const std::string& ini,
                  const settings& s, pindor::run_inputs& in) {
  const std::string refused = pindor::read_inputs(ini, s, copy.dir(), in);
  if (!refused.empty())
    state.SkipWithError(refused.c_str());
  return refused.empty();
}

// Runs one example per iteration and reports the simulated years per second;
// years 0 takes them from the spinup's result.
void time_runs(benchmark::State& state, const std::string& ini, const settings& s, int years) {
  const example_copy copy;
  pindor::run_inputs in;
  if (!read_example(state, copy, ini, s, in))
    return;
  pindor::run_result r;
  for (auto _ : state) {
    r = pindor::run(in);
    if (r.status != 0) {
      state.SkipWithError(r.messages.c_str());
      return;
    }
  }
  if (years == 0) {
    years = r.spinup_years;
    state.counters["spinup_years"] = years;
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The examples' own lengths of run; argument 0: binary outputs off, 1: the
// example's own outputs (the screen lines off).
settings outputs_of(const benchmark::State& state) {
  return state.range(0) != 0 ? settings{{"output.onscreen", "0"}} : outputs_off();
}
void BM_Evergreen(benchmark::State& state) {
  time_runs(state, "enf_oakridge.ini", outputs_of(state), 100);
}
void BM_Deciduous(benchmark::State& state) {
  time_runs(state, "dbf_oakridge.ini", outputs_of(state), 100);
}
void BM_Grass(benchmark::State& state) {
  time_runs(state, "c3grass_hamilton.ini", outputs_of(state), 50);
}
BENCHMARK(BM_Evergreen)->ArgName("outputs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deciduous)->ArgName("outputs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grass)->ArgName("outputs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The spinup of the evergreen example on its first met year, outputs off.
void BM_EvergreenSpinup(benchmark::State& state) {
  time_runs(state, "enf_oakridge_spinup.ini", outputs_off({{"time.metyears", "1"}}), 0);
}
BENCHMARK(BM_EvergreenSpinup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The setup of a run as the command line makes it: the evergreen example
// with no simulated year, its inputs read and its files written; with
// argument 1 the run finds its met file parsed in a met cache shared with
// the runs before it (as a host's many runs do).
void BM_Setup(benchmark::State& state) {
  const example_copy copy;
  pindor::met_cache cache;
  pindor::run_options o;
  if (state.range(0) != 0)
    o.cache = &cache;
  for (auto _ : state) {
    pindor::run_inputs in;
    if (!read_example(state, copy, "enf_oakridge.ini", {{"time.simyears", "0"}}, in))
      return;
    const pindor::run_result r = pindor::run(in, o);
    if (r.status != 0) {
      state.SkipWithError(r.messages.c_str());
      return;
    }
  }
}
BENCHMARK(BM_Setup)->ArgName("met_cache")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The 11-year met file of the Oak Ridge examples read into met days.
void BM_ReadMetFile(benchmark::State& state) {
  const fs::path path = fs::path(PINDOR_EXAMPLES) / "met" / "oakridge_2000_2010.mtc";
  for (auto _ : state) {
    std::shared_ptr<const met_days> days;
    const std::string error = pindor::read_met_days(path, 4, 11, days);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(days);
  }
}
BENCHMARK(BM_ReadMetFile)->Unit(benchmark::kMicrosecond);

}  // namespace

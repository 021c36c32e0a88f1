/*
 * Checks how daily_water_state_update books a day's fluxes into the pools, the sinks and the
 * precipitation source. Small exact cases follow single fluxes and the handling of overdrawn soil,
 * where evaporation and transpiration are given back before the soil is judged negative. A random
 * run then uses water_balance to show that no combination of fluxes creates or loses water.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "test_support.h"
#include "water.h"

namespace {

// prcp_src - sinks - pools: constant over a run.
double water_balance(const wstate& ws) {
  const double sinks =
      ws.outflow_snk + ws.soilevap_snk + ws.snowsubl_snk + ws.canopyevap_snk + ws.trans_snk;
  const double pools = ws.soilwater + ws.snowpack + ws.canopyw;
  // A move between pools cancels in the sum, and a loss leaves a pool as it enters a sink. Only a
  // flux booked on one side, or with different amounts, shifts the result.
  return ws.prcp_src - sinks - pools;
}

// The pools that lose water hold at least 0.5, so a single flux of 0.25 overdraws none of them.
wstate some_state() {
  wstate ws;
  ws.soilwater = 300.0;
  ws.snowpack = 20.0;
  ws.canopyw = 0.5;
  ws.prcp_src = 5000.0;
  ws.outflow_snk = 2000.0;
  ws.soilevap_snk = 400.0;
  ws.snowsubl_snk = 30.0;
  ws.canopyevap_snk = 250.0;
  ws.trans_snk = 1500.0;
  return ws;
}

}  // namespace

TEST(DailyWaterStateUpdate, ZeroFluxesChangeNothing) {
  const wstate before = some_state();
  wstate ws = before;
  wflux wf;
  pindor_test::Captured cap;
  EXPECT_EQ(daily_water_state_update(cap.sink, wf, ws), 0);
  EXPECT_EQ(cap.sink.messages, "");
  // Comparing bytes covers the whole state without naming its fields, and leaves no room for
  // rounding.
  EXPECT_EQ(std::memcmp(&ws, &before, sizeof ws), 0);
}

TEST(DailyWaterStateUpdate, EachFluxMovesWaterBetweenItsTwoFields) {
  pindor_test::Captured cap;
  struct Case {
    double wflux::*flux;
    double wstate::*gains;
    double wstate::*other;  // loses the flux, or (for precipitation) gains it as source
    double other_sign;
  };
  const Case cases[] = {
      {&wflux::prcp_to_canopyw, &wstate::canopyw, &wstate::prcp_src, +1.0},
      {&wflux::prcp_to_soilw, &wstate::soilwater, &wstate::prcp_src, +1.0},
      {&wflux::prcp_to_snoww, &wstate::snowpack, &wstate::prcp_src, +1.0},
      {&wflux::canopyw_evap, &wstate::canopyevap_snk, &wstate::canopyw, -1.0},
      {&wflux::canopyw_to_soilw, &wstate::soilwater, &wstate::canopyw, -1.0},
      {&wflux::snoww_subl, &wstate::snowsubl_snk, &wstate::snowpack, -1.0},
      {&wflux::snoww_to_soilw, &wstate::soilwater, &wstate::snowpack, -1.0},
      {&wflux::soilw_evap, &wstate::soilevap_snk, &wstate::soilwater, -1.0},
      {&wflux::soilw_trans, &wstate::trans_snk, &wstate::soilwater, -1.0},
      {&wflux::soilw_outflow, &wstate::outflow_snk, &wstate::soilwater, -1.0},
  };
  const wstate before = some_state();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    wstate ws = before;
    wflux wf;
    // A quarter is exact in binary, as are its sums with the values of some_state, so the bytewise
    // comparison below can hold.
    wf.*c.flux = 0.25;
    ASSERT_EQ(daily_water_state_update(cap.sink, wf, ws), 0) << "case " << i;
    wstate expected = before;
    expected.*c.gains += 0.25;
    expected.*c.other += c.other_sign * 0.25;
    EXPECT_EQ(std::memcmp(&ws, &expected, sizeof ws), 0) << "case " << i;
    // The soil is not overdrawn, so the flux itself must not be taken back.
    EXPECT_EQ(wf.*c.flux, 0.25) << "case " << i;
  }
}

TEST(DailyWaterStateUpdate, OverdrawnSoilGetsEvaporationAndTranspirationBack) {
  wstate ws;
  ws.soilwater = 2.0;
  ws.soilevap_snk = 7.0;
  ws.trans_snk = 9.0;
  wflux wf;
  wf.soilw_evap = 1.5;
  wf.soilw_trans = 1.0;
  pindor_test::Captured cap;
  // The soil would fall to 2 - 1.5 - 1 = -0.5. Giving both losses back restores 2, returns the
  // sinks to 7 and 9, and zeroes the fluxes so that they agree with the state.
  EXPECT_EQ(daily_water_state_update(cap.sink, wf, ws), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(ws.soilwater, 2.0);
  EXPECT_EQ(ws.soilevap_snk, 7.0);
  EXPECT_EQ(ws.trans_snk, 9.0);
  EXPECT_EQ(wf.soilw_evap, 0.0);
  EXPECT_EQ(wf.soilw_trans, 0.0);
}

TEST(DailyWaterStateUpdate, SoilEmptiedExactlyIsNotOverdrawn) {
  pindor_test::Captured cap;
  wstate ws;
  ws.soilwater = 2.0;
  wflux wf;
  wf.soilw_evap = 0.5;
  wf.soilw_trans = 0.5;
  wf.soilw_outflow = 1.0;
  // 2 - 0.5 - 0.5 - 1 is exactly 0, and only a value below 0 triggers the take-back.
  EXPECT_EQ(daily_water_state_update(cap.sink, wf, ws), 0);
  EXPECT_EQ(ws.soilwater, 0.0);
  EXPECT_EQ(ws.soilevap_snk, 0.5);
  EXPECT_EQ(ws.trans_snk, 0.5);
  EXPECT_EQ(wf.soilw_evap, 0.5);
  EXPECT_EQ(wf.soilw_trans, 0.5);
}

TEST(DailyWaterStateUpdate, TheDaysInputsCoverTheDaysLosses) {
  pindor_test::Captured cap;
  // Soil water is tested only after every flux of the day: melt and canopy
  // drip that arrive "later" in the list still pay for evaporation.
  wstate ws;
  ws.soilwater = 0.5;
  ws.snowpack = 4.0;
  ws.canopyw = 1.0;
  wflux wf;
  wf.snoww_to_soilw = 2.0;
  wf.canopyw_to_soilw = 1.0;
  wf.soilw_evap = 2.0;
  wf.soilw_trans = 1.25;
  EXPECT_EQ(daily_water_state_update(cap.sink, wf, ws), 0);
  // 0.5 + 2 + 1 - 2 - 1.25 = 0.25. Without melt and drip the soil would stand at -2.75 and the
  // losses would be reversed.
  EXPECT_EQ(ws.soilwater, 0.25);
  EXPECT_EQ(ws.snowpack, 2.0);
  EXPECT_EQ(ws.canopyw, 0.0);
  EXPECT_EQ(wf.soilw_evap, 2.0);
  EXPECT_EQ(ws.trans_snk, 1.25);
}

TEST(DailyWaterStateUpdate, SoilStillNegativeIsFatal) {
  wstate ws;
  ws.soilwater = 1.0;
  wflux wf;
  wf.soilw_evap = 0.5;
  wf.soilw_outflow = 2.0;
  pindor_test::Captured cap;
  // The soil reaches 1 - 0.5 - 2 = -1.5, and returning the evaporation lifts it only to -1.
  // Outflow is not given back, so the deficit remains.
  EXPECT_EQ(daily_water_state_update(cap.sink, wf, ws), 1);
  EXPECT_EQ(cap.sink.messages,
            "Fatal negative soilwater error\n"
            "soilwater = -1.000000e+00\n"
            "most likely a problem with reading the met data input file...\n");
  // The state is left as updated, with the evaporation taken back.
  EXPECT_EQ(ws.soilwater, -1.0);
  EXPECT_EQ(ws.soilevap_snk, 0.0);
  EXPECT_EQ(ws.outflow_snk, 2.0);
  EXPECT_EQ(wf.soilw_evap, 0.0);
}

TEST(DailyWaterStateUpdate, RandomFluxesConserveWater) {
  // The fixed seed repeats the engine's sequence, but the distributions may turn it into different
  // values under another standard library. The counts at the end are therefore checked only
  // against a loose minimum.
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> pool(0.0, 500.0);
  std::uniform_real_distribution<double> total(0.0, 1e4);
  std::uniform_real_distribution<double> flux(0.0, 60.0);
  std::bernoulli_distribution zero(0.3);
  int taken_back = 0;
  int fatal = 0;
  for (int n = 0; n < 10000; ++n) {
    wstate ws;
    // Small soil water on some days, so that some sets overdraw it.
    ws.soilwater = n % 3 == 0 ? pool(rng) * 0.1 : pool(rng);
    ws.snowpack = pool(rng);
    ws.canopyw = pool(rng) * 0.01;
    ws.prcp_src = total(rng);
    ws.outflow_snk = total(rng);
    ws.soilevap_snk = total(rng);
    ws.snowsubl_snk = total(rng);
    ws.canopyevap_snk = total(rng);
    ws.trans_snk = total(rng);
    wflux wf;
    // Lists the fluxes to be filled at random; one added to wflux needs an entry here to be
    // covered.
    double* fields[] = {&wf.prcp_to_canopyw, &wf.prcp_to_soilw,    &wf.prcp_to_snoww,
                        &wf.canopyw_evap,    &wf.canopyw_to_soilw, &wf.snoww_subl,
                        &wf.snoww_to_soilw,  &wf.soilw_evap,       &wf.soilw_trans,
                        &wf.soilw_outflow};
    for (double* f : fields) *f = zero(rng) ? 0.0 : flux(rng);
    // Saved before the call, since a take-back overwrites both fluxes with 0.
    const double evap = wf.soilw_evap;
    const double trans = wf.soilw_trans;
    const double before = water_balance(ws);

    pindor_test::Captured cap;
    const int status = daily_water_state_update(cap.sink, wf, ws);
    const std::string out = cap.sink.messages;

    // The sinks can add up to about 5e4, where neighbouring doubles lie about 7e-12 apart, so 1e-9
    // leaves room for rounding only.
    ASSERT_NEAR(water_balance(ws), before, 1e-9) << "flux set " << n;
    // The take-back is all or nothing: if either flux changed, both must be 0.
    if (wf.soilw_evap != evap || wf.soilw_trans != trans) {
      ++taken_back;
      ASSERT_EQ(wf.soilw_evap, 0.0);
      ASSERT_EQ(wf.soilw_trans, 0.0);
    }
    // Only soil water after any take-back decides the status. The snow and canopy pools may go
    // below 0 here without an error.
    ASSERT_EQ(status, ws.soilwater < 0.0 ? 1 : 0) << "flux set " << n;
    ASSERT_EQ(out.empty(), status == 0) << "flux set " << n;
    fatal += status;
  }
  // The sets reach both the take-back and the fatal path.
  EXPECT_GT(taken_back, 100);
  EXPECT_GT(fatal, 100);
}

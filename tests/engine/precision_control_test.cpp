/*
 * Pins how precision_control empties pools that have run down to almost nothing or below zero, and
 * where their contents go, so that the carbon, nitrogen and water totals still balance. Each test
 * starts from a State with full pools, sets a few of them low, calls precision_control and
 * compares the results exactly, since EXPECT_EQ on doubles allows no tolerance. Where the balances
 * are checked too, the State is copied before the call: expect_balances_hold makes its own call
 * and needs values that have not been cleaned yet.
 */
#include <gtest/gtest.h>

#include "src/engine/engine_internal.h"
#include "test_support.h"

namespace {

struct State {
  wstate ws;
  cstate cs;
  nstate ns;
  State() {
    // Every pool comfortably above its threshold.
    double* c = reinterpret_cast<double*>(&cs);
    // The fill relies on cstate and nstate each opening with 30 doubles in a row that are the
    // pools. The fields behind them, sinks included, are left alone, and the tests below count on
    // the sinks starting at 0.
    for (int i = 0; i < 30; ++i) c[i] = 1.0;
    double* n = reinterpret_cast<double*>(&ns);
    for (int i = 0; i < 30; ++i) n[i] = 0.1;
    ws.soilwater = 100.0;
    ws.snowpack = 10.0;
    ws.canopyw = 1.0;
  }
};

// Balances before and after precision_control are equal for all three.
void expect_balances_hold(State& s) {
  // Both rounds of checks must share this object: the calls with 1 take the starting totals into
  // it, and the calls with 0 compare against them. The state is changed in between, so callers
  // hand in a copy they no longer need.
  balance_state balance;
  pindor_test::Captured cap;
  check_water_balance(cap.sink, s.ws, 1, balance);
  check_carbon_balance(cap.sink, s.cs, 1, balance);
  check_nitrogen_balance(cap.sink, s.ns, 1, balance);
  precision_control(s.ws, s.cs, s.ns);
  // Drops whatever the first round reported, so the last check sees only messages from after the
  // call.
  cap.sink.messages.clear();
  EXPECT_EQ(check_water_balance(cap.sink, s.ws, 0, balance), 0);
  EXPECT_EQ(check_carbon_balance(cap.sink, s.cs, 0, balance), 0);
  EXPECT_EQ(check_nitrogen_balance(cap.sink, s.ns, 0, balance), 0);
  EXPECT_EQ(cap.sink.messages, "");
}

}  // namespace

TEST(PrecisionControl, LeafBelowItsThresholdTakesTheWholeFineRootWithIt) {
  State s;
  s.cs.leafc = 5e-8;
  s.cs.frootc = 0.8;  // large, but it follows the leaves
  s.ns.leafn = 1e-9;
  s.ns.frootn = 0.02;
  precision_control(s.ws, s.cs, s.ns);
  EXPECT_EQ(s.cs.leafc, 0.0);
  EXPECT_EQ(s.cs.frootc, 0.0);
  // The sum is written in the order leaf, then fine root, because rounding can depend on the order
  // of addition.
  EXPECT_EQ(s.cs.litr1c, 1.0 + 5e-8 + 0.8);
  EXPECT_EQ(s.ns.leafn, 0.0);
  EXPECT_EQ(s.ns.frootn, 0.0);
  EXPECT_EQ(s.ns.litr1n, 0.1 + 1e-9 + 0.02);

  State keep;
  keep.cs.leafc = 2e-7;
  precision_control(keep.ws, keep.cs, keep.ns);
  EXPECT_EQ(keep.cs.leafc, 2e-7);
  EXPECT_EQ(keep.cs.frootc, 1.0);
}

TEST(PrecisionControl, EachPoolGoesToItsTarget) {
  struct Case {
    const char* name;
    double cstate::*pool;  // null: a nitrogen or water pool
    double cstate::*target;
    double nstate::*npool;
    double nstate::*ntarget;
  };
  const Case cases[] = {
      {"livestem", &cstate::livestemc, &cstate::litr1c, &nstate::livestemn, &nstate::litr1n},
      {"deadstem", &cstate::deadstemc, &cstate::litr1c, &nstate::deadstemn, &nstate::litr1n},
      {"livecroot", &cstate::livecrootc, &cstate::litr1c, &nstate::livecrootn, &nstate::litr1n},
      {"deadcroot", &cstate::deadcrootc, &cstate::litr1c, &nstate::deadcrootn, &nstate::litr1n},
      {"cwd", &cstate::cwdc, &cstate::litr1c, &nstate::cwdn, &nstate::litr1n},
      {"litr1", &cstate::litr1c, &cstate::litr1_hr_snk, &nstate::litr1n, &nstate::nvol_snk},
      {"litr2", &cstate::litr2c, &cstate::litr2_hr_snk, &nstate::litr2n, &nstate::nvol_snk},
      {"litr3", &cstate::litr3c, &cstate::litr4_hr_snk, &nstate::litr3n, &nstate::nvol_snk},
      {"litr4", &cstate::litr4c, &cstate::litr4_hr_snk, &nstate::litr4n, &nstate::nvol_snk},
      {"soil1", &cstate::soil1c, &cstate::soil1_hr_snk, &nstate::soil1n, &nstate::nvol_snk},
      {"soil2", &cstate::soil2c, &cstate::soil2_hr_snk, &nstate::soil2n, &nstate::nvol_snk},
      {"soil3", &cstate::soil3c, &cstate::soil3_hr_snk, &nstate::soil3n, &nstate::nvol_snk},
      {"soil4", &cstate::soil4c, &cstate::soil4_hr_snk, &nstate::soil4n, &nstate::nvol_snk},
      {"sminn", nullptr, nullptr, &nstate::sminn, &nstate::nvol_snk},
      {"retransn", nullptr, nullptr, &nstate::retransn, &nstate::litr1n},
  };
  for (const Case& c : cases) {
    State s;
    // Its magnitude is above the 1e-20 limit, so it is removed only if the signed value is
    // compared. It is also large enough to change a target of 1.0, where 1e-21 would vanish in
    // rounding.
    const double tiny = -1e-15;  // slightly negative after a day's fluxes
    if (c.pool)
      s.cs.*c.pool = tiny;
    s.ns.*c.npool = c.pool ? 0.05 : tiny;  // nitrogen moves with its carbon whatever it holds
    const double target_before = c.pool ? s.cs.*c.target : 0.0;
    const double ntarget_before = s.ns.*c.ntarget;
    State copy = s;
    precision_control(s.ws, s.cs, s.ns);
    if (c.pool) {
      EXPECT_EQ(s.cs.*c.pool, 0.0) << c.name;
      EXPECT_EQ(s.cs.*c.target, target_before + tiny) << c.name;
    }
    EXPECT_EQ(s.ns.*c.npool, 0.0) << c.name;
    EXPECT_EQ(s.ns.*c.ntarget, ntarget_before + (c.pool ? 0.05 : tiny)) << c.name;
    expect_balances_hold(copy);
  }
}

TEST(PrecisionControl, WaterPoolsGoToTheirSinks) {
  State s;
  s.ws.soilwater = 1e-21;
  // A negative pool makes its sink negative by the same amount, here from 0 to -2e-18, which keeps
  // the water balance closed.
  s.ws.snowpack = -2e-18;
  s.ws.canopyw = 0.0;
  State copy = s;
  precision_control(s.ws, s.cs, s.ns);
  EXPECT_EQ(s.ws.soilwater, 0.0);
  EXPECT_EQ(s.ws.soilevap_snk, 1e-21);
  EXPECT_EQ(s.ws.snowpack, 0.0);
  EXPECT_EQ(s.ws.snowsubl_snk, -2e-18);
  EXPECT_EQ(s.ws.canopyevap_snk, 0.0);
  expect_balances_hold(copy);
}

TEST(PrecisionControl, WoodMovedIntoLitterIsPartOfTheLitterTest) {
  State s;
  s.cs.litr1c = -3e-21;
  s.cs.cwdc = 1e-21;  // moved into litr1c first, then litr1c (-2e-21) is tested
  s.ns.litr1n = 0.0;
  s.ns.cwdn = 0.0;
  precision_control(s.ws, s.cs, s.ns);
  EXPECT_EQ(s.cs.cwdc, 0.0);
  EXPECT_EQ(s.cs.litr1c, 0.0);
  // Testing the litter first would send -3e-21 here and leave the wood's 1e-21 behind in litr1c.
  EXPECT_EQ(s.cs.litr1_hr_snk, -3e-21 + 1e-21);
  // Storage, transfer, growth respiration and the plant pools are never tested.
  State t;
  t.cs.leafc_storage = -1.0;
  t.cs.cpool = -1.0;
  t.ns.npool = -1.0;
  t.cs.gresp_transfer = 0.0;
  precision_control(t.ws, t.cs, t.ns);
  EXPECT_EQ(t.cs.leafc_storage, -1.0);
  EXPECT_EQ(t.cs.cpool, -1.0);
  EXPECT_EQ(t.ns.npool, -1.0);
}

TEST(PrecisionControl, PoolsAtTheirThresholdStay) {
  // Only a value strictly below the threshold is removed, and only the leaf
  // test uses 1e-7: wood, litter, soil, mineral N and water keep 5e-8.
  struct Case {
    const char* name;
    double* pool;
    double value;
  };
  // One State holds all the cases at once, so a pool removed by mistake can show in its target
  // too: moving livestemc would turn litr1c from 1e-20 into 2e-20. The values of 5e-8 lie between
  // the two limits and would be lost if the leaf's 1e-7 were used for them.
  State s;
  const Case cases[] = {
      {"leafc at 1e-7", &s.cs.leafc, 1e-7},
      {"livestemc at 1e-20", &s.cs.livestemc, 1e-20},
      {"deadcrootc at 5e-8", &s.cs.deadcrootc, 5e-8},
      {"litr1c at 1e-20", &s.cs.litr1c, 1e-20},
      {"soil4c at 5e-8", &s.cs.soil4c, 5e-8},
      {"sminn at 1e-20", &s.ns.sminn, 1e-20},
      {"retransn at 5e-8", &s.ns.retransn, 5e-8},
      {"soilwater at 1e-20", &s.ws.soilwater, 1e-20},
      {"canopyw at 5e-8", &s.ws.canopyw, 5e-8},
  };
  for (const Case& c : cases) *c.pool = c.value;
  const State before = s;
  precision_control(s.ws, s.cs, s.ns);
  for (const Case& c : cases) EXPECT_EQ(*c.pool, c.value) << c.name;
  // The fine root follows the leaf, so its unchanged value confirms that a leaf at exactly 1e-7
  // did not trigger the move.
  EXPECT_EQ(s.cs.frootc, before.cs.frootc);
  EXPECT_EQ(s.cs.litr1c, before.cs.litr1c);
  EXPECT_EQ(s.ns.nvol_snk, 0.0);
  EXPECT_EQ(s.ws.soilevap_snk, 0.0);
}

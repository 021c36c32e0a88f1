#include <gtest/gtest.h>

#include <climits>

#include "src/engine/engine_internal.h"
#include "test_support.h"

namespace {

struct Inputs {
  control ctrl;
  co2control co2;
  ndepcontrol ndepctrl;
  struct metarr metarr;
  output_map map{};
  double value = 0.0;
  int daycodes[2] = {50, 640};
  int anncodes[1] = {20};
  Inputs() {
    ctrl.metyears = 2;
    ctrl.simyears = 3;
    for (auto* a : {&metarr.tmax, &metarr.tmin, &metarr.prcp, &metarr.vpd, &metarr.swavgfd,
                    &metarr.par, &metarr.dayl, &metarr.tavg, &metarr.tavg_ra})
      a->assign(730, 0.0);
    map[20] = map[50] = map[640] = &value;
    ctrl.dodaily = 1;
    ctrl.ndayout = 2;
    ctrl.daycodes = daycodes;
    ctrl.doannual = 1;
    ctrl.nannout = 1;
    ctrl.anncodes = anncodes;
  }
  std::string failure() {
    pindor_test::Captured cap;
    const int status = loop_preconditions(cap.sink, ctrl, co2, ndepctrl, metarr, map);
    const std::string out = cap.sink.messages;
    return status ? out : "";
  }
};

}  // namespace

TEST(LoopPreconditions, AcceptsWhatTheReadersProduce) {
  Inputs in;
  EXPECT_EQ(in.failure(), "");
  in.co2.varco2 = 1;
  in.co2.co2ppm_array.assign(3, 350.0);
  in.ndepctrl.doramp = 1;
  in.ndepctrl.ndep_array.assign(3, 0.001);
  in.ctrl.daycodes = nullptr;  // codes of files that are off are not looked at
  in.ctrl.dodaily = 0;
  EXPECT_EQ(in.failure(), "");
  in.ctrl.simstartyear = INT_MAX - 2;  // its three years end at the last int
  EXPECT_EQ(in.failure(), "");
}

TEST(LoopPreconditions, RefusesWhatTheLoopWouldReadPast) {
  struct Case {
    void (*spoil)(Inputs&);
    const char* message;
  };
  const Case cases[] = {
      {[](Inputs& in) { in.ctrl.metyears = 0; },
       "Error: the met record holds 0 years, at least 1 is needed\n"},
      {[](Inputs& in) { in.metarr.tavg_ra.pop_back(); },
       "Error: the met arrays hold fewer than 730 days\n"},
      {[](Inputs& in) {
         in.co2.varco2 = 1;
         in.co2.co2ppm_array.assign(2, 350.0);
       },
       "Error: the annual CO2 array holds fewer than 3 years\n"},
      {[](Inputs& in) { in.ndepctrl.doramp = 1; },
       "Error: the annual N deposition array holds fewer than 3 years\n"},
      {[](Inputs& in) { in.daycodes[1] = 29; },
       "Error: output code 29 names no variable of the output map\n"},
      {[](Inputs& in) { in.anncodes[0] = 700; },
       "Error: output code 700 names no variable of the output map\n"},
      {[](Inputs& in) { in.anncodes[0] = -1; },
       "Error: output code -1 names no variable of the output map\n"},
      {[](Inputs& in) { in.ctrl.ndayout = -1; }, "Error: -1 output codes cannot be read\n"},
      {[](Inputs& in) { in.ctrl.simstartyear = INT_MAX - 1; },
       "Error: the calendar years from 2147483646 over 3 simulation years pass the year "
       "2147483647\n"},
  };
  for (const Case& c : cases) {
    Inputs in;
    c.spoil(in);
    EXPECT_EQ(in.failure(), c.message);
  }
}

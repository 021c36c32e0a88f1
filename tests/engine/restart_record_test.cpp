/*
 * Checks the restart record in both directions: restart_input copies 72 doubles into the leading
 * fields of the water, carbon, nitrogen and plant records and settles the met year, and
 * restart_output builds a record that restart_input can turn back into the same values.
 * Comparisons use memcmp, so even a difference in the last bit counts, and both sides depend on
 * the field order of the structs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/engine/engine_internal.h"
#include "test_support.h"

namespace {

restart_data numbered_record() {
  restart_data r;
  double* d = reinterpret_cast<double*>(&r);
  // Runs from 1/3 to 1/74. Distinct values make a field copied to the wrong place visible, and
  // positive ones cannot be mistaken for the -1.0 markers used below.
  for (int i = 0; i < 72; ++i) d[i] = 1.0 / (i + 3);  // no two alike
  r.metyr = 2;
  r.padding = 77;
  return r;
}

}  // namespace

TEST(RestartInput, CopiesThe72DoublesIntoTheLeadingFieldsOfTheWorkingRecords) {
  pindor_test::Captured cap;
  const restart_data r = numbered_record();
  control ctrl;
  ctrl.metyears = 3;
  ctrl.keep_metyr = 1;
  wstate ws;
  ws.prcp_src = -1.0;
  cstate cs;
  cs.psnsun_src = -1.0;
  nstate ns;
  ns.nfix_src = -1.0;
  epvar epv;
  epv.proj_lai = -1.0;
  // A start value that no accepted record can give, so the check at the end proves that metyr was
  // written.
  int metyr = -9;
  EXPECT_EQ(restart_input(cap.sink, ctrl, ws, cs, ns, epv, &metyr, r), 0);
  const double* d = reinterpret_cast<const double*>(&r);
  EXPECT_EQ(std::memcmp(&ws, d, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&cs, d + 3, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&ns, d + 33, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&epv, d + 63, 9 * sizeof(double)), 0);
  EXPECT_EQ(ws.prcp_src, -1.0);  // totals and the other plant variables are not carried
  EXPECT_EQ(cs.psnsun_src, -1.0);
  EXPECT_EQ(ns.nfix_src, -1.0);
  EXPECT_EQ(epv.proj_lai, -1.0);
  EXPECT_EQ(metyr, 2);
}

TEST(RestartInput, MetYearKeptOnlyWhenAskedAndOnlyInsideTheMetRecord) {
  pindor_test::Captured cap;
  restart_data r = numbered_record();
  control ctrl;
  ctrl.metyears = 3;
  wstate ws;
  cstate cs;
  nstate ns;
  epvar epv;
  struct Case {
    int keep_metyr;
    int stored;
    int status;
    int metyr;
  };
  // Without keep_metyr the result is 0 and the stored year is not even range-checked, so 99
  // passes. With it, the range includes both ends: 0 and 3 are accepted when metyears is 3.
  const Case cases[] = {{0, 2, 0, 0}, {0, 99, 0, 0}, {1, 0, 0, 0}, {1, 3, 0, 3}, {1, 1, 0, 1}};
  for (const Case& c : cases) {
    ctrl.keep_metyr = c.keep_metyr;
    r.metyr = c.stored;
    int metyr = -9;
    EXPECT_EQ(restart_input(cap.sink, ctrl, ws, cs, ns, epv, &metyr, r), c.status);
    EXPECT_EQ(metyr, c.metyr) << c.keep_metyr << " " << c.stored;
  }
  ctrl.keep_metyr = 1;
  for (int stored : {4, -1}) {
    r.metyr = stored;
    int metyr = -9;
    // A fresh capture for each value hides the outer one, so the exact comparison sees one message
    // and not those of earlier passes.
    pindor_test::Captured cap;
    EXPECT_EQ(restart_input(cap.sink, ctrl, ws, cs, ns, epv, &metyr, r), 1);
    EXPECT_EQ(cap.sink.messages, "Error: restart record met year " + std::to_string(stored) +
                                     " is outside 0 to 3 (met years of this run)\n");
  }
}

TEST(RestartOutput, RoundTripReproducesThePoolsBitForBit) {
  pindor_test::Captured cap;
  wstate ws;
  cstate cs;
  nstate ns;
  epvar epv;
  double* w = reinterpret_cast<double*>(&ws);
  double* c = reinterpret_cast<double*>(&cs);
  double* n = reinterpret_cast<double*>(&ns);
  double* e = reinterpret_cast<double*>(&epv);
  for (int i = 0; i < 9; ++i) w[i] = 0.1 * (i + 1) + 1e-17 * i;
  for (int i = 0; i < 50; ++i) c[i] = 1.0 / (i + 7);
  for (int i = 0; i < 35; ++i) n[i] = 1.0 / (i + 70);
  // The blocks cannot be confused: carbon stays at 1/56 or above, nitrogen at 1/70 or below, and
  // these values are negative. Each fill also reaches beyond the part that is carried.
  for (int i = 0; i < 46; ++i) e[i] = -1.0 / (i + 11);
  control ctrl;
  restart_data r;
  std::memset(static_cast<void*>(&r), 0xab, sizeof r);
  EXPECT_EQ(restart_output(ctrl, ws, cs, ns, epv, 1, r), 0);
  EXPECT_EQ(r.metyr, 1);
  EXPECT_EQ(r.padding, 0);
  const double* d = reinterpret_cast<const double*>(&r);
  EXPECT_EQ(std::memcmp(d, w, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(d + 3, c, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(d + 33, n, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(d + 63, e, 9 * sizeof(double)), 0);

  wstate ws2;
  cstate cs2;
  nstate ns2;
  epvar epv2;
  int metyr = 0;
  ctrl.metyears = 3;
  ctrl.keep_metyr = 1;
  EXPECT_EQ(restart_input(cap.sink, ctrl, ws2, cs2, ns2, epv2, &metyr, r), 0);
  EXPECT_EQ(std::memcmp(&cs2, &cs, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&ns2, &ns, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&ws2, &ws, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&epv2, &epv, 9 * sizeof(double)), 0);
  EXPECT_EQ(metyr, 1);
}

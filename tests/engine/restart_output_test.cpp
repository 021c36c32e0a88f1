/*
 * Writes the working records into a restart record with restart_output, reads them back into fresh
 * ones with restart_input, and compares the carried fields bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pindor_routines.h"

TEST(RestartOutput, RoundTripReproducesThePoolsBitForBit) {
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
  // The fills run past the 3, 30, 30 and 9 doubles that are carried, and the negative values set
  // this block apart from the others.
  for (int i = 0; i < 46; ++i) e[i] = -1.0 / (i + 11);
  control ctrl;
  restart_data r;
  // Fills the record with junk first, so a field that restart_output leaves unwritten, padding
  // included, fails the checks.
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
  // The met year comes back as 1 only with keep_metyr set and a met record long enough to contain
  // it.
  ctrl.metyears = 3;
  ctrl.keep_metyr = 1;
  EXPECT_EQ(restart_input(ctrl, ws2, cs2, ns2, epv2, &metyr, r), 0);
  EXPECT_EQ(std::memcmp(&cs2, &cs, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&ns2, &ns, 30 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&ws2, &ws, 3 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&epv2, &epv, 9 * sizeof(double)), 0);
  EXPECT_EQ(metyr, 1);
}

/*
 * Fills three flux records with nonzero bytes, has them cleared and checks them byte by byte, so a
 * field that was missed shows up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/engine/engine_internal.h"

namespace {
template <typename Rec>
bool all_zero_bytes(const Rec& r) {
  static const Rec zero{};
  return std::memcmp(&r, &zero, sizeof(Rec)) == 0;
}
}  // namespace

TEST(MakeZeroFluxStruct, EveryFieldOfTheThreeTemplatesIsZero) {
  wflux wf;
  cflux cf;
  nflux nf;
  // A repeated 0x7f byte reads as a huge double, not as zero.
  std::memset(static_cast<void*>(&wf), 0x7f, sizeof wf);
  std::memset(static_cast<void*>(&cf), 0x7f, sizeof cf);
  std::memset(static_cast<void*>(&nf), 0xff, sizeof nf);  // NaN everywhere
  EXPECT_EQ(make_zero_flux_struct(wf, cf, nf), 0);
  EXPECT_TRUE(all_zero_bytes(wf));
  EXPECT_TRUE(all_zero_bytes(cf));
  EXPECT_TRUE(all_zero_bytes(nf));
}

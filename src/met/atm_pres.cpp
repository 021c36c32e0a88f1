// Air pressure at the site from its elevation, by the standard atmosphere.
#include <cmath>

#include "pindor_routines.h"

namespace {
constexpr double kSeaLevelPressure = 101325.0;            // Pa
constexpr double kLapseRate = 0.0065;                     // K m-1
constexpr double kInvSeaLevelTemp = 0.00347041471455839;  // K-1, 1 / 288.15 K
constexpr double kPressureExponent = 5.255888756257755;   // g M / (R lapse rate)
}  // namespace

int atm_pres(double elev, double* pa) {
  *pa = kSeaLevelPressure * std::pow(1.0 - elev * kLapseRate * kInvSeaLevelTemp, kPressureExponent);
  return 0;
}

// Air pressure at the site from its elevation, by the standard atmosphere.
#include <cmath>
#include <cstdio>

#include "met.h"

namespace {
constexpr double kSeaLevelPressure = 101325.0;            // Pa
constexpr double kLapseRate = 0.0065;                     // K m-1
constexpr double kInvSeaLevelTemp = 0.00347041471455839;  // K-1, 1 / 288.15 K
constexpr double kPressureExponent = 5.255888756257755;   // g M / (R lapse rate)
}  // namespace

int atm_pres(message_sink& msg, double elev, double* pa) {
  const double base = 1.0 - elev * kLapseRate * kInvSeaLevelTemp;
  // From about 44.3 km up the standard atmosphere has no air left (pressure
  // 0, or the power of a negative number); every evaporation and conductance
  // of the run divides by the pressure, so such an elevation is refused.
  if (!(base > 0.0)) {
    msg.print("Error: site elevation %lf m leaves no air pressure, atm_pres()\n", elev);
    return 1;
  }
  *pa = kSeaLevelPressure * std::pow(base, kPressureExponent);
  return 0;
}

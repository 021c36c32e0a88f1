// Soil temperature pulled toward the long-term mean air temperature.
#include "met.h"

namespace {
constexpr double kPullUnderSnow = 0.83;  // share of the gap closed under snow
constexpr double kPullBare = 0.2;        // share of the gap closed without snow
}  // namespace

double soil_temperature_correction(double tsoil, double tair_avg, double snowpack) {
  const double k = snowpack != 0.0 ? kPullUnderSnow : kPullBare;
  return tsoil + k * (tair_avg - tsoil);
}

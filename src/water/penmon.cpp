// Penman-Monteith evaporation from a surface.
#include <cmath>

#include "water_internal.h"

namespace {
constexpr double kCpAir = 1010.0;                 // J kg-1 K-1, specific heat of air
constexpr double kFourSigma = 2.268e-7;           // W m-2 K-4, 4 x Stefan-Boltzmann
constexpr double kMolecularWeightRatio = 0.6219;  // water : dry air
constexpr double kZeroCelsius = 273.15;           // K
constexpr double kSlopeStep = 0.2;                // deg C, half-width of the svp difference

// Saturation vapour pressure over water, Pa, at t deg C.
double svp(double t) {
  return 610.7 * std::exp(17.38 * t / (239.0 + t));
}
}  // namespace

double svp_slope(double ta) {
  const double t1 = ta + kSlopeStep;
  const double t2 = ta - kSlopeStep;
  return (svp(t1) - svp(t2)) / (t1 - t2);
}

int penmon(const pmvar* in, int out_flag, double* et) {
  return penmon(in, svp_slope(in->ta), out_flag, et);
}

int penmon(const pmvar* in, double s, int out_flag, double* et) {
  const double ta = in->ta;
  const double rho = 1.292 - 0.00428 * ta;  // kg m-3, density of air
  const double tk = ta + kZeroCelsius;
  const double rr = rho * kCpAir / (kFourSigma * (tk * tk * tk));  // s m-1
  const double rhr = in->rh * rr / (in->rh + rr);                  // s m-1
  const double lhvap = 2502300.0 - 2430.54 * ta;                   // J kg-1

  const double le = (s * in->irad + rho * kCpAir * in->vpd / rhr) /
                    (s + in->pa * kCpAir * in->rv / (lhvap * kMolecularWeightRatio * rhr));
  *et = out_flag == 0 ? le / lhvap : le;
  return 0;
}

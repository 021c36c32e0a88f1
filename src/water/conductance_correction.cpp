// Temperature and pressure correction of a conductance.
#include <cmath>

#include "water_internal.h"

namespace {
constexpr double kInvReferenceTemp = 0.003411222923418046;  // K-1, 1 / 293.15 K
constexpr double kDiffusivityExponent = 1.75;
constexpr double kReferencePressure = 101300.0;  // Pa
constexpr double kZeroCelsius = 273.15;          // K
}  // namespace

double conductance_correction(double tday, double pa) {
  return std::pow((tday + kZeroCelsius) * kInvReferenceTemp, kDiffusivityExponent) *
         kReferencePressure / pa;
}

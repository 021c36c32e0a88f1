// Temperature and pressure correction of a leaf or soil-surface
// conductance given at 20 deg C and 101300 Pa (diffusivity of vapour in air).
#include <cmath>

#include "pindor_routines.h"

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

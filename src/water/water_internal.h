// Penman-Monteith evaporation and the conductance correction that the
// bare-soil and canopy evaporation routines share.
#pragma once

#include "pindor_records.h"

// Factor that corrects a conductance (or divides a resistance) given at
// 20 deg C and 101300 Pa: ((tday + 273.15) / 293.15)^1.75 x 101300 / pa.
//   tday  deg C  in: daylight air temperature
//   pa    Pa     in: air pressure
// Returns the dimensionless factor.
double conductance_correction(double tday, double pa);

// Penman-Monteith evaporation with the sensible heat resistance in parallel
// with the radiative one: lambda E = (s irad + rho cp vpd / rhr) /
// (s + gamma rv / rhr).
//   in        in: ta deg C, pa Pa, vpd Pa, irad W m-2, rv and rh s m-1
//   out_flag  in: 0 for a rate in kg m-2 s-1, non-zero for W m-2
//   et        out: evaporation rate (kg m-2 s-1) or latent heat flux (W m-2)
int penmon(const pmvar* in, int out_flag, double* et);

// penmon with the slope s of the saturation vapour pressure curve at in->ta
// given (svp_slope), Pa K-1.
int penmon(const pmvar* in, double s, int out_flag, double* et);

// Slope of the saturation vapour pressure curve, by a centred difference over
// +-0.2 deg C of svp(t) = 610.7 exp(17.38 t / (239 + t)) Pa.
//   ta  deg C  in: air temperature
// Returns the slope in Pa K-1.
double svp_slope(double ta);

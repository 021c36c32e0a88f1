// The met record: the met file read into daily arrays, its smoothing, its
// long-term mean temperature, the air pressure of the site and the day's met
// record that every process of the day reads.
#pragma once

#include "pindor_records.h"

// Reads the met file into the nine daily met arrays (metyears x 365 days,
// nine numbers a day: year, yearday, tmax, tmin, tday, prcp, vpd, swavgfd,
// dayl). tmax and tmin get s_tmax and s_tmin added; prcp, vpd and swavgfd
// are multiplied by their scalars; par = adjusted swavgfd x 0.45; tavg is the
// mean of tmin and tmax; tavg_ra its 11-day linearly weighted trailing mean.
//   metf      in: the met file, standing at its first day line (left open)
//   metarr    out: tmax, tmin (deg C), prcp (cm), vpd (Pa), swavgfd, par
//             (W m-2), dayl (s), tavg, tavg_ra (deg C)
//   scc       in: the climate-change scalars
//   metyears  years, in: years of 365 days in the met file (at least 1)
int metarr_init(const file& metf, metarr& metarr, const climchange& scc, int metyears);

// Mean daily air temperature of the whole met record: the tavg of its
// metyears x 365 days summed in day order, then divided by their number.
//   metarr    in: tavg (deg C) of at least metyears x 365 days
//   metyears  years, in: years of the met record (at least 1)
// Returns the mean, deg C.
double met_mean_tavg(const metarr& metarr, int metyears);

// Centred moving average: out[i] is the weighted mean of in[i - h] to
// in[i + h] cut to the array, with w = 2h + 1 (an even w grows by one) and the
// triangular weights 1 .. h + 1 .. 1 when weighted, otherwise all 1. Fails
// when w is longer than n / 2 or negative.
//   in        any unit   n daily values
//   out       same unit  out: n smoothed values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: triangular weights
int boxcar_smooth(const double* in, double* out, int n, int w, int weighted);

// Daily met record from the met arrays: precipitation cm -> kg m-2 (x 10),
// daylight temperature tday = tavg + 0.212 (tmax - tavg), night temperature
// tnight = (tday + tmin) / 2, soil temperature from the 11-day running mean.
// The radiation fields, pa and co2 are left as they are.
//   metarr  in: per-day met arrays of the whole met record
//   metv    out: prcp kg m-2 d-1, tmax, tmin, tavg, tday, tnight, tsoil deg C,
//           vpd Pa, swavgfd W m-2, par W m-2, dayl s
//   metday  in: index of the day in the met arrays (0 <= metday < size)
int wxfill(const metarr& metarr, metvar& metv, int metday);

// Air pressure of the standard atmosphere at the site elevation:
// pa = 101325 (1 - z 0.0065 / 288.15)^5.255888756257755.
// Fails when the elevation lies at or above the top of that atmosphere
// (about 44.3 km, where the pressure would be 0 or undefined).
//   elev  m    in: site elevation
//   pa    Pa   out: air pressure (left alone on failure)
int atm_pres(double elev, double* pa);

// Soil temperature pulled toward the long-term mean air temperature:
// tsoil + k (tair_avg - tsoil), k = 0.83 under snow, 0.2 on bare ground.
//   tsoil     deg C    in: soil temperature from the running mean of tavg
//   tair_avg  deg C    in: mean of tavg over the whole met record
//   snowpack  kg m-2   in: snowpack at the start of the day
// Returns the corrected soil temperature, deg C.
double soil_temperature_correction(double tsoil, double tair_avg, double snowpack);

// The day's met record filled from the per-day met arrays.
#include "met.h"

namespace {
constexpr double kMmPerCm = 10.0;  // kg m-2 of water per cm of precipitation
}  // namespace

int wxfill(const metarr& metarr, metvar& metv, int metday) {
  const auto d = static_cast<std::size_t>(metday);
  metv.prcp = metarr.prcp[d] * kMmPerCm;
  metv.tmax = metarr.tmax[d];
  metv.tmin = metarr.tmin[d];
  metv.tavg = metarr.tavg[d];
  metv.tday = metv.tavg + kTdayWeight * (metv.tmax - metv.tavg);
  metv.tnight = (metv.tday + metv.tmin) * 0.5;
  metv.tsoil = metarr.tavg_ra[d];
  metv.vpd = metarr.vpd[d];
  metv.swavgfd = metarr.swavgfd[d];
  metv.par = metarr.par[d];
  metv.dayl = metarr.dayl[d];
  return 0;
}

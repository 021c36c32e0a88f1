// Snowmelt and sublimation of the snowpack.
#include "water.h"

namespace {
constexpr double kSnowAbsorptivity = 0.6;          // shortwave absorbed by snow
constexpr double kKilojoulePerJoule = 0.001;       // kJ J-1
constexpr double kMeltRate = 0.65;                 // kg m-2 deg C-1 d-1
constexpr double kLatentHeatFusion = 335.0;        // kJ kg-1
constexpr double kLatentHeatSublimation = 2845.0;  // kJ kg-1
}  // namespace

int snowmelt(const metvar& metv, wflux& wf, double snowpack) {
  const double rad =
      metv.dayl * metv.swtrans * kSnowAbsorptivity * kKilojoulePerJoule;  // kJ m-2 d-1
  if (metv.tavg > 0.0) {
    const double melt = kMeltRate * metv.tavg + rad / kLatentHeatFusion;
    wf.snoww_to_soilw = melt <= snowpack ? melt : snowpack;
  } else {
    const double subl = rad / kLatentHeatSublimation;
    wf.snoww_subl = subl <= snowpack ? subl : snowpack;
  }
  return 0;
}

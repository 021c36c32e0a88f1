// Canopy radiation: leaf area of the sunlit and shaded canopy from the leaf
// carbon, and the shortwave and PAR absorbed by each (Beer's law) or passed
// through to the ground.
#include <cmath>
#include <cstdio>

#include "pindor_routines.h"

namespace {
constexpr double kParAlbedoShare = 0.3333333333333333;  // PAR albedo : shortwave albedo
constexpr double kUmolPerJoulePar = 4.55;               // umol photons per J of PAR
}  // namespace

int radtrans(const cstate& cs, const epconst& epc, metvar& metv, epvar& epv, double albedo) {
  int failed = 0;

  const double leafc = cs.leafc;
  if (leafc > 0.0) {
    epv.proj_lai = epc.avg_proj_sla * leafc;
    epv.all_lai = epv.proj_lai * epc.lai_ratio;
    epv.plaisun = 1.0 - std::exp(-epv.proj_lai);
    epv.plaishade = epv.proj_lai - epv.plaisun;
    if (epv.plaishade < 0.0) {
      std::printf("FATAL ERROR: Negative plaishade\n");
      std::printf("LAI of shaded canopy = %lf\n", epv.plaishade);
      failed = 1;
    }
    // Sunlit and shaded specific leaf areas that together give proj_lai,
    // with shaded leaves sla_ratio times thinner.
    epv.sun_proj_sla = (epv.plaishade / epc.sla_ratio + epv.plaisun) / leafc;
    epv.shade_proj_sla = epv.sun_proj_sla * epc.sla_ratio;
  } else if (leafc == 0.0) {
    epv.proj_lai = 0.0;
    epv.all_lai = 0.0;
    epv.plaisun = 0.0;
    epv.plaishade = 0.0;
    epv.sun_proj_sla = 0.0;
    epv.shade_proj_sla = 0.0;
  } else {
    std::printf("FATAL ERROR: Negative leaf carbon pool\n");
    std::printf("leafc = %.7e\n", leafc);
    failed = 1;
  }

  // Radiation, from whatever leaf area the canopy now has.
  const double k = epc.ext_coef;
  const double sw = (1.0 - albedo) * metv.swavgfd;
  const double fabs = 1.0 - std::exp(-k * epv.proj_lai);
  metv.swabs = sw * fabs;
  metv.swtrans = sw - metv.swabs;
  const double par = (1.0 - albedo * kParAlbedoShare) * metv.par;
  metv.parabs = par * fabs;

  const double swabs_sun = k * sw * epv.plaisun;
  const double swabs_shade = metv.swabs - swabs_sun;
  if (swabs_shade < 0.0) {
    std::printf("FATAL ERROR: negative swabs_plaishade (%lf)\n", swabs_shade);
    failed = 1;
  }
  if (epv.proj_lai > 0.0) {
    metv.swabs_per_plaisun = swabs_sun / epv.plaisun;
    metv.swabs_per_plaishade = swabs_shade / epv.plaishade;
  } else {
    metv.swabs_per_plaisun = 0.0;
    metv.swabs_per_plaishade = 0.0;
  }

  const double parabs_sun = k * par * epv.plaisun;
  const double parabs_shade = metv.parabs - parabs_sun;
  if (parabs_shade < 0.0) {
    std::printf("FATAL ERROR: negative parabs_plaishade (%lf)\n", parabs_shade);
    failed = 1;
  }
  if (epv.proj_lai > 0.0) {
    metv.ppfd_per_plaisun = (parabs_sun / epv.plaisun) * kUmolPerJoulePar;
    metv.ppfd_per_plaishade = (parabs_shade / epv.plaishade) * kUmolPerJoulePar;
  } else {
    metv.ppfd_per_plaisun = 0.0;
    metv.ppfd_per_plaishade = 0.0;
  }
  return failed;
}

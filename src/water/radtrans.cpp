// Canopy radiation: sunlit and shaded leaf area and the light they absorb.
#include <cmath>
#include <cstdio>

#include "water.h"

namespace {
constexpr double kParAlbedoShare = 0.3333333333333333;  // PAR albedo : shortwave albedo
constexpr double kUmolPerJoulePar = 4.55;               // umol photons per J of PAR

// Splits what the canopy absorbs: sunlit leaves take k times the flux above
// the canopy, shaded leaves the rest. Gives both per unit of their own leaf
// area, times scale (0 without leaves), and returns the shaded remainder,
// which steep extinction over a sparse canopy can make negative.
double split_sun_shade(double above, double absorbed, double k, const epvar& epv, double scale,
                       double* per_sun, double* per_shade) {
  const double sun = k * above * epv.plaisun;
  const double shade = absorbed - sun;
  if (epv.proj_lai > 0.0) {
    *per_sun = (sun / epv.plaisun) * scale;
    *per_shade = (shade / epv.plaishade) * scale;
  } else {
    *per_sun = 0.0;
    *per_shade = 0.0;
  }
  return shade;
}
}  // namespace

int radtrans(message_sink& msg, const cstate& cs, const epconst& epc, metvar& metv, epvar& epv,
             double albedo) {
  int failed = 0;

  const double leafc = cs.leafc;
  if (leafc > 0.0) {
    epv.proj_lai = epc.avg_proj_sla * leafc;
    epv.all_lai = epv.proj_lai * epc.lai_ratio;
    epv.plaisun = 1.0 - std::exp(-epv.proj_lai);
    epv.plaishade = epv.proj_lai - epv.plaisun;
    if (epv.plaishade < 0.0) {
      msg.print("FATAL ERROR: Negative plaishade\n");
      msg.print("LAI of shaded canopy = %lf\n", epv.plaishade);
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
    msg.print("FATAL ERROR: Negative leaf carbon pool\n");
    msg.print("leafc = %.7e\n", leafc);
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

  const double swabs_shade = split_sun_shade(sw, metv.swabs, k, epv, 1.0, &metv.swabs_per_plaisun,
                                             &metv.swabs_per_plaishade);
  if (swabs_shade < 0.0) {
    msg.print("FATAL ERROR: negative swabs_plaishade (%lf)\n", swabs_shade);
    failed = 1;
  }
  const double parabs_shade = split_sun_shade(par, metv.parabs, k, epv, kUmolPerJoulePar,
                                              &metv.ppfd_per_plaisun, &metv.ppfd_per_plaishade);
  if (parabs_shade < 0.0) {
    msg.print("FATAL ERROR: negative parabs_plaishade (%lf)\n", parabs_shade);
    failed = 1;
  }
  return failed;
}

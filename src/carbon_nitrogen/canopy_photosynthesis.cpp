// Photosynthesis of the sunlit and the shaded canopy.
#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

constexpr double kMolarVolumeFactor = 13.30288;  // converts m s-1 to umol m-2 s-1 Pa-1 with 1e6 / T
constexpr double kUmolToKgC = 1.2011e-8;         // kgC per umol C, with the daylength in s

// Input of one leaf class: its specific leaf area, light, conductance and
// daylight leaf respiration.
void fill_leaf_class(const epconst& epc, const metvar& metv, double proj_sla, double ppfd,
                     double gl_t_wv, double dlmr_area, psn& leaf) {
  leaf.c3 = epc.c3_psn;
  leaf.pa = metv.pa;
  leaf.co2 = metv.co2;
  leaf.t = metv.tday;
  leaf.lnc = 1.0 / (proj_sla * epc.leaf_cn);
  leaf.flnr = epc.flnr;
  leaf.ppfd = ppfd;
  leaf.g = gl_t_wv * 1000000 / ((metv.tday + 273.15) * kMolarVolumeFactor);
  leaf.dlmr = dlmr_area;
}

void clear_leaf_class(psn& leaf) {
  leaf.lnc = 0.0;
  leaf.g = 0.0;
  leaf.dlmr = 0.0;
  leaf.ci = 0.0;
  leaf.vmax = 0.0;
  leaf.jmax = 0.0;
  leaf.a = 0.0;
}

}  // namespace

int canopy_photosynthesis(message_sink& msg, const epconst& epc, const metvar& metv,
                          const phenvar& phen, const cstate& cs, epvar& epv, cflux& cf,
                          psn& psn_sun, psn& psn_shade) {
  return canopy_photosynthesis(msg, epc, metv, phen, cs, epv, cf, psn_sun, psn_shade,
                               day_temperature_response(metv));
}

int canopy_photosynthesis(message_sink& msg, const epconst& epc, const metvar& metv,
                          const phenvar& phen, const cstate& cs, epvar& epv, cflux& cf,
                          psn& psn_sun, psn& psn_shade, const day_temperature_terms& terms) {
  if (cs.leafc == 0.0 || phen.remdays_curgrowth == 0.0 || metv.dayl == 0.0) {
    epv.assim_sun = 0.0;
    epv.assim_shade = 0.0;
    epv.m_ppfd_sun = 0.0;
    epv.m_ppfd_shade = 0.0;
    clear_leaf_class(psn_sun);
    clear_leaf_class(psn_shade);
    return 0;
  }
  // Both leaf classes are at the day's air temperature.
  const leaf_temperature_terms& leaf = terms.leaf;
  fill_leaf_class(epc, metv, epv.sun_proj_sla, metv.ppfd_per_plaisun, epv.gl_t_wv_sun,
                  epv.dlmr_area_sun, psn_sun);
  if (photosynthesis(msg, psn_sun, leaf))
    return 1;
  epv.assim_sun = psn_sun.a;
  cf.psnsun_to_cpool = (psn_sun.a + epv.dlmr_area_sun) * epv.plaisun * metv.dayl * kUmolToKgC;

  fill_leaf_class(epc, metv, epv.shade_proj_sla, metv.ppfd_per_plaishade, epv.gl_t_wv_shade,
                  epv.dlmr_area_shade, psn_shade);
  if (photosynthesis(msg, psn_shade, leaf))
    return 1;
  epv.assim_shade = psn_shade.a;
  cf.psnshade_to_cpool =
      (psn_shade.a + epv.dlmr_area_shade) * epv.plaishade * metv.dayl * kUmolToKgC;
  return 0;
}

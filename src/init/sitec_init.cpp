// The "SITE" block and the soil water constants of its texture.
#include <cmath>
#include <cstdio>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

void soil_constants(double sand, double silt, double clay, siteconst& sitec) {
  sitec.soil_b = -(3.1 + 0.157 * clay - 0.003 * sand);
  sitec.vwc_sat = (50.5 - 0.142 * sand - 0.037 * clay) * 0.01;
  // The power of ten gives centimetres of water; 9.8e-05 converts to MPa.
  sitec.psi_sat = -(9.8e-05 * std::pow(10.0, 1.54 - 0.0095 * sand + 0.0063 * silt));
  // Water content at a soil water potential of -0.015 MPa.
  sitec.vwc_fc = sitec.vwc_sat * std::pow(-0.015 / sitec.psi_sat, 1.0 / sitec.soil_b);
  sitec.soilw_fc = sitec.vwc_fc * sitec.soil_depth * 1000.0;
  sitec.soilw_sat = sitec.vwc_sat * sitec.soil_depth * 1000.0;
}

int sitec_init(message_sink& msg, const file& init, siteconst& sitec) {
  if (scan_keyword(msg, init, "SITE", "Error reading keyword, sitec_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  row_target t(init);
  t.sitec = &sitec;
  if (pindor_init::read_rows(msg, init, t, "SITE"))
    return 1;
  const double sand = t.local.sand;  // percent
  const double silt = t.local.silt;  // percent
  const double clay = t.local.clay;  // percent

  if (!texture_is_whole(sand, silt, clay)) {
    msg.print("Error: %%sand + %%silt + %%clay  MUST EQUAL 100%%\n");
    msg.print("Check values in initialization file.\n");
    return pindor_init::refused(init, "site.sand");
  }
  // A fraction outside 0 to 100 percent, even with a sum of 100, is no soil.
  if (sand < 0.0 || silt < 0.0 || clay < 0.0 || sand > 100.0 || silt > 100.0 || clay > 100.0) {
    msg.print("Error: %%sand, %%silt and %%clay must each be between 0 and 100%%\n");
    msg.print("Check values in initialization file.\n");
    return pindor_init::refused(init, sand < 0.0 || sand > 100.0   ? "site.sand"
                                      : silt < 0.0 || silt > 100.0 ? "site.silt"
                                                                   : "site.clay");
  }
  // The soil water content per metre of soil divides by the depth.
  if (!(sitec.soil_depth > 0.0)) {
    msg.print("Error: soil depth must be greater than 0.0 m, sitec_init()\n");
    return pindor_init::refused(init, "site.soil_depth");
  }
  if (!(sitec.lat >= -90.0 && sitec.lat <= 90.0)) {
    msg.print("Error: site latitude must be from -90.0 to 90.0 degrees, not %g, sitec_init()\n",
              sitec.lat);
    return pindor_init::refused(init, "site.lat");
  }

  soil_constants(sand, silt, clay, sitec);
  return 0;
}

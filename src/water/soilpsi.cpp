// Soil water potential from the soil water content.
#include <cmath>

#include "water.h"

int soilpsi(const siteconst& sitec, double soilwater, double* psi, double* vwc) {
  *vwc = soilwater / (1000.0 * sitec.soil_depth);
  *psi = sitec.psi_sat * std::pow(*vwc / sitec.vwc_sat, sitec.soil_b);
  return 0;
}

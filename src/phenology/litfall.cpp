// Leaf and fine-root litterfall into the four litter pools, with their nitrogen.
#include "phenology_internal.h"

// Splits a day's leaf or fine-root litterfall carbon over four litter fluxes and derives the
// matching nitrogen, overwriting the flux fields and leaving the pools themselves untouched.
int leaf_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf) {
  cf.leafc_to_litr1c = litfallc * epc.leaflitr_flab;
  cf.leafc_to_litr2c = litfallc * epc.leaflitr_fucel;
  cf.leafc_to_litr3c = litfallc * epc.leaflitr_fscel;
  cf.leafc_to_litr4c = litfallc * epc.leaflitr_flig;
  const double litfalln = litfallc / epc.leaflitr_cn;
  nf.leafn_to_litr1n = epc.leaflitr_flab * litfalln;
  nf.leafn_to_litr2n = epc.leaflitr_fucel * litfalln;
  nf.leafn_to_litr3n = epc.leaflitr_fscel * litfalln;
  nf.leafn_to_litr4n = epc.leaflitr_flig * litfalln;
  // Stays non-negative only while leaflitr_cn is at least leaf_cn: 0.1 kgC at 25 and 50 gives
  // 0.004 - 0.002 = 0.002 kgN.
  nf.leafn_to_retransn = litfallc / epc.leaf_cn - litfalln;
  return 0;
}

int froot_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf) {
  cf.frootc_to_litr1c = litfallc * epc.frootlitr_flab;
  cf.frootc_to_litr2c = litfallc * epc.frootlitr_fucel;
  cf.frootc_to_litr3c = litfallc * epc.frootlitr_fscel;
  cf.frootc_to_litr4c = litfallc * epc.frootlitr_flig;
  // Reads the carbon fluxes assigned just above, so those must be set first.
  nf.frootn_to_litr1n = cf.frootc_to_litr1c / epc.froot_cn;
  nf.frootn_to_litr2n = cf.frootc_to_litr2c / epc.froot_cn;
  nf.frootn_to_litr3n = cf.frootc_to_litr3c / epc.froot_cn;
  nf.frootn_to_litr4n = cf.frootc_to_litr4c / epc.froot_cn;
  return 0;
}

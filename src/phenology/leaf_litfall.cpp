// Leaf litterfall into the four litter pools, with the nitrogen that goes with
// it: litter keeps the leaf litter C:N, and the nitrogen that living leaves
// hold beyond it is retranslocated.
#include "pindor_routines.h"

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
  nf.leafn_to_retransn = litfallc / epc.leaf_cn - litfalln;
  return 0;
}

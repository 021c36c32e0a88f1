// Fine-root litterfall into the four litter pools; the litter keeps the fine
// root C:N, so no nitrogen is retranslocated.
#include "pindor_routines.h"

int froot_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf) {
  cf.frootc_to_litr1c = litfallc * epc.frootlitr_flab;
  cf.frootc_to_litr2c = litfallc * epc.frootlitr_fucel;
  cf.frootc_to_litr3c = litfallc * epc.frootlitr_fscel;
  cf.frootc_to_litr4c = litfallc * epc.frootlitr_flig;
  nf.frootn_to_litr1n = cf.frootc_to_litr1c / epc.froot_cn;
  nf.frootn_to_litr2n = cf.frootc_to_litr2c / epc.froot_cn;
  nf.frootn_to_litr3n = cf.frootc_to_litr3c / epc.froot_cn;
  nf.frootn_to_litr4n = cf.frootc_to_litr4c / epc.froot_cn;
  return 0;
}

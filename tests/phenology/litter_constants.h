// Leaf and fine-root constants shared by the litterfall tests: C:N ratios and
// litter fractions chosen so that every split is exact in binary.
#pragma once

#include "pindor_records.h"

inline epconst litter_constants() {
  epconst epc;
  epc.leaf_cn = 25.0;
  epc.leaflitr_cn = 50.0;
  epc.leaflitr_flab = 0.25;
  epc.leaflitr_fucel = 0.5;
  epc.leaflitr_fscel = 0.125;
  epc.leaflitr_flig = 0.125;
  epc.froot_cn = 40.0;
  epc.frootlitr_flab = 0.5;
  epc.frootlitr_fucel = 0.25;
  epc.frootlitr_fscel = 0.0;
  epc.frootlitr_flig = 0.25;
  return epc;
}

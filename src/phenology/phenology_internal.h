// The split of the day's leaf and fine-root litterfall into the litter pools,
// used by the daily phenology.
#pragma once

#include "pindor_records.h"

// Leaf litterfall split into the four litter pools by the leaf litter
// fractions; litter N = litfallc / leaflitr_cn, and the leaf N beyond it,
// litfallc / leaf_cn - litter N, is retranslocated.
//   epc       in: leaf_cn, leaflitr_cn (kgC kgN-1), leaflitr_flab/fucel/fscel/flig
//   litfallc  kgC m-2 d-1  in: the day's leaf litterfall carbon
//   cf        out: leafc_to_litr1c .. leafc_to_litr4c (kgC m-2 d-1)
//   nf        out: leafn_to_litr1n .. leafn_to_litr4n, leafn_to_retransn (kgN m-2 d-1)
int leaf_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf);

// Fine-root litterfall split into the four litter pools by the fine-root
// litter fractions; each pool's N = its C / froot_cn (no retranslocation).
//   epc       in: froot_cn (kgC kgN-1), frootlitr_flab/fucel/fscel/flig
//   litfallc  kgC m-2 d-1  in: the day's fine-root litterfall carbon
//   cf        out: frootc_to_litr1c .. frootc_to_litr4c (kgC m-2 d-1)
//   nf        out: frootn_to_litr1n .. frootn_to_litr4n (kgN m-2 d-1)
int froot_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf);

// The rules between values of the initialization and epc files.
#include <climits>
#include <cmath>

#include "init.h"

// The order of addition matters: texture_is_whole compares this sum exactly, and another order can
// round differently.
double texture_sum(double sand, double silt, double clay) {
  return (clay + silt) + sand;
}

bool texture_is_whole(double sand, double silt, double clay) {
  return texture_sum(sand, silt, clay) == 100.0;
}

// Equal ratios pass, and so does a NaN, since only a true less-than refuses.
bool leaf_litter_cn_holds(double leaf_cn, double leaflitr_cn) {
  return !(leaflitr_cn < leaf_cn);
}

bool deadwood_cn_holds(double livewood_cn, double deadwood_cn) {
  return !(deadwood_cn < livewood_cn);
}

double litter_fraction_sum(double labile, double cellulose, double lignin) {
  return (lignin + cellulose) + labile;
}

bool leaf_litter_fractions_hold(double labile, double cellulose, double lignin) {
  return !(std::fabs(litter_fraction_sum(labile, cellulose, lignin) - 1.0) >
           kLeafLitterSumTolerance);
}

bool froot_litter_fractions_hold(double labile, double cellulose, double lignin) {
  // Exact, unlike the leaf litter rule with its tolerance: a sum one rounding step away from 1.0
  // is refused.
  return litter_fraction_sum(labile, cellulose, lignin) == 1.0;
}

double deadwood_fraction_sum(double cellulose, double lignin) {
  return lignin + cellulose;
}

bool deadwood_fractions_hold(double cellulose, double lignin) {
  return deadwood_fraction_sum(cellulose, lignin) == 1.0;
}

bool phenology_days_hold(int phenology_flag, int onday, int offday) {
  return !(phenology_flag == 0 && offday < onday);
}

int latest_first_year(int simyears) {
  // The last year is first + simyears - 1, so 10 years allow a first year up to INT_MAX - 9. Needs
  // simyears >= 1, as 0 would overflow.
  return INT_MAX - (simyears - 1);
}

bool calendar_years_hold(int spinup, int simstartyear, int simyears) {
  // Testing simyears > 0 first keeps latest_first_year from overflowing.
  return !(spinup == 0 && simyears > 0 && simstartyear > latest_first_year(simyears));
}

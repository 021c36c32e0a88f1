// Net CO2 assimilation of one leaf class.
#include <cmath>
#include <cstdio>

#include "carbon_nitrogen_internal.h"

namespace {

constexpr double kO2Fraction = 0.21;              // mole fraction of O2 in air
constexpr double kQuantumRequirementC3 = 2.6;     // photons per electron, C3
constexpr double kQuantumRequirementC4 = 3.5;     // photons per electron, C4
constexpr double kC4CO2Concentration = 10.0;      // CO2 concentrating factor of C4 leaves
constexpr double kAbsorbedPhotonFraction = 0.85;  // of the photon flux, used by the leaf
constexpr double kRubiscoActivityUnits = 16666.666666666668;  // umol mg-1 min-1 to umol kg-1 s-1
constexpr double kRubiscoNRatio = 7.16;                       // kg Rubisco per kg N in Rubisco
constexpr double kJmaxToVmax = 2.1;                           // jmax : vmax
constexpr double kInverseCurvature = 0.7142857142857143;      // 1 / (2 x 0.7)

// The root (sqrt(disc) - b) / (2a) of a quadratic with a < 0, reporting a
// negative discriminant.
double assimilation_root(message_sink& msg, double a, double b, double c, int* status) {
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) {
    msg.print("negative root error in psn routine\n");
    *status = 1;
  }
  return (std::sqrt(disc) - b) / (2.0 * a);
}

}  // namespace

leaf_temperature_terms leaf_temperature_response(double t) {
  // Below 15 deg C the sensitivity is 1.8 times larger.
  leaf_temperature_terms terms;
  terms.ko = 248.0 * std::pow(1.2, (t - 25.0) * 0.1) * 100.0;
  if (t > 15.0) {
    terms.kc_pa = 404.0 * std::pow(2.1, (t - 25.0) * 0.1);
    terms.act = 3.6 * std::pow(2.4, (t - 25.0) * 0.1);
  } else {
    terms.kc_pa = 404.0 * std::pow(2.1 * 1.8, (t - 15.0) * 0.1) / 2.1;
    terms.act = 3.6 * std::pow(2.4 * 1.8, (t - 15.0) * 0.1) / 2.4;
  }
  return terms;
}

int photosynthesis(message_sink& msg, psn& p) {
  return photosynthesis(msg, p, leaf_temperature_response(p.t));
}

int photosynthesis(message_sink& msg, psn& p, const leaf_temperature_terms& terms) {
  int status = 0;

  // Ambient partial pressures; C4 leaves concentrate CO2 and need more photons.
  p.ca = p.co2 * p.pa * 1e-06;
  double ppe = kQuantumRequirementC3;
  if (p.c3 == 0) {
    p.ca *= kC4CO2Concentration;
    ppe = kQuantumRequirementC4;
  }
  p.o2 = kO2Fraction * p.pa;

  // Temperature responses.
  p.ko = terms.ko;
  p.kc = terms.kc_pa * 0.1;
  p.gamma = 0.105 * p.kc * p.o2 / p.ko;

  p.vmax = terms.act * kRubiscoActivityUnits * p.flnr * p.lnc * kRubiscoNRatio;
  p.jmax = kJmaxToVmax * p.vmax;

  // Electron transport: the smaller root of 0.7 J^2 - (jmax + pabs/ppe) J + jmax pabs/ppe = 0.
  const double pabs = kAbsorbedPhotonFraction * p.ppfd;
  const double bj = -(p.jmax + pabs / ppe);
  p.j = (-bj - std::sqrt(bj * bj - 2.8 * p.jmax * pabs / ppe)) * kInverseCurvature;

  const double rd = p.dlmr;
  const double k = p.kc * (1.0 + p.o2 / p.ko);

  // Carboxylation limited: A = vmax (Ci - gamma) / (Ci + K) - Rd.
  {
    const double a = -1.0 / p.g;
    const double b = p.ca + k + (p.vmax - rd) / p.g;
    const double c = p.vmax * (p.gamma - p.ca) + rd * (k + p.ca);
    p.av = assimilation_root(msg, a, b, c, &status);
  }
  // Electron transport limited: A = J (Ci - gamma) / (4.5 Ci + 10.5 gamma) - Rd.
  {
    const double a = -4.5 / p.g;
    const double b = 4.5 * p.ca + 10.5 * p.gamma + p.j / p.g - 4.5 * rd / p.g;
    const double c = p.j * (p.gamma - p.ca) + rd * (4.5 * p.ca + 10.5 * p.gamma);
    p.aj = assimilation_root(msg, a, b, c, &status);
  }

  p.a = p.av < p.aj ? p.av : p.aj;
  p.ci = p.ca - p.a / p.g;
  return status;
}

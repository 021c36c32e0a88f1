// The daily mass-balance test shared by water, carbon and nitrogen: sources
// minus sinks minus storage is a constant of the run, so a change beyond the
// tolerance since the day before means an unbooked amount. A balance that is
// not a finite number fails as well.
#include <cmath>
#include <cstdio>

#include "pindor_routines.h"

int check_balance(const char* title, double sources, double sinks, double storage, double tolerance,
                  int first_balance, double* previous) {
  const double balance = sources - sinks - storage;
  const double difference = *previous - balance;
  int status = 0;
  const bool compared = !first_balance && !(std::fabs(difference) <= tolerance);
  if (!std::isfinite(balance) || compared) {
    std::printf("FATAL ERRROR: %s balance error:\n", title);
    std::printf("Balance from previous day = %lf\n", *previous);
    std::printf("Balance from current day  = %lf\n", balance);
    std::printf("Difference (previous - current) = %lf\n", difference);
    std::printf("Components of current balance:\n");
    std::printf("Sources (summed over entire run)  = %lf\n", sources);
    std::printf("Sinks   (summed over entire run)  = %lf\n", sinks);
    std::printf("Storage (current state variables) = %lf\n", storage);
    std::printf("Exiting...\n");
    status = 1;
  }
  *previous = balance;
  return status;
}

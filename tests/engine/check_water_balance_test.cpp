/*
 * Books rain, evaporation paths and outflow against the water stores and expects a steady balance,
 * then adds soil water without a source and compares the report on standard output.
 */
#include <gtest/gtest.h>

#include "pindor_routines.h"

TEST(CheckWaterBalance, BookedTransfersPassAndAnUnbookedAmountFails) {
  wstate ws;
  ws.soilwater = 150.0;
  ws.snowpack = 10.0;
  balance_state balance;
  EXPECT_EQ(check_water_balance(ws, 1, balance), 0);
  EXPECT_EQ(balance.water, -160.0);
  // Rain in, every way out booked.
  ws.prcp_src += 12.0;
  // Soil gains 12 - 5 = 7, the five sinks take 1 each, and the canopy unit comes out of the
  // snowpack. The balance remains 12 - 5 - 167 = -160.
  ws.soilwater += 12.0 - 5.0;
  ws.trans_snk += 1.0;
  ws.canopyevap_snk += 1.0;
  ws.snowsubl_snk += 1.0;
  ws.soilevap_snk += 1.0;
  ws.outflow_snk += 1.0;
  ws.canopyw = 1.0;
  ws.snowpack -= 1.0;
  EXPECT_EQ(check_water_balance(ws, 0, balance), 0);
  // 0.5 kg m-2 appears in the soil with no source.
  ws.soilwater += 0.5;
  testing::internal::CaptureStdout();
  // Storage is now 167.5, so the balance drops to -160.5 and misses the previous one by 0.5.
  EXPECT_EQ(check_water_balance(ws, 0, balance), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "FATAL ERRROR: Water balance error:\n"
            "Balance from previous day = -160.000000\n"
            "Balance from current day  = -160.500000\n"
            "Difference (previous - current) = 0.500000\n"
            "Components of current balance:\n"
            "Sources (summed over entire run)  = 12.000000\n"
            "Sinks   (summed over entire run)  = 5.000000\n"
            "Storage (current state variables) = 167.500000\n"
            "Exiting...\n");
  EXPECT_EQ(balance.carbon, 0.0);  // the other balances are not touched
}

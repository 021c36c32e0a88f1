// The day's water fluxes applied to the water pools.
#include <cstdio>

#include "water.h"

int daily_water_state_update(message_sink& msg, wflux& wf, wstate& ws) {
  // Precipitation: onto the canopy, into the soil, onto the snowpack.
  ws.canopyw += wf.prcp_to_canopyw;
  ws.prcp_src += wf.prcp_to_canopyw;
  ws.soilwater += wf.prcp_to_soilw;
  ws.prcp_src += wf.prcp_to_soilw;
  ws.snowpack += wf.prcp_to_snoww;
  ws.prcp_src += wf.prcp_to_snoww;
  // Snowmelt and sublimation.
  ws.soilwater += wf.snoww_to_soilw;
  ws.snowpack -= wf.snoww_to_soilw;
  ws.snowsubl_snk += wf.snoww_subl;
  ws.snowpack -= wf.snoww_subl;
  // Bare-soil evaporation.
  ws.soilevap_snk += wf.soilw_evap;
  ws.soilwater -= wf.soilw_evap;
  // Intercepted water: evaporated, or dripped to the soil.
  ws.canopyevap_snk += wf.canopyw_evap;
  ws.canopyw -= wf.canopyw_evap;
  ws.soilwater += wf.canopyw_to_soilw;
  ws.canopyw -= wf.canopyw_to_soilw;
  // Transpiration and outflow.
  ws.trans_snk += wf.soilw_trans;
  ws.soilwater -= wf.soilw_trans;
  ws.outflow_snk += wf.soilw_outflow;
  ws.soilwater -= wf.soilw_outflow;

  // The evaporation and transpiration of the day were estimated without
  // knowing the outflow; when together they overdraw the soil, the day has
  // neither.
  if (ws.soilwater < 0.0) {
    ws.soilwater += wf.soilw_evap;
    ws.soilevap_snk -= wf.soilw_evap;
    ws.soilwater += wf.soilw_trans;
    ws.trans_snk -= wf.soilw_trans;
    wf.soilw_evap = 0.0;
    wf.soilw_trans = 0.0;
  }
  if (ws.soilwater < 0.0) {
    msg.print("Fatal negative soilwater error\n");
    msg.print("soilwater = %e\n", ws.soilwater);
    msg.print("most likely a problem with reading the met data input file...\n");
    return 1;
  }
  return 0;
}

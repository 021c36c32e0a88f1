#!/usr/bin/python3
"""The C3 pasture of the Hamilton example at three sites of the bundled
weather, on a local Dask cluster: each site's spinup, then its transient run
1975-2024 from the spinup's restart record, every run on one of the
cluster's worker processes. The runs travel to the workers as their inputs
(texts, settings, met days, CO2 series, restart record); the workers send
back the spinups' Results and a table of the transient runs' annual NPP, ET,
maximum LAI and soil carbon.

Run from examples/:  python3 python/many_sites.py [--workers 2]
"""

import argparse
import logging

from distributed import Client, LocalCluster

import pindor

# Site, met file and its years, latitude (degrees north) and elevation (m)
# (the met files' first lines and examples/README.md).
SITES = [
    ("Hamilton, Victoria", "met/hamilton_2020_2024.mtc", 5, -37.6486, 241.0),
    ("Roma, Queensland", "met/roma_2020_2024.mtc", 5, -26.5477, 299.0),
    ("Oak Ridge, Tennessee", "met/oakridge_2000_2010.mtc", 11, 36.0133, 279.0),
]
ANNUAL = ["npp", "et", "maxlai", "soilc"]  # annual.csv names, and an output


def site_values(met, metyears, lat, elev):
    return {"met.file": met, "time.metyears": metyears, "site.lat": lat, "site.elev": elev}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--workers", type=int, default=2, help="worker processes")
    parser.add_argument("--spinup-years", type=int, default=None,
                        help="largest number of spinup years (default: the init file's)")
    args = parser.parse_args(argv)

    shorter = {"time.maxspinyears": args.spinup_years} if args.spinup_years else {}
    spinup = pindor.read("c3grass_hamilton_spinup.ini", set=shorter)
    transient = pindor.read("c3grass_hamilton_transient.ini")
    spinups = [spinup.copy(set=site_values(*s[1:])) for s in SITES]

    with LocalCluster(n_workers=args.workers, threads_per_worker=1, dashboard_address=None,
                      silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
        steady = pindor.run_many(spinups, client=client)
        runs = []
        for site, result in zip(SITES, steady):
            run = transient.copy(set=site_values(*site[1:]))
            run.restart = result.restart
            runs.append(run)
        table = pindor.run_many(runs, client=client, reduce=ANNUAL)
    table = table.assign_coords(site=("run", [s[0] for s in SITES]))

    print(f"{'site':22}{'spinup yr':>10}{'NPP gC/m2/yr':>14}{'ET mm/yr':>10}"
          f"{'max LAI':>9}{'soil C kgC/m2':>15}")
    for i, (site, result) in enumerate(zip(SITES, steady)):
        row = table.isel(run=i)
        print(f"{site[0]:22}{result.spinup_years:>10}{float(row['npp'].mean()):14.0f}"
              f"{float(row['et'].mean()):10.0f}{float(row['maxlai'].mean()):9.2f}"
              f"{float(row['soilc'][-1]):15.2f}")
    # What the runs saw of their stands: a pasture that died at a site is
    # said, not left to a row of zeros.
    for site, result in zip(SITES, steady):
        said = [line for line in result.warnings.splitlines()
                if line.startswith("warning: dead stand:")]
        if said:
            print(f"{site[0]}: {said[0]}")
    return table


if __name__ == "__main__":
    main()

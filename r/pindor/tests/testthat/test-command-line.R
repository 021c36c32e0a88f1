# Runs in R give the command line's files byte for byte.

test_that("the bundled examples equal the command line's files", {
  skip_without_command_line()
  dir <- examples_dir()
  for (name in c("enf_oakridge", "dbf_oakridge", "c3grass_hamilton")) {
    stdout <- command_line(dir, paste0(name, ".ini"))
    result <- pindor_run(pindor_read(file.path(dir, paste0(name, ".ini"))))
    expect_outputs_equal_files(result, dir, file.path("outputs", name))
    expect_identical(result$messages, stdout)
  }
})

test_that("a spinup's restart record starts the transient run as its file does", {
  skip_without_command_line()
  dir <- examples_dir()
  for (name in c("enf_oakridge", "dbf_oakridge", "c3grass_hamilton")) {
    command_line(dir, paste0(name, "_spinup.ini"))
    command_line(dir, paste0(name, "_transient.ini"))
    spinup <- pindor_run(pindor_read(file.path(dir, paste0(name, "_spinup.ini"))))
    expect_identical(spinup$restart, file_bytes(file.path(dir, "outputs", paste0(name, "_spinup.rst"))))
    expect_gt(spinup$spinup_years, 0)
    expect_outputs_equal_files(spinup, dir, file.path("outputs", paste0(name, "_spinup")))

    transient <- pindor_set(pindor_read(file.path(dir, paste0(name, "_transient.ini"))),
                            restart.input_file = "outputs/none.rst")
    pindor_restart(transient) <- spinup$restart
    expect_outputs_equal_files(pindor_run(transient), dir,
                               file.path("outputs", paste0(name, "_transient")))
  }
})

test_that("pindor_set equals --set", {
  skip_without_command_line()
  dir <- examples_dir()
  command_line(dir, c("dbf_oakridge.ini", "--set", "epc.leaf_cn=31.5", "--set", "site.lat=-36.01",
                      "--set", "output.daily_codes=20,3,38", "--set", "output.prefix=outputs/set"))
  run <- pindor_set(pindor_read(file.path(dir, "dbf_oakridge.ini")), epc.leaf_cn = 31.5,
                    site.lat = -36.01, output.daily_codes = c(20, 3, 38))
  expect_outputs_equal_files(pindor_run(run), dir, "outputs/set")
  expect_identical(pindor_params(run)$epc.leaf_cn, 31.5)
  expect_identical(pindor_params(run)$output.daily_codes, c(20L, 3L, 38L))
})

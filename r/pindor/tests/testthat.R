library(testthat)
library(pindor)

test_check("pindor")

# What cmake --install puts under the prefix (GNUInstallDirs):
#   bin/                    the programs
#   include/pindor/         the headers of the run API
#   lib/                    libpindor.so.X.Y.Z (and with PINDOR_INSTALL_STATIC libpindor.a)
#   lib/cmake/Pindor/       the CMake package: find_package(Pindor 0.3) gives Pindor::pindor
#   lib/pkgconfig/pindor.pc pkg-config --cflags --libs pindor
#   share/man/man1/         a page for every program, made from its --help
#   share/pindor/examples/  the bundled examples with their data
# The Python package goes where python/CMakeLists.txt says. The generators of
# docs/inputs.md and docs/outputs.md are build-time tools and stay out.
include(CMakePackageConfigHelpers)

set(pindor_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Pindor)
set(pindor_exported pindor_shared)
if(PINDOR_INSTALL_STATIC)
  list(APPEND pindor_exported pindor_static)
endif()
install(TARGETS ${pindor_exported} EXPORT PindorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
get_property(pindor_headers GLOBAL PROPERTY pindor_api_headers)
install(FILES ${pindor_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pindor)
install(EXPORT PindorTargets NAMESPACE Pindor:: DESTINATION ${pindor_cmake_dir})
configure_package_config_file(cmake/PindorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PindorConfig.cmake INSTALL_DESTINATION ${pindor_cmake_dir})
# 0.x: a new minor version may change the API.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PindorConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PindorConfig.cmake
  ${PROJECT_BINARY_DIR}/PindorConfigVersion.cmake DESTINATION ${pindor_cmake_dir})

# pkg-config, with the prefix found from the file's own place, so that a
# tree moved or installed with DESTDIR still describes itself.
set(pindor_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pindor_pc_to_prefix /prefix/${pindor_pc_dir} /prefix)
configure_file(cmake/pindor.pc.in ${PROJECT_BINARY_DIR}/pindor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pindor.pc DESTINATION ${pindor_pc_dir})

install(TARGETS pindor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(PINDOR_TOOLS)
  install(TARGETS pindor-export pindor-batch pindor-met pindor-check
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS ${PROJECT_BINARY_DIR}/pindor-plot DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages, made at build time from each program's --help and
# --version by help2man (PINDOR_MAN_PAGES, an option of the top CMakeLists.txt).
if(PINDOR_MAN_PAGES AND PINDOR_TOOLS)
  find_program(HELP2MAN help2man)
  if(NOT HELP2MAN)
    message(FATAL_ERROR "The manual pages are made with help2man (Debian: apt-get install "
      "help2man, or bash scripts/setup.sh); configure with -DPINDOR_MAN_PAGES=OFF to go without")
  endif()
  set(pindor_man_pages)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  foreach(page IN ITEMS
      "pindor|a point ecosystem model of the water, carbon and nitrogen of one stand"
      "pindor-export|export the binary outputs of a pindor run to CSV and NetCDF"
      "pindor-batch|run the rows of a manifest of pindor runs on threads, in shards or on Slurm"
      "pindor-met|convert daily weather to a pindor met file"
      "pindor-check|check the inputs of a pindor run without running it"
      "pindor-plot|draw the CSV files of pindor-export")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 program)
    list(GET page 1 description)
    if(program STREQUAL "pindor-plot")
      set(command ${PROJECT_BINARY_DIR}/pindor-plot)
      set(depends ${PROJECT_BINARY_DIR}/pindor-plot)
    else()
      set(command $<TARGET_FILE:${program}>)
      set(depends ${program})
    endif()
    set(out ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${out}
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${description}
        --output=${out} ${command}
      DEPENDS ${depends} VERBATIM COMMENT "Manual page ${program}.1")
    list(APPEND pindor_man_pages ${out})
  endforeach()
  add_custom_target(pindor_man_pages ALL DEPENDS ${pindor_man_pages})
  install(FILES ${pindor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pindor/examples
  REGEX "/outputs/.+" EXCLUDE PATTERN "__pycache__" EXCLUDE PATTERN ".gitignore" EXCLUDE)

# The Debian package of the install: cpack -G DEB in the build directory
# makes pindor_X.Y.Z_ARCH.deb, installing under /usr. dpkg-shlibdeps finds
# the libraries the programs and libpindor need; the Python package and
# pindor-plot need Debian's Python 3 with numpy, pandas, xarray and matplotlib.
set(CPACK_PACKAGE_NAME pindor)
set(CPACK_PACKAGE_VENDOR "The Pindor developers")
set(CPACK_PACKAGE_CONTACT "The Pindor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "point ecosystem model of the water, carbon and nitrogen of one stand")
set(CPACK_PACKAGE_DESCRIPTION
  "Pindor simulates, one day at a time, the water, carbon and nitrogen of one stand of vegetation and its soil at one site. The package holds the programs (pindor, pindor-export, pindor-batch, pindor-met, pindor-check, pindor-plot) with their manual pages, the shared library libpindor with its headers, CMake package and pkg-config file, the Python package pindor and the bundled examples.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
# The programs and libraries without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "python3, python3-numpy, python3-pandas, python3-xarray, python3-matplotlib")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
include(CPack)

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

install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pindor/examples
  REGEX "/outputs/.+" EXCLUDE PATTERN "__pycache__" EXCLUDE PATTERN ".gitignore" EXCLUDE)

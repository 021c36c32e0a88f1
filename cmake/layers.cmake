# The layers of the model core. Each folder of src/ is one static library at a
# level above the records (level 0); it links only the layers below it that it
# calls, and what it may include follows from that:
#
# - its own folder's headers, public and private, through the folder itself
#   (quoted includes are found beside the including file);
# - the records, and the public header of each layer it links: a forwarding
#   header in a directory of its own under the build tree, so that no include
#   path a dependent gets reaches a folder's private headers.
#
# A call against the direction cannot hide behind a prototype written by hand:
# every layer is also linked whole (every object file of the archive, not only
# those something asks for) into an empty program beside the layers it links,
# so that any call into a layer that it does not link fails the build.
#
# Every layer declared with pindor_layer also goes into the shared library
# libpindor (pindor_library, called in src/CMakeLists.txt after the last
# layer): a new layer joins it by being declared.

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/layer_check_main.cpp
  CONTENT "// The empty program that each layer is linked into whole.\nint main() { return 0; }\n")

# pindor_layer(NAME LEVEL n [USES layer...] SOURCES file...): the layer of the
# folder NAME beside the calling CMakeLists.txt, its sources named within it.
function(pindor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LEVEL" "USES;SOURCES")
  foreach(used IN LISTS arg_USES)
    unset(used_level)
    get_property(used_level GLOBAL PROPERTY pindor_level_${used})
    if("${used_level}" STREQUAL "")
      message(FATAL_ERROR "Layer ${name} uses ${used}, which is no layer declared before it")
    elseif(NOT used_level LESS arg_LEVEL)
      message(FATAL_ERROR "Layer ${name} (level ${arg_LEVEL}) may not use ${used} "
        "(level ${used_level}): a layer uses only the layers below it")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY pindor_level_${name} ${arg_LEVEL})
  set_property(GLOBAL APPEND PROPERTY pindor_layers pindor_${name})

  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${name}/)
  add_library(pindor_${name} STATIC ${arg_SOURCES})
  target_link_libraries(pindor_${name} PUBLIC pindor_records)
  foreach(used IN LISTS arg_USES)
    target_link_libraries(pindor_${name} PRIVATE pindor_${used})
  endforeach()

  set(public_dir ${PROJECT_BINARY_DIR}/public/${name})
  file(CONFIGURE OUTPUT ${public_dir}/${name}.h
    CONTENT "#pragma once\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${name}/${name}.h\"\n")
  target_include_directories(pindor_${name} INTERFACE ${public_dir})

  add_executable(pindor_${name}_layer_check ${PROJECT_BINARY_DIR}/layer_check_main.cpp)
  target_link_libraries(pindor_${name}_layer_check PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,pindor_${name}>")
  set_target_properties(pindor_${name}_layer_check PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/layer_checks)
endfunction()

# pindor_library(): libpindor.so.MAJOR.MINOR.PATCH (target pindor_shared,
# SONAME libpindor.so.MAJOR.MINOR) of the object files of every layer, and
# with PINDOR_INSTALL_STATIC the same as the archive libpindor.a (target
# pindor_static). Only the API leaves the shared library: its code is built
# with hidden symbols, the API carries PINDOR_API, and the linker's version
# script keeps the dynamic symbols to the C++ names of namespace pindor and
# the C names beginning pindor_ (libstdc++'s templates instantiated inside
# would otherwise be exported too). Hosts include <pindor/pindor.h>.
function(pindor_library)
  get_property(layers GLOBAL PROPERTY pindor_layers)
  set(objects)
  set(deps)
  foreach(layer IN LISTS layers)
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    # What the layers link besides one another and header-only libraries
    # (OpenSSL's libcrypto).
    get_target_property(links ${layer} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link IN_LIST layers)
        continue()
      endif()
      if(TARGET ${link})
        get_target_property(type ${link} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
          continue()
        endif()
      endif()
      list(APPEND deps ${link})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES deps)

  # The headers of the API, under include/pindor/ once installed and in the
  # build tree's public_include/pindor/.
  set(headers pindor.h pindor_api.h pindor_messages.h pindor_met_table.h pindor_parameter_table.h
    pindor_records.h pindor/pindor_c.h)
  list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/include/)
  list(APPEND headers ${PROJECT_BINARY_DIR}/generated/pindor_version.h)
  set_property(GLOBAL PROPERTY pindor_api_headers ${headers})
  foreach(header IN LISTS headers)
    cmake_path(GET header FILENAME name)
    configure_file(${header} ${PROJECT_BINARY_DIR}/public_include/pindor/${name} COPYONLY)
  endforeach()
  set(include_interface $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/public_include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  add_library(pindor_shared SHARED ${objects})
  target_link_libraries(pindor_shared PRIVATE ${deps})
  target_include_directories(pindor_shared INTERFACE ${include_interface})
  target_compile_features(pindor_shared INTERFACE cxx_std_20)
  set(version_script ${PROJECT_BINARY_DIR}/libpindor.map)
  file(CONFIGURE OUTPUT ${version_script} CONTENT
    "{\n  global:\n    extern \"C++\" { pindor::*; };\n    pindor_*;\n  local: *;\n};\n")
  target_link_options(pindor_shared PRIVATE LINKER:--version-script=${version_script})
  if(NOT PINDOR_SANITIZE AND NOT PINDOR_FUZZ)
    # Every symbol it calls is in a library it names (the sanitizers'
    # runtime is the program's).
    target_link_options(pindor_shared PRIVATE LINKER:--no-undefined)
  endif()
  set_target_properties(pindor_shared PROPERTIES OUTPUT_NAME pindor EXPORT_NAME pindor
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    LINK_DEPENDS ${version_script} LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  add_library(Pindor::pindor ALIAS pindor_shared)

  if(PINDOR_INSTALL_STATIC)
    add_library(pindor_static STATIC ${objects})
    target_link_libraries(pindor_static INTERFACE ${deps})
    target_include_directories(pindor_static INTERFACE ${include_interface})
    target_compile_features(pindor_static INTERFACE cxx_std_20)
    set_target_properties(pindor_static PROPERTIES OUTPUT_NAME pindor EXPORT_NAME pindor_static
      ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
    add_library(Pindor::pindor_static ALIAS pindor_static)
  endif()
endfunction()

# The sources of every target defined in dir and below it, as absolute paths.
function(_pindor_target_sources out dir)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      list(APPEND found ${source})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _pindor_target_sources(below ${subdir})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# pindor_check_listed(DIR [EXCEPT SUBDIR]): every .cpp file under DIR (but
# not under DIR/SUBDIR) is a source of a target, so that a file left out of the
# lists of sources and tests is not silently never built or run.
function(pindor_check_listed dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCEPT" "")
  _pindor_target_sources(listed ${PROJECT_SOURCE_DIR})
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(arg_EXCEPT)
    list(FILTER files EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/${arg_EXCEPT}/")
  endif()
  foreach(f IN LISTS files)
    if(NOT f IN_LIST listed)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${f})
      message(FATAL_ERROR "${shown} is in no list of sources: add it to the CMakeLists.txt of its folder")
    endif()
  endforeach()
endfunction()

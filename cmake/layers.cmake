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

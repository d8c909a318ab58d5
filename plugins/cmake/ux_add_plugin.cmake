# ux_add_plugin(<name> EXPORTS <symbol or pattern>... SOURCES <file>...
#               RESOURCES <file> NAMESPACE <namespace>)
#
# Builds one export plug-in the way every plug-in is built, so that they
# cannot drift apart. On Windows: a 32-bit DLL <name>.dll in the module
# directory, linked with its own copy of the core and the compiler's runtime,
# that exports its functions by their undecorated names, and carries its texts
# and dialogs as Windows resources written from the same tables the Linux
# build compiles (RESOURCES, the file that defines NAMESPACE::kOwnResources;
# see ux_add_resource_script). On Linux: a 32-bit shared object <name>.so (no
# "lib" prefix) in the module directory, linked with its own copy of the core (uxcore), that
# exports only the listed symbols (UXSetHostInterface is always added) and
# binds every call inside to its own definitions (-Bsymbolic), with no
# undefined symbol left for the loader to resolve. The plug-in's resources
# (string and dialog tables) are ordinary sources; its language libraries
# are named by the base name in its start-up and built beside it.
# Every plug-in is recorded in the global property UX_PLUGINS, so that the
# tests and benchmarks can depend on all of them.

# ux_add_resource_script(<target> SOURCES <file>... [DEFINES <macro>...])
#
# Windows only: writes <target>.rc from resource tables and adds it to the
# target. The tables are read by tools/mkrc.cpp, built for the build machine
# (32-bit, as the tables hold the ABI records)
# together with SOURCES (which define them) and DEFINES (UX_RC_NAMESPACE=...
# or UX_RC_LANGUAGE_LIBRARY, and the source's own switches).
find_program(UX_BUILD_CXX NAMES c++ g++ REQUIRED)
function(ux_add_resource_script target)
  cmake_parse_arguments(RC "" "" "SOURCES;DEFINES" ${ARGN})
  set(tool ${CMAKE_CURRENT_BINARY_DIR}/mkrc-${target})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set(defines "")
  foreach(define ${RC_DEFINES})
    list(APPEND defines -D${define})
  endforeach()
  add_custom_command(OUTPUT ${rc}
    COMMAND ${UX_BUILD_CXX} -m32 -std=c++20 -I${PROJECT_SOURCE_DIR} ${defines}
            ${PROJECT_SOURCE_DIR}/tools/mkrc.cpp ${RC_SOURCES} -o ${tool}
    COMMAND ${tool} ${rc}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/mkrc.cpp ${RC_SOURCES}
            ${PROJECT_SOURCE_DIR}/core/resources.h ${PROJECT_SOURCE_DIR}/core/hostif.h
            ${PROJECT_SOURCE_DIR}/core/number_date.h
    COMMENT "Writing the resource script of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${rc})
endfunction()

function(ux_add_plugin name)
  cmake_parse_arguments(PLUGIN "" "NAMESPACE" "EXPORTS;SOURCES;RESOURCES" ${ARGN})
  if(NOT PLUGIN_SOURCES)
    message(FATAL_ERROR "ux_add_plugin(${name}): no SOURCES")
  endif()
  list(APPEND PLUGIN_SOURCES ${PLUGIN_RESOURCES})
  list(REMOVE_DUPLICATES PLUGIN_SOURCES)
  if(WIN32)
    add_library(${name} SHARED ${PLUGIN_SOURCES})
    target_link_libraries(${name} PRIVATE uxcore)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    # Exported are the functions marked UX_EXPORT (UXHOST_EXPORT), by their
    # plain names: --kill-at drops the @n of the stdcall dialog procedures.
    target_link_options(${name} PRIVATE -Wl,--kill-at -Wl,--no-undefined)
    set_target_properties(${name} PROPERTIES
      PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${UX_MODULE_DIR}
      UX_EXPORTS "${PLUGIN_EXPORTS};UXSetHostInterface")
    ux_add_resource_script(${name} SOURCES ${PLUGIN_RESOURCES}
                           DEFINES UX_RC_NAMESPACE=${PLUGIN_NAMESPACE})
    # The export list and the imports, checked in the DLL (no Wine needed).
    list(JOIN PLUGIN_EXPORTS "," exports)
    add_test(NAME exports.${name}
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${UX_MINGW_OBJDUMP} -DLIBRARY=$<TARGET_FILE:${name}>
              "-DEXPORTS=${exports},UXSetHostInterface"
              "-DHEADERS=${PROJECT_SOURCE_DIR}/core/uxf_abi.h,${PROJECT_SOURCE_DIR}/core/uxd_abi.h"
              -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
    set_property(GLOBAL APPEND PROPERTY UX_PLUGINS ${name})
    return()
  endif()
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(FATAL_ERROR "ux_add_plugin(${name}): the plug-ins are 32-bit (build with -m32)")
  endif()
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  set(globals "")
  foreach(symbol ${PLUGIN_EXPORTS} UXSetHostInterface)
    string(APPEND globals "    ${symbol};\n")
  endforeach()
  file(WRITE ${map}.in "/* The exports of ${name}; everything else stays inside. */\n{\n  global:\n${globals}  local:\n    *;\n};\n")
  configure_file(${map}.in ${map} COPYONLY)

  add_library(${name} SHARED ${PLUGIN_SOURCES})
  target_link_libraries(${name} PRIVATE uxcore)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined
    -Wl,--version-script=${map})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${UX_MODULE_DIR})
  set_property(GLOBAL APPEND PROPERTY UX_PLUGINS ${name})
endfunction()

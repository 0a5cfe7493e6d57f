# Precompiled headers for the third-party libraries nearly every unit of the tools and tests
# includes: nlohmann-json (through the runner's report and diff headers), GoogleTest (every test)
# and CLI11 (zorva-host's command line). Parsing them was a quarter to a third of a large test
# unit's compile time, once per unit; now once per kind of target.
#
# A precompiled header serves only units compiled as it was, so there is one host per kind:
# libraries (position-independent code) and programs (position-independent executables). Each is
# an object library of one empty unit that other targets reuse (REUSE_FROM); it is never linked.
option(ZORVA_PCH "Precompile the third-party headers the tools and tests include (nlohmann-json, GoogleTest, CLI11)" ON)

# The headers: cmake/pch/library.hpp (nlohmann-json), test.hpp (and GoogleTest), host.hpp (and CLI11).
set(ZORVA_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# zorva_pch_host(NAME [PROGRAM] HEADER file LINK target...): a host whose precompiled header is
# the header (the targets in LINK give its include folders).
function(zorva_pch_host name)
  if(NOT ZORVA_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "PROGRAM" "HEADER" "LINK" ${ARGN})
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The host of a precompiled header: no code of its own.\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${src})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${ZORVA_PCH_DIR}/${ARG_HEADER})
  if(ARG_PROGRAM)
    # As the programs are compiled (POSITION_INDEPENDENT_CODE gives an executable -fPIE).
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
      target_compile_options(${name} PRIVATE -fPIE)
    endif()
  endif()
endfunction()

# zorva_use_pch(HOST target...): the targets take the host's precompiled header.
function(zorva_use_pch host)
  if(NOT ZORVA_PCH)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()

# The platform build (cmake --preset platform -DMatlab_ROOT_DIR=<the platform's folder>): the block
# modules from the same sources, built by CMake's FindMatlab against the platform's own headers,
# trailer and libraries. Nothing of the stand-in takes part: no runtime, no library of ours, no
# version script of ours. matlab_add_mex adds the platform's version source and links with the
# platform's version script, so a module exports what a MEX file exports: mexFunction and
# mexfilerequiredapiversion (mexFunction alone for a module built against the older interface).
#
# Output: <build>/modules/<Name>.<mex extension>.

include(${CMAKE_CURRENT_LIST_DIR}/PlatformSources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PlatformModule.cmake)

zorva_find_platform()
message(STATUS "Platform build against ${Matlab_ROOT_DIR} (version ${Matlab_VERSION_STRING}, "
               "modules .${Matlab_MEX_EXTENSION})")

set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
zorva_module_names(${CMAKE_SOURCE_DIR} zorva_platform_modules)
add_custom_target(zorva_modules ALL)
foreach(name ${zorva_platform_modules})
  zorva_module_sources(${CMAKE_SOURCE_DIR} ${name} relative)
  list(TRANSFORM relative PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(older "")
  if(name IN_LIST ZORVA_MODULES_WITHOUT_API_VERSION)
    set(older WITHOUT_API_VERSION)
  endif()
  zorva_add_platform_module(NAME ${name} SOURCES ${sources} ${older})
  add_dependencies(zorva_modules ${name})
endforeach()

# build_blockset.m, the mex build for users inside the platform, must be the one the module sources
# give (cmake/PlatformSources.cmake writes it): same modules, same sources per module.
# cmake -DZORVA_SOURCE_DIR=<repository> -DOUTPUT=<scratch .m> -P check-build-script.cmake
cmake_minimum_required(VERSION 3.20)
include(${ZORVA_SOURCE_DIR}/cmake/PlatformSources.cmake)
zorva_write_build_script(${ZORVA_SOURCE_DIR} ${OUTPUT})
file(READ ${OUTPUT} expected)
file(READ ${ZORVA_SOURCE_DIR}/build_blockset.m actual)
if(NOT expected STREQUAL actual)
  message(FATAL_ERROR
    "build_blockset.m does not match the module sources (the expected text is in ${OUTPUT}). "
    "Write it again: cmake -DOUTPUT=build_blockset.m -P cmake/PlatformSources.cmake")
endif()
message(STATUS "build_blockset.m matches the module sources")

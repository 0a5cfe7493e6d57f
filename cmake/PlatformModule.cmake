# Finding the platform and building one module for it, with CMake's FindMatlab. Used by the
# platform build (cmake/PlatformBuild.cmake) and by the conformance tests' probe project.

# zorva_find_platform(): finds the platform in Matlab_ROOT_DIR (FindMatlab, components MX_LIBRARY
# and SIMULINK) or stops the configuration with FindMatlab's message and what to set.
macro(zorva_find_platform)
  set(zorva_platform_given_root "${Matlab_ROOT_DIR}")
  find_package(Matlab COMPONENTS MX_LIBRARY SIMULINK)
  string(CONCAT zorva_platform_layout
    "the folder that holds VersionInfo.xml, bin/matlab, bin/mexext, extern/include/mex.h, "
    "simulink/include/simstruc.h and the MEX and MX libraries (bin/glnxa64 on Linux)")
  if(NOT Matlab_FOUND)
    if(zorva_platform_given_root STREQUAL "")
      message(FATAL_ERROR
        "The platform build needs the platform's folder, and none was given (FindMatlab's message "
        "is above). Set it: cmake --preset platform -DMatlab_ROOT_DIR=<folder>, "
        "${zorva_platform_layout}.")
    elseif(NOT EXISTS "${zorva_platform_given_root}")
      message(FATAL_ERROR
        "Matlab_ROOT_DIR=${zorva_platform_given_root} does not exist (FindMatlab's message is "
        "above). Set Matlab_ROOT_DIR to the platform's folder, ${zorva_platform_layout}.")
    else()
      message(FATAL_ERROR
        "Matlab_ROOT_DIR=${zorva_platform_given_root} is not a platform folder: FindMatlab did not "
        "find what it names above. Set Matlab_ROOT_DIR to the platform's folder, "
        "${zorva_platform_layout}.")
    endif()
  endif()
  if(NOT Matlab_VERSION_STRING MATCHES "^[0-9]+\\.[0-9]+" OR Matlab_VERSION_STRING VERSION_LESS 9.1)
    message(FATAL_ERROR
      "The platform at ${Matlab_ROOT_DIR} gave no usable version (FindMatlab found "
      "\"${Matlab_VERSION_STRING}\"; it asks bin/matlab). The modules need release 9.1 or later, "
      "whose build adds the version entry point. Set Matlab_ROOT_DIR to such a platform's folder, "
      "${zorva_platform_layout}.")
  endif()
endmacro()

# zorva_add_platform_module(NAME <name> SOURCES <files...> [WITHOUT_API_VERSION] [EXCLUDE_FROM_ALL])
# One MEX module <name>.<mex extension> from the given sources (absolute paths), built by
# matlab_add_mex: the platform's headers and trailer, its version source (left out
# WITHOUT_API_VERSION, for a module built against the older interface), its MEX and MX libraries
# and its version script.
function(zorva_add_platform_module)
  cmake_parse_arguments(ARG "WITHOUT_API_VERSION;EXCLUDE_FROM_ALL" "NAME" "SOURCES" ${ARGN})
  set(exclude "")
  if(ARG_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  matlab_add_mex(NAME ${ARG_NAME} MODULE ${exclude} SRC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/framework/include)
  # Faults the compiler only warns of are refused: a static method without its MDL_ switch is never
  # bound by the trailer; a string literal passed for a documented char * is ill-formed C++.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${ARG_NAME} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Werror=unused-function -Werror=write-strings>)
  endif()
  if(ARG_WITHOUT_API_VERSION)
    get_target_property(sources ${ARG_NAME} SOURCES)
    list(FILTER sources EXCLUDE REGEX "/extern/version/[^/]*mexapi_version\\.[^/]*$")
    set_property(TARGET ${ARG_NAME} PROPERTY SOURCES ${sources})
  endif()
endfunction()

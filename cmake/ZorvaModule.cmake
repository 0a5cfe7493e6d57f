# zorva_add_module(NAME SOURCE OUTPUT_DIR [OLDER_INTERFACE] [EXPORTS VERSION_SCRIPT])
# One block module in OUTPUT_DIR that exports only its entry points: <NAME>.mexa64, a shared object
# (hidden visibility, and a version script for what the compiler still exports, such as template
# instances from the standard library), or on Windows <NAME>.mexw64, a DLL whose exports are the
# functions its entry points mark (dllexport) and nothing else. SOURCE is a standard S-function
# source (compiled with MATLAB_MEX_FILE, so its trailer is simulink.c, which makes mexFunction).
# As the platform's build does, the build adds the version source (mexfilerequiredapiversion) to
# every module but one built against the older interface (OLDER_INTERFACE). EXPORTS names another
# version script (for a test module that exports more, on purpose; on Windows its markings say it).
set(ZORVA_MODULE_VERSION_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../host/version/mexapi_version.c)
function(zorva_add_module name source output_dir)
  cmake_parse_arguments(ARG "OLDER_INTERFACE" "EXPORTS" "" ${ARGN})
  set(map ${CMAKE_SOURCE_DIR}/cmake/modules.map)
  if(ARG_EXPORTS)
    set(map ${ARG_EXPORTS})
  endif()
  add_library(${name} MODULE ${source})
  if(NOT ARG_OLDER_INTERFACE)
    target_sources(${name} PRIVATE ${ZORVA_MODULE_VERSION_SOURCE})
  endif()
  target_link_libraries(${name} PRIVATE zorva_blocks zorva_framework zorva_runtime)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  zorva_tune_codegen(${name})
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".mexw64")
    # Marked exports only: nothing of the static libraries linked in is exported.
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
  else()
    set_target_properties(${name} PROPERTIES
      SUFFIX ".mexa64"
      BUILD_RPATH "$ORIGIN/../lib"
      INSTALL_RPATH "$ORIGIN/../lib"
      LINK_DEPENDS ${map})
    # Calls into the host go straight through the GOT (the host binds them at load time: -z now).
    target_link_options(${name} PRIVATE
      -Wl,-z,now
      -Wl,--version-script=${map}
      -Wl,--exclude-libs,ALL
      -Wl,--no-undefined)
  endif()
endfunction()

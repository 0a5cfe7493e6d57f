# zorva_add_module(NAME SOURCE OUTPUT_DIR [EXPORTS VERSION_SCRIPT])
# One block module in OUTPUT_DIR that exports only its entry points: <NAME>.mexa64, a shared object
# (hidden visibility, and a version script for what the compiler still exports, such as template
# instances from the standard library), or on Windows <NAME>.mexw64, a DLL whose exports are the
# functions MEX_EXPORT marks (dllexport) and nothing else. EXPORTS names another version script
# (for a test module that exports more, on purpose; on Windows its MEX_EXPORT markings say it).
function(zorva_add_module name source output_dir)
  cmake_parse_arguments(ARG "" "EXPORTS" "" ${ARGN})
  set(map ${CMAKE_SOURCE_DIR}/cmake/modules.map)
  if(ARG_EXPORTS)
    set(map ${ARG_EXPORTS})
  endif()
  add_library(${name} MODULE ${source})
  target_link_libraries(${name} PRIVATE zorva_blocks zorva_framework zorva_runtime)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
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

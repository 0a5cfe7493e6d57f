# In a cross build the header-only libraries (nlohmann-json, CLI11) come from the build machine's
# Debian packages: their headers are the same for every target. Only their own folders are put on
# the include path, through links in the build folder (the build machine's /usr/include also holds
# its C library's headers, which must not shadow the target's).
set(ZORVA_HOST_INCLUDE /usr/include CACHE PATH "Where the header-only libraries' headers are")
set(_zorva_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_zorva_headers})
foreach(sub nlohmann CLI)
  if(NOT EXISTS ${ZORVA_HOST_INCLUDE}/${sub})
    message(FATAL_ERROR "${ZORVA_HOST_INCLUDE}/${sub} is missing (Debian packages nlohmann-json3-dev, libcli11-dev)")
  endif()
  file(CREATE_LINK ${ZORVA_HOST_INCLUDE}/${sub} ${_zorva_headers}/${sub} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_zorva_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_zorva_headers})

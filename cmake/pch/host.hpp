// What zorva-host's units precompile: CLI11 beside the libraries' header.
#pragma GCC system_header

#include "library.hpp"

#include <CLI/CLI.hpp>

// What the test programs precompile: GoogleTest beside the libraries' header.
#pragma GCC system_header

#include "library.hpp"

#include <gtest/gtest.h>

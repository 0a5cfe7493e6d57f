// What the runner's and the tools' units precompile: nlohmann-json and the standard headers they
// all use. Marked a system header, as these are where they are installed, so that the compiler's
// warnings about their inlined code are handled as for any system header.
#pragma GCC system_header

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

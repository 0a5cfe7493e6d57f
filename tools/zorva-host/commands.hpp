// The subcommands of zorva-host. Each returns the process exit status.
#pragma once

#include <zrun/model.hpp>
#include <zval/validate.hpp>

#include <string>
#include <vector>

namespace zcmd {

constexpr int kRefused = 2;

// Reads and parses a model file (named parameters resolved through the block catalogue); on
// failure prints the reason to standard error and returns false.
bool loadModel(const std::string& path, zrun::Model& model);

int run(const std::string& modelPath, bool json, const std::string& rtwPath, const std::string& moduleDir);
int describe(const std::string& name, bool json, bool markdown);
int lint(const std::string& modelPath, bool json);
int validate(zval::Options options, bool json, bool list);

}  // namespace zcmd

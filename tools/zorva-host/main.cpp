// zorva-host: runs, describes and checks models of ZORVA blocks on the host stand-in.
#include "commands.hpp"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"zorva-host: the host stand-in for ZORVA block modules"};
    app.require_subcommand(1);

    std::string model, rtw, modules, name;
    bool json = false, markdown = false;

    auto* run = app.add_subcommand("run", "run a model: update, simulation, code generation");
    run->add_option("MODEL", model, "model file (JSON)")->required();
    run->add_flag("--json", json, "print the report as JSON");
    run->add_option("--rtw", rtw, "write the code-generation file here");
    run->add_option("--modules", modules, "module folder (default: the build's)");

    auto* describe = app.add_subcommand("describe", "list the blocks, or describe one block's parameters and record");
    describe->add_option("NAME", name, "S-function name of a block");
    describe->add_flag("--json", json, "print as JSON");
    describe->add_flag("--markdown", markdown, "print the whole block reference as Markdown");

    auto* lint = app.add_subcommand("lint", "warn about model mistakes before code generation");
    lint->add_option("MODEL", model, "model file (JSON)")->required();
    lint->add_flag("--json", json, "print the warnings as JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return zcmd::kRefused;
    }
    if (*run) return zcmd::run(model, json, rtw, modules);
    if (*describe) return zcmd::describe(name, json, markdown);
    if (*lint) return zcmd::lint(model, json);
    return zcmd::kRefused;
}

// One view of a run for every report: the model, what the runner measured, and what the tools know
// of it (parameter names and port labels from the catalogue, lint's findings and the model's
// wiring warnings, the peripheral instances), built once per run. The text, JSON and HTML writers
// take it. Its per-block parts (BlockView) stand apart from the whole-run part (Summary), so a
// writer can take the blocks one at a time.
#pragma once

#include <zlint/lint.hpp>
#include <zorva/table.hpp>
#include <zrun/diff.hpp>
#include <zrun/model.hpp>
#include <zrun/run.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorva::catalog {
struct BlockInfo;
}

namespace zorva::report {

// What the run as a whole shows: the model's settings, the findings, the instances and the counts.
struct Summary {
    std::string title;    // what the report is on, e.g. the model file's name
    std::string version;  // the program's, in the JSON report's summary and the page's header
    bool strict = false;  // warnings count as failure (--strict)
    const zorva::runner::Model* model = nullptr;
    const zorva::runner::RunReport* run = nullptr;
    // Lint's findings first, then each block's wiring warnings (rule "wiring") in block order.
    std::vector<zorva::lint::Finding> findings;
    std::size_t lintCount = 0;  // how many of findings are lint's
    std::vector<zorva::lint::Resource> resources;
    std::size_t blocks = 0;
    std::size_t failing = 0;  // blocks with an error, a module fault or a buffer left
    // --expect: the saved code-generation file and how this run's output compares with it
    // (null when there was no comparison).
    std::string expectFile;
    const zorva::runner::CodegenDiff* expect = nullptr;
    // The process's exit status: 1 when a block failed, the output differs from the saved file, or
    // with strict when there is a warning.
    int exitStatus = 0;

    std::span<const zorva::lint::Finding> lint() const { return {findings.data(), lintCount}; }
    std::size_t warnings() const { return findings.size(); }
};

// One block as every report shows it.
struct BlockView {
    std::size_t index = 0;  // in the model
    const zorva::runner::ModelBlock* model = nullptr;
    const zorva::runner::BlockReport* run = nullptr;
    // The kind's parameter table in the catalogue, in index order (one per kind, shared by its
    // blocks; empty for an unknown block).
    std::span<const zorva::Param> params;
    // What its ports stand for, where the catalogue says: one set of labels for all the blocks
    // that have it, kept by the KindCache it was taken from (never null).
    const zorva::runner::PortLabels* labels = nullptr;
    // The types its data-type methods take on a port of open type, where the catalogue says.
    std::span<const std::string_view> settableTypes;
    // The Summary's findings that name it, in their order (kept by the view; blocks of one name
    // share them).
    std::span<const std::size_t> findings;
};

struct ViewOptions {
    std::string title;
    std::string version;
    bool strict = false;
    bool resources = true;  // take the peripheral instances (only the HTML page shows them)
};

// What a block refused in update beside its own error text: the port and type the model proposed,
// and the types the block takes there where the catalogue says ("" when it refused none). The
// proposal is as the runner recorded it; each writer makes it safe for its format.
std::string refusalOf(const BlockView& v);

// What each kind's blocks share in the view: the kind found in the catalogue once, and each set of
// labels its blocks have made once (a kind's labels depend on a few of its texts at most, so its
// blocks have few sets between them). It must not outlive the models whose blocks it was asked
// about; the labels it hands out live as long as it does.
class KindCache {
public:
    struct Kind {
        const zorva::catalog::BlockInfo* info = nullptr;  // null for a kind the catalogue lacks
        // The labels of its blocks, by which of the kind's labels a block's texts select (a bit
        // per label, eight to a byte).
        std::map<std::string, zorva::runner::PortLabels, std::less<>> bySelection;
        // The one set of a kind whose labels depend on no text (in bySelection), else null.
        const zorva::runner::PortLabels* fixed = nullptr;
    };
    Kind& of(const zorva::runner::ModelBlock& model);
    // The labels of block model, of kind k (found by of()).
    const zorva::runner::PortLabels& labels(Kind& k, const zorva::runner::ModelBlock& model);

private:
    std::unordered_map<std::string_view, Kind> bySfunction_;
    std::string selection_;  // the selection of the block asked about last, kept for its room
};

// The view of one block: its parameter names from the catalogue and its labels from kinds, which
// must outlive it (its findings are left for buildView, which knows them all). model and run must
// outlive it too.
BlockView blockView(std::size_t index, const zorva::runner::ModelBlock& model, const zorva::runner::BlockReport& run,
                    KindCache& kinds);

struct ReportView {
    Summary summary;
    std::vector<BlockView> blocks;  // by model block
    // What the blocks' views point into: their kinds' labels, and the findings of each block name
    // end to end.
    std::unique_ptr<KindCache> kinds = std::make_unique<KindCache>();
    std::vector<std::size_t> findingsByName;
};

// The view of one run of model: labels taken once per block, lint run once, the instances taken
// from lint's findings. model and run must outlive the view.
// With expect, --expect's comparison of the run's code-generation output with the saved file
// expectFile (it must outlive the view).
ReportView buildView(const zorva::runner::Model& model, const zorva::runner::RunReport& run, const ViewOptions& options,
                     const zorva::runner::CodegenDiff* expect = nullptr, const std::string& expectFile = {});

}  // namespace zorva::report

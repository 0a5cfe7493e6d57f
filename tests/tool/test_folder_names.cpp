// zorva-host installed in a folder whose name holds letters outside ASCII (Latin, Greek, CJK), run
// on a model there and writing its outputs under such names: it finds its own modules, reads the
// model, writes each file under the very name it was given, and gives the bytes the same run gives
// from plain names.
#include "harness.hpp"

#include <zplat/platform.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zorva::platform::pathFromUtf8;
using zorva::platform::utf8FromPath;

// The file's bytes ("" when it cannot be read), by its UTF-8 name.
std::string bytesOf(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names (UTF-8) of the entries of folder.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(utf8FromPath(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// The files of from whose names end in one of suffixes (every file with none), copied into to.
void copyFiles(const fs::path& from, const fs::path& to, const std::vector<std::string>& suffixes = {}) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        if (!e.is_regular_file()) continue;
        const std::string name = utf8FromPath(e.path().filename());
        bool wanted = suffixes.empty();
        for (const auto& s : suffixes)
            wanted = wanted || (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0);
        if (wanted) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
    }
}

zorva::platform::ChildEnd runIn(const std::vector<std::string>& command, const std::string& workingDir) {
    zorva::platform::ChildOptions options;
    options.errors = zorva::platform::ChildOptions::Errors::Collect;
    options.workingDir = workingDir;
    return zorva::platform::runChild(command, "", 600, options);
}

struct Outputs {
    int status = -1;
    std::string report, error, rtw, html;
};

Outputs outputsOf(const zorva::platform::ChildEnd& end, const std::string& rtw, const std::string& html) {
    Outputs o;
    o.status = end.how == zorva::platform::ChildEnd::How::Exited ? end.exitCode : -1;
    o.report = end.output;
    o.error = end.what + end.error;
    o.rtw = bytesOf(rtw);
    o.html = bytesOf(html);
    return o;
}

struct NameRow {
    const char* letters;  // which letters the names hold
    const char* folder;   // the folder zorva-host is installed in
    const char* outputs;  // a folder beside it, for the code-generation file
    const char* file;     // the name (without its suffix) of the model and of the output files
    const char* twin;     // a name that differs from file only in a letter outside ASCII
};

const NameRow kNameRows[] = {
    {"Latin", "Zörva", "Jürgen", "out ü", "out ő"},
    {"Greek", "Ζόρβας", "Έξοδος", "μοντέλο α", "μοντέλο β"},
    {"CJK", "ゾルバ 工具", "出力", "模型 一", "模型 二"},
};

// One row: zorva-host installed in a folder of the row's name, its outputs under the row's names,
// compared with the reference (the same run from plain names).
void checkRow(const NameRow& row, const Outputs& reference) {
    const fs::path exe = pathFromUtf8(ZORVA_HOST_EXE);
    const fs::path buildBin = exe.parent_path();
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    const std::string base = zorva::test::tempPath(std::string("names_") + row.letters);
    const std::string root = base + "/" + row.folder;
    const std::string file = row.file;
    // An installation as the package lays it out: bin/, lib/ (the runtime, on Linux), modules/.
    const fs::path rootPath = pathFromUtf8(root);
    fs::remove_all(pathFromUtf8(base));
    fs::create_directories(rootPath / "examples");
    fs::create_directories(pathFromUtf8(base + "/" + row.outputs));
    copyFiles(buildBin, rootPath / "bin", {utf8FromPath(exe.filename()), ".dll"});
    if (fs::is_directory(buildBin.parent_path() / "lib"))
        copyFiles(buildBin.parent_path() / "lib", rootPath / "lib", {".so"});
    copyFiles(pathFromUtf8(zorva::test::moduleDir()), rootPath / "modules");
    fs::copy_file(pathFromUtf8(demo), rootPath / "examples" / "demo.json");
    fs::copy_file(pathFromUtf8(demo), pathFromUtf8(root + "/examples/" + file + ".json"));
    const std::string host = root + "/bin/" + utf8FromPath(exe.filename());

    // The model by its absolute path, the code-generation file in the folder beside
    // (a relative path through ..), the page in the working folder.
    const std::string rtw = std::string("../") + row.outputs + "/" + file + ".rtw";
    const std::string html = file + ".html";
    const Outputs got = outputsOf(
        runIn({host, "run", root + "/examples/demo.json", "--rtw", rtw, "--html", html}, root),
        base + "/" + row.outputs + "/" + file + ".rtw", root + "/" + html);
    ASSERT_EQ(got.status, 0) << got.error;
    EXPECT_EQ(got.error, "");
    EXPECT_TRUE(got.rtw == reference.rtw) << "the code-generation file differs (" << got.rtw.size() << " bytes, "
                                          << reference.rtw.size() << " from plain names)";
    EXPECT_TRUE(got.html == reference.html)
        << "the page differs (" << got.html.size() << " bytes, " << reference.html.size() << " from plain names)";
    EXPECT_TRUE(got.report == reference.report) << got.report;
    // Each file under exactly the name given, and no other (no temporary left, no misspelt twin).
    EXPECT_EQ(entriesOf(base + "/" + row.outputs), std::vector<std::string>{file + ".rtw"});
    std::vector<std::string> inRoot = {"bin", "examples", file + ".html", "lib", "modules"};
    std::sort(inRoot.begin(), inRoot.end());
    EXPECT_EQ(entriesOf(root), inRoot);

    // A model whose own name holds such letters: the page names it as it is.
    auto named = runIn({host, "run", "examples/" + file + ".json", "--html", "named.html"}, root);
    ASSERT_EQ(named.how, zorva::platform::ChildEnd::How::Exited) << named.what;
    EXPECT_EQ(named.exitCode, 0) << named.error;
    EXPECT_TRUE(named.output == reference.report);
    const std::string page = bytesOf(root + "/named.html");
    EXPECT_NE(page.find(file + ".json"), std::string::npos) << page.substr(0, 400);

    // Two outputs whose names differ only in such a letter are two files, not one.
    const std::string twin = row.twin;
    auto two = runIn({host, "run", "examples/demo.json", "--rtw", file + ".out", "--html", twin + ".out"}, root);
    ASSERT_EQ(two.how, zorva::platform::ChildEnd::How::Exited) << two.what;
    EXPECT_EQ(two.exitCode, 0) << two.error;
    EXPECT_TRUE(bytesOf(root + "/" + file + ".out") == reference.rtw);
    EXPECT_TRUE(bytesOf(root + "/" + twin + ".out") == reference.html);

    // The children get their arguments and the module folder intact: run --isolate, and a
    // validate check (each check runs in a child of its own).
    auto isolated = runIn({host, "run", "--isolate", "examples/" + file + ".json", "--rtw", rtw + ".isolated"}, root);
    ASSERT_EQ(isolated.how, zorva::platform::ChildEnd::How::Exited) << isolated.what;
    EXPECT_EQ(isolated.exitCode, 0) << isolated.error;
    EXPECT_TRUE(bytesOf(base + "/" + row.outputs + "/" + file + ".rtw.isolated") == reference.rtw);
    auto checked = runIn({host, "validate", "Watchdog_Indep", "--check", "module.loads", "--seed", "1"}, root);
    ASSERT_EQ(checked.how, zorva::platform::ChildEnd::How::Exited) << checked.what;
    EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.error;
    EXPECT_NE(checked.output.find("pass   module.loads"), std::string::npos) << checked.output;
    const std::string folder = row.folder;
    EXPECT_TRUE(checked.output.find(folder + "/modules") != std::string::npos ||
                checked.output.find(folder + "\\modules") != std::string::npos)
        << checked.output;

    fs::remove_all(pathFromUtf8(base));
}

TEST(FolderNames, TheDemoRunsFromNonAsciiFoldersAndWritesNonAsciiNames) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";

    // The reference: the build's own zorva-host, plain names.
    const std::string plain = zorva::test::tempPath("plain_names");
    fs::create_directories(pathFromUtf8(plain));
    const Outputs reference = outputsOf(
        runIn({ZORVA_HOST_EXE, "run", demo, "--rtw", plain + "/demo.rtw", "--html", plain + "/demo.html"}, plain),
        plain + "/demo.rtw", plain + "/demo.html");
    ASSERT_EQ(reference.status, 0) << reference.error;
    ASSERT_FALSE(reference.rtw.empty());
    ASSERT_FALSE(reference.html.empty());

    for (const auto& row : kNameRows) {
        SCOPED_TRACE(row.letters);
        checkRow(row, reference);
    }
    fs::remove_all(pathFromUtf8(plain));
}

}  // namespace

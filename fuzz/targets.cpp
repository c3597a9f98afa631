/*
 * Turns a mutated input into one in-process run of a command. A table pairs each target with its
 * seed paths, the file its cases are written to and a function that builds the argument list.
 * MakeWorkFolder has to come first, since RunCase writes inside that folder and the commands take
 * their assets from it. RunCase then overwrites the target's one case file every round, so a case
 * lasts only until the next one, and cases sharing a work folder must run one after another.
 */
#include "fuzz/targets.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/commands.h"

namespace hs::fuzz {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SceneCommand(const std::string& work, const std::string& file,
                                      uint64_t round) {
    // Now and then the scene is run, so the load and the navigation bake see it too.
    if (round % 16 == 0)
        return {"sim",      "--assets", work + "/assets", "--scene", file,
                "--frames", "2",        "--quiet",        "--prefs", work + "/sim-prefs.json"};
    return {"check", "--assets", work + "/assets", file};
}

std::vector<std::string> TemplateCommand(const std::string& work, const std::string& file,
                                         uint64_t) {
    return {"check", "--assets", work + "/assets", file};
}

std::vector<std::string> BuildCommand(const std::string& work, const std::string& file,
                                      uint64_t round) {
    // Rounds 0, 8, 16 and so on run the build. The sim gets the bare name, fuzz_build.json, while
    // check gets the full path.
    if (round % 8 == 0)
        return {
            "sim",      "--assets", work + "/assets", "--build", fs::path(file).filename().string(),
            "--frames", "1",        "--quiet",        "--prefs", work + "/sim-prefs.json"};
    return {"check", file};
}

std::vector<std::string> ScriptCommand(const std::string& work, const std::string& file, uint64_t) {
    // The scene stays race_1 and only the input script varies, with 20 frames for it to play in.
    return {"sim",     "--assets", work + "/assets",
            "--scene", "race_1",   "--input",
            file,      "--frames", "20",
            "--quiet", "--prefs",  work + "/sim-prefs.json"};
}

std::vector<std::string> PrefsCommand(const std::string&, const std::string& file, uint64_t round) {
    // Rounds 0, 4, 8 and so on take the writing path on the mutated file; the other rounds only
    // list it.
    if (round % 4 == 0) return {"prefs", "--prefs", file, "set", "fuzz", "7"};
    return {"prefs", "--prefs", file, "list"};
}

std::string ReadWhole(const fs::path& p) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const std::vector<Target>& Targets() {
    // Built on the first call and kept until exit, so the pointers FindTarget hands out stay
    // valid.
    static const std::vector<Target> targets = {
        {"scene", {"assets/scenes"}, "assets/scenes/fuzz.json", SceneCommand},
        {"template", {"assets/templates"}, "assets/templates/fuzz/Case.json", TemplateCommand},
        {"build",
         {"assets/build.json", "assets/shooter.json", "assets/title.json"},
         "assets/fuzz_build.json",
         BuildCommand},
        {"script",
         {"docs/sample_input.json", "docs/idle.json", "tests/data/cli/script_good.json",
          "tests/data/cli/script_bad.json"},
         "script.json",
         ScriptCommand},
        {"prefs", {"fuzz/seeds/prefs"}, "prefs.json", PrefsCommand},
    };
    return targets;
}

const Target* FindTarget(const std::string& name) {
    for (const Target& t : Targets())
        if (t.name == name) return &t;
    return nullptr;
}

std::string MakeWorkFolder(const std::string& sourceRoot) {
    std::string work = (fs::temp_directory_path() / "heelsquad-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(work.data())) return {};
    std::error_code ec;
    fs::copy(fs::path(sourceRoot) / "assets", fs::path(work) / "assets",
             fs::copy_options::recursive, ec);
    // The template target's case goes here, and opening a file for writing does not create its
    // parent folder.
    fs::create_directories(fs::path(work) / "assets/templates/fuzz", ec);
    if (ec) return {};
    return work;
}

void RemoveWorkFolder(const std::string& work) {
    std::error_code ec;
    if (!work.empty()) fs::remove_all(work, ec);
}

std::vector<std::string> ReadSeeds(const std::string& sourceRoot, const Target& target) {
    std::vector<std::string> seeds;
    for (const std::string& given : target.seedPaths) {
        const fs::path p = fs::path(sourceRoot) / given;
        std::error_code ec;
        std::vector<fs::path> files;
        if (fs::is_directory(p, ec)) {
            for (auto it = fs::recursive_directory_iterator(p, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file() && it->path().extension() == ".json")
                    files.push_back(it->path());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        }
        // Directory order is unspecified; sorting within each seed path gives a repeatable seed
        // order and keeps the paths in their listed order.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) seeds.push_back(ReadWhole(f));
    }
    return seeds;
}

CaseResult RunCase(const Target& target, const std::string& work, const std::string& input,
                   uint64_t round) {
    const std::string file = work + "/" + target.file;
    {
        // The inner block closes the stream, so the whole case is flushed before the command opens
        // the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << input;
    }
    std::ostringstream out, err;
    CaseResult r;
    r.code = cli::Run(target.command(work, file, round), out, err);
    r.err = err.str();
    return r;
}

}  // namespace hs::fuzz

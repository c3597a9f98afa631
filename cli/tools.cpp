/*
 * Finds the assets folder and runs two command-line tools, one that checks asset files and one
 * that reads and edits stored preferences. The check flattens its arguments into a list of files,
 * reads each once, sorts it by the keys of its parsed JSON and passes it to the matching loader or
 * checker; a failure is counted and the loop goes on. The preferences tool turns away bad
 * arguments and unusable paths before it opens the store, then carries out one operation. Both
 * write results to `out` and problems to `err`, and return the exit code.
 */
#include "cli/tools.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "cli/navbake.h"
#include "engine/core/atomic_file.h"
#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"
#include "engine/scene/asset_library.h"
#include "engine/services/preferences.h"

namespace hs::cli {

namespace fs = std::filesystem;

std::string DefaultAssetsDir() {
    // A variable that is set but empty counts as unset, so it falls through to the built-in
    // folder.
    if (const char* env = std::getenv("HEELSQUAD_ASSETS"); env && *env) return env;
    return HS_ASSETS_DIR;
}

std::string AssetsDirOf(const std::string& file) {
    std::error_code ec;
    // Made absolute first, so that a bare file name has parents to climb. The normalising works on
    // the text alone and folds "." and ".." away, which keeps them out of the name comparison
    // below.
    fs::path p = fs::absolute(file, ec).lexically_normal();
    // For /a/assets/scenes/x/one.json the climb visits /a/assets/scenes/x, then /a/assets/scenes,
    // and returns /a/assets. The root has no relative part, which ends the loop; its parent is
    // itself, so without that condition the climb would not stop.
    for (fs::path d = p.parent_path(); d.has_relative_path(); d = d.parent_path())
        if (d.filename() == "scenes" || d.filename() == "templates")
            return d.parent_path().string();
    return DefaultAssetsDir();
}

namespace {

// The files named: each file as given, each folder as the .json files under it, sorted.
std::vector<std::string> FilesToCheck(const std::vector<std::string>& named) {
    std::vector<std::string> files;
    for (const std::string& name : named) {
        std::error_code ec;
        // A name that does not exist is not a directory either, so it stays in the list and is
        // reported when RunCheck tries to read it.
        if (!fs::is_directory(name, ec)) {
            files.push_back(name);
            continue;
        }
        std::vector<std::string> found;
        // The error_code forms are used so that a folder that cannot be opened ends the walk
        // instead of throwing.
        for (auto it = fs::recursive_directory_iterator(name, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                found.push_back(it->path().string());
        // Directory iteration has no defined order; sorting keeps the output the same from run to
        // run. Only the files of one folder are sorted together, and the order of the arguments is
        // kept.
        std::sort(found.begin(), found.end());
        if (found.empty()) files.push_back(name);  // reported as a folder with nothing to check
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// What a file to check holds, as far as telling the checks apart goes.
enum class CheckedKind { BuildList, Scene, Other };

CheckedKind KindOf(const Json& doc) {
    if (!doc.is_object()) return CheckedKind::Other;
    // Tested first, so a document with both "objects" and "scenes" counts as a scene.
    if (doc.contains("objects")) return CheckedKind::Scene;
    if (doc.contains("scenes") && !doc.contains("template")) return CheckedKind::BuildList;
    return CheckedKind::Other;  // a template, or something the scene checker reports
}

}  // namespace

int RunCheck(const std::vector<std::string>& named, const std::string& assetsDir, std::ostream& out,
             std::ostream& err) {
    int failed = 0;
    for (const std::string& file : FilesToCheck(named)) {
        std::string text;
        try {
            text = ReadInputFile(file);
        } catch (const InputFileError& e) {
            std::error_code ec;
            err << EscapeControlChars(file + ": cannot read: " +
                                      (fs::is_directory(file, ec)
                                           ? "it is a folder without .json files"
                                           : e.what()))
                << '\n';
            ++failed;
            continue;
        }
        try {
            // Read once: what was read is parsed here and handed on to the checks.
            Json doc;
            // Stays Other when the parse fails, which sends the raw text to CheckAssetFile below.
            CheckedKind kind = CheckedKind::Other;
            try {
                doc = ReadJson(text);
                kind = KindOf(doc);
            } catch (const JsonReadError&) {
                // the scene checker reports it
            }
            if (kind == CheckedKind::BuildList) {
                // Its scene paths are relative to the folder it sits in.
                const fs::path path(file);
                // The returned library is dropped: opening it is the check, and a failure arrives
                // as an exception in the handler at the end of the loop body.
                AssetLibrary::Open(path.parent_path().string(), path.filename().string(), doc);
                out << EscapeControlChars(file) << ": ok\n";
                continue;
            }
            const std::string dir = assetsDir.empty() ? AssetsDirOf(file) : assetsDir;
            if (kind == CheckedKind::Scene) {
                // Built once, in a world of its own: its objects and its stored mesh are checked.
                auto scene = AssetLibrary::SingleScene(dir, file, std::move(text));
                // `problem` is filled by the call and lives to the end of the if statement, so it
                // can be printed inside. The text was moved into the scene above and must not be
                // used in this branch any more.
                if (std::string problem; !StoredNavMeshUpToDate(*scene, problem)) {
                    err << EscapeControlChars(problem) << '\n';
                    ++failed;
                    continue;
                }
            } else {
                CheckAssetFile(file, dir, text);
            }
            out << EscapeControlChars(file) << ": ok\n";
        } catch (const std::exception& e) {
            // For a file typed as a/b.json, a message that contains "b.json" is printed as it is;
            // any other gets "a/b.json: " put in front.
            std::string what = e.what();
            // The loader names the file; keep the name the user typed in front when it does not.
            if (what.find(fs::path(file).filename().string()) == std::string::npos)
                what = file + ": " + what;
            err << EscapeControlChars(what) << '\n';
            ++failed;
        }
    }
    return failed ? 2 : 0;
}

namespace {

// Accepts the text only if the whole of it is one int. "12x" fails because parsing stops before
// the end, 99999999999 because it does not fit a 32-bit int, and the empty string because there
// are no digits. The '+' is stepped over by hand since from_chars does not take one.
bool ParseInt(const std::string& text, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

// The checks run from cheapest to most involved: value, key, readable path, write protection, and
// only then the load. Each one returns before the store is opened, so a refused command leaves the
// file as it was.
int RunPrefs(const PrefsCommand& c, std::ostream& out, std::ostream& err) {
    const char* opName = c.op == PrefsCommand::Op::Get      ? "get"
                         : c.op == PrefsCommand::Op::Set    ? "set"
                         : c.op == PrefsCommand::Op::Delete ? "delete"
                         : c.op == PrefsCommand::Op::Reset  ? "reset"
                                                            : "list";
    // The key as it can be shown: on one line, any byte that is not UTF-8 replaced.
    const std::string shownKey =
        EscapeControlChars(Json(c.key).dump(-1, ' ', false, Json::error_handler_t::replace));
    // Drops the quotes that the JSON dump put around the key and keeps its escapes: "best" in
    // quotes becomes plain best.
    const std::string key =
        shownKey.size() >= 2 ? shownKey.substr(1, shownKey.size() - 2) : shownKey;
    int value = 0;
    if (c.op == PrefsCommand::Op::Set && !ParseInt(c.value, value)) {
        err << "prefs set " << key << ": expected an integer value, got \""
            << EscapeControlChars(c.value) << "\"\n";
        return 2;
    }
    const bool needsKey = c.op != PrefsCommand::Op::List && c.op != PrefsCommand::Op::Reset;
    if (needsKey && c.key.empty()) {
        err << "prefs: the key is empty\n";
        return 2;
    }
    if (std::string problem = needsKey ? PreferenceKeyProblem(c.key) : ""; !problem.empty()) {
        err << "prefs " << opName << " " << shownKey << ": " << problem << '\n';
        return 2;
    }
    bool missing = false;
    // A missing file is no obstacle here; anything else that prevents reading ends the command.
    if (std::string why = InputFileProblem(c.path, &missing); !why.empty() && !missing) {
        err << EscapeControlChars(c.path + ": cannot read: " + why) << '\n';
        return 2;
    }
    const bool writes = c.op == PrefsCommand::Op::Set || c.op == PrefsCommand::Op::Delete ||
                        c.op == PrefsCommand::Op::Reset;
    bool readOnly = false;
    // Only write protection stops the command at this point. Other problems found here are passed
    // over, and a save that then fails gives exit code 1.
    if (std::string why = writes ? AtomicUpdateProblem(c.path, &readOnly) : "";
        !why.empty() && readOnly) {
        // Refused before anything is touched: someone protected the store on purpose.
        err << EscapeControlChars(c.path + ": cannot save preferences: " + why) << '\n';
        return 2;
    }
    Log log;
    // The sink has to be in place before FilePreferences is constructed, or what it logs while
    // loading would not reach `err`.
    log.AddSink([&err](LogLevel, const std::string& text) { err << text << '\n'; });
    FilePreferences prefs(c.path, log);  // a damaged file is reported through the log
    bool damaged = !prefs.loadError().empty();
    // Exit code of a write: 0 when saved, 2 when refused as read-only, 1 for any other failure.
    auto save = [&prefs] { return prefs.Save() ? 0 : prefs.saveRefusedReadOnly() ? 2 : 1; };

    switch (c.op) {
        case PrefsCommand::Op::Get:
            if (damaged) return 2;
            if (!prefs.HasKey(c.key)) {
                err << "prefs get " << key << ": no value stored under this key in "
                    << EscapeControlChars(c.path) << '\n';
                return 1;
            }
            // The fallback 0 is not what gets printed for an absent key, because HasKey has
            // already ruled that case out.
            out << prefs.GetInt(c.key, 0) << '\n';
            return 0;
        case PrefsCommand::Op::List:
            if (damaged) return 2;
            for (const auto& [k, v] : prefs.All())
                out << EscapeControlChars(k) << '=' << v << '\n';  // std::map: sorted
            return 0;
        case PrefsCommand::Op::Set:
        case PrefsCommand::Op::Reset:
            if (damaged) {
                // Starting afresh; keep the damaged file beside it for whoever wants to repair it.
                std::error_code ec;
                std::string keep = c.path + ".damaged";
                // The copy must come before save(), which writes to the same path. A copy left by
                // an earlier run is overwritten, and if copying fails the command still goes on,
                // just without the note about the kept file.
                fs::copy_file(c.path, keep, fs::copy_options::overwrite_existing, ec);
                err << EscapeControlChars(c.path) << ": writing a new file"
                    << (ec ? "" : " (the damaged one is kept as " + EscapeControlChars(keep) + ")")
                    << '\n';
            }
            if (c.op == PrefsCommand::Op::Reset)
                prefs.DeleteAll();
            else
                prefs.SetInt(c.key, value);
            return save();
        case PrefsCommand::Op::Delete:
            // Unlike set and reset, delete does not start afresh from a damaged file: it stops and
            // leaves the file alone.
            if (damaged) return 2;
            if (!prefs.HasKey(c.key)) {
                err << "prefs delete " << key << ": no value stored under this key in "
                    << EscapeControlChars(c.path) << '\n';
                return 1;
            }
            prefs.DeleteKey(c.key);
            return save();
    }
    // Each operation returns inside the switch, so this is reached only by an Op value outside the
    // enum.
    return 2;
}

}  // namespace hs::cli

/*
 * Turns the tables of a Markdown page into include rules and holds a source tree against them.
 * readIncludeRules splits the page into rows by heading, then fills the folder kinds, hubs and
 * callees from them, collecting problems as messages instead of stopping at the first.
 * checkIncludes walks the tree folder by folder and hands each file to a Checker, whose refusal()
 * decides on one include at a time. The Checker also notes which callee rows were needed, so the
 * rows can be tested against the tree once the files have been read. The rules should come from a
 * page read without errors, as the check takes them as they are.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace railhop::layout {
namespace {

namespace fs = std::filesystem;

// These serve both as keys into the parsed tables and as text in messages, so they must equal the
// page's headings letter for letter, without the "## ".
const char* const kFolders = "The folders";
const char* const kHubs = "The single instances";
const char* const kCallees = "Named callees";

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// For "| `app` | program |" the split gives "", "`app`" and "program"; the empty piece before the
// first bar is dropped, so index 0 is the first visible column. Nothing follows the last bar, so
// it adds no cell.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trim(cell));
    if (!cells.empty() && cells.front().empty()) cells.erase(cells.begin());  // before the first bar
    return cells;
}

// Returns the texts between backticks in order, without the backticks: "`flow`, `train`" gives
// flow and train. Words outside backticks are ignored, so cells may carry plain remarks.
std::vector<std::string> codeIn(const std::string& text) {
    static const std::regex code("`([^`]+)`");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

bool isSeparator(const std::string& row) { return row.find_first_not_of("|-: \t") == std::string::npos; }

/// The body rows of the tables under each "## " heading (header and separator rows left out).
std::map<std::string, std::vector<std::vector<std::string>>> tablesOf(std::istream& doc) {
    // A row is stored before it is known to be a header; the separator below it then takes it out
    // again. Several tables under one heading therefore merge into one list, each without its
    // header. Rows before the first "## " heading are skipped, and a "### " heading does not start
    // a new section.
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
    std::string section, line;
    while (std::getline(doc, line)) {
        if (line.rfind("## ", 0) == 0) section = trim(line.substr(3));
        if (line.empty() || line.front() != '|' || section.empty()) continue;
        if (!isSeparator(line))
            tables[section].push_back(cellsOf(line));
        else if (!tables[section].empty())
            tables[section].pop_back();  // the row above a separator is the table's header
    }
    return tables;
}

// The match is exact, so "programme" is refused. `kind` is written only on a match, and callers
// must look at the result before using it.
bool kindNamed(const std::string& word, FolderKind& kind) {
    static const std::pair<const char*, FolderKind> kinds[] = {{"engine", FolderKind::engine},
                                                               {"demo", FolderKind::demo},
                                                               {"game", FolderKind::game},
                                                               {"player", FolderKind::player},
                                                               {"program", FolderKind::program}};
    for (const auto& [name, k] : kinds)
        if (word == name) {
            kind = k;
            return true;
        }
    return false;
}

// Picks the first text that ends in ".h" and has something before it: from `gameManager` and
// `flow/game_manager.h` it takes the second. Empty when there is none.
std::string headerIn(const std::vector<std::string>& codes) {
    for (const std::string& c : codes)
        if (c.size() > 2 && c.compare(c.size() - 2, 2, ".h") == 0) return c;
    return {};
}

// "platform/core/scene.h" gives "platform"; a path without a slash, such as "local.h", gives "",
// which refusal() lets pass.
std::string folderOf(const std::string& includePath) {
    const auto slash = includePath.find('/');
    return slash == std::string::npos ? std::string() : includePath.substr(0, slash);
}

// Holds references only, so the rules, the path and the message list must outlive it. Messages go
// straight into the caller's list, in the order in which files are checked.
struct Checker {
    const IncludeRules& rules;
    const fs::path& srcDir;
    std::vector<std::string>& errors;
    std::set<std::pair<std::string, std::string>> calleesUsed;  // (header, folder)

    // Starts from the last part of srcDir, so a tree at /tmp/a/src yields "src/flow/x.h" wherever
    // it lies, with forward slashes on each platform.
    std::string shown(const fs::path& file) const {
        return (srcDir.filename() / fs::relative(file, srcDir)).generic_string();
    }

    /// Why `from` (a file of folder `folder`) may not include `target`, or "" when it may.
    std::string refusal(const std::string& folder, bool header, const std::string& target) {
        const std::string to = folderOf(target);
        // Includes within the same folder pass before the lookup, so they hold for each kind of
        // folder, headers and sources alike.
        if (to.empty() || to == folder) return {};
        const auto toKind = rules.folders.find(to);
        if (toKind == rules.folders.end()) return "names no folder of src/";
        // From here on the target is not an engine folder, which is why the engine case below can
        // refuse without looking further.
        if (toKind->second == FolderKind::engine) return {};
        // at() throws for a folder the page does not list; checkIncludes skips such folders before
        // it gets here.
        switch (rules.folders.at(folder)) {
            case FolderKind::program: return {};
            case FolderKind::engine: return "the engine never includes the game, its player or the program";
            case FolderKind::demo: return "the engine's demonstration includes only the engine";
            case FolderKind::player:
                return toKind->second == FolderKind::game ? std::string()
                                                          : "the automatic player includes only the engine and the game";
            // Only files of game folders go on to the finer checks below.
            case FolderKind::game: break;
        }
        if (toKind->second == FolderKind::player) return "the game never depends on its automatic player";
        if (toKind->second != FolderKind::game) return "the game includes only the engine and other game folders";
        // This comes before the hubs and callees, so a game header may include neither from
        // another folder; it has to use forward declarations.
        if (header) return "a game header includes only engine headers, its own folder's and forward declarations";
        if (rules.hubs.count(target)) return {};
        if (const auto callee = rules.callees.find(target); callee != rules.callees.end() && callee->second.count(folder)) {
            calleesUsed.insert({target, folder});
            return {};
        }
        return "neither a single instance's header nor a callee that " + rules.page + " names for " + folder;
    }

    void checkFile(const fs::path& file, const std::string& folder) {
        // Anchored at the start of the line, so "// #include" does not match, while blanks around
        // the # are allowed. The backslash before the last quote keeps the raw string from ending
        // there, since )" would close it.
        static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
        const bool header = file.extension() == ".h";
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            if (const std::string why = refusal(folder, header, target); !why.empty())
                errors.push_back(shown(file) + ":" + std::to_string(number) + ": includes \"" + target + "\": " + why);
        }
    }
};

}  // namespace

IncludeRules readIncludeRules(std::istream& doc, const std::string& docName, std::vector<std::string>& errors) {
    IncludeRules rules;
    rules.page = docName;
    // Not const, because operator[] below adds an empty table for a missing heading; the loops
    // then simply have nothing to read.
    auto tables = tablesOf(doc);
    for (const char* section : {kFolders, kHubs, kCallees})
        if (tables[section].empty()) errors.push_back(docName + ": no table under \"## " + section + "\"");
    for (const auto& row : tables[kFolders]) {
        FolderKind kind{};
        // The first cell may name several folders that share a kind. A short row leaves the names
        // or the word empty and is reported like an unknown kind.
        const std::vector<std::string> names = row.empty() ? std::vector<std::string>() : codeIn(row[0]);
        const std::string word = row.size() < 2 ? std::string() : row[1];
        if (names.empty() || !kindNamed(word, kind)) {
            errors.push_back(docName + ": \"## " + kFolders + "\": a row needs a `folder` and a kind (engine, demo, game, "
                                       "player, program), not \"" + word + "\"");
            continue;
        }
        for (const std::string& name : names) rules.folders[name] = kind;
    }
    for (const auto& row : tables[kHubs]) {
        std::vector<std::string> codes;
        // The header may stand in whichever cell, as all backticked texts of the row are gathered
        // before the search.
        for (const std::string& cell : row)
            for (const std::string& c : codeIn(cell)) codes.push_back(c);
        const std::string header = headerIn(codes);
        if (header.empty())
            errors.push_back(docName + ": \"## " + kHubs + "\": a row names no header (`folder/file.h`)");
        else
            rules.hubs.insert(header);
    }
    for (const auto& row : tables[kCallees]) {
        // Here the position counts, since both cells hold backticked text: the second cell gives
        // the header and the third the folders. Further cells, such as a reason, are ignored.
        const std::string header = row.size() < 3 ? std::string() : headerIn(codeIn(row[1]));
        const std::vector<std::string> from = row.size() < 3 ? std::vector<std::string>() : codeIn(row[2]);
        if (header.empty() || from.empty()) {
            errors.push_back(docName + ": \"## " + kCallees + "\": a row needs the callee, its header and the folders "
                                       "that call it, in that order");
            continue;
        }
        // Rows for the same header add up their folders instead of replacing each other.
        rules.callees[header].insert(from.begin(), from.end());
    }
    // Has to wait until the folders are known. Only game folders reach the callee check in
    // refusal(), so a row for another kind could have no effect.
    for (const auto& [header, from] : rules.callees)
        for (const std::string& folder : from)
            if (const auto kind = rules.folders.find(folder); kind == rules.folders.end() || kind->second != FolderKind::game)
                errors.push_back(docName + ": the callee " + header + " is listed for " + folder + ", which is no game folder");
    return rules;
}

std::vector<std::string> checkIncludes(const fs::path& srcDir, const IncludeRules& rules, std::size_t* files) {
    std::vector<std::string> errors;
    Checker checker{rules, srcDir, errors, {}};
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(srcDir))
        if (entry.is_directory()) folders.push_back(entry.path());
    // Directory iteration has no fixed order; sorting folders here and files below keeps the
    // messages the same from run to run.
    std::sort(folders.begin(), folders.end());
    for (const auto& [name, kind] : rules.folders)
        if (!fs::is_directory(srcDir / name))
            errors.push_back(rules.page + " lists the folder " + name + ", which " + srcDir.filename().string() + "/ does not have");
    std::size_t read = 0;
    for (const fs::path& folder : folders) {
        const std::string name = folder.filename().string();
        // An unlisted folder gives one message and its files are neither checked nor counted, as
        // there is no kind to judge them by.
        if (!rules.folders.count(name)) {
            errors.push_back(checker.shown(folder) + ": a folder that " + rules.page + " does not list under \"## " +
                             kFolders + "\"");
            continue;
        }
        std::vector<fs::path> sources;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
                sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        for (const fs::path& file : sources) checker.checkFile(file, name);
        read += sources.size();
    }
    for (const std::string& hub : rules.hubs)
        if (!fs::is_regular_file(srcDir / hub))
            errors.push_back(rules.page + " lists the single instance's header " + hub + ", which is gone");
    // Runs after all files were checked, because calleesUsed is complete only then. A header that
    // is gone gets one message instead of one more per folder.
    for (const auto& [header, from] : rules.callees) {
        if (!fs::is_regular_file(srcDir / header)) {
            errors.push_back(rules.page + " lists the callee " + header + ", which is gone");
            continue;
        }
        for (const std::string& folder : from)
            if (!checker.calleesUsed.count({header, folder}))
                errors.push_back(rules.page + " lists " + header + " as a callee of " + folder +
                                 ", but no source there includes it any more");
    }
    if (files) *files = read;
    return errors;
}

}  // namespace railhop::layout

// check_include_rules SRC_DIR PAGE: checks src/'s includes against the tables of PAGE
// (docs/game-layer.md); prints each include that breaks them and exits 1, or says ok.
#include <fstream>
#include <iostream>

#include "include_rules.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: check_include_rules SRC_DIR PAGE\n";
        return 2;
    }
    std::ifstream page(argv[2]);
    if (!page) {
        std::cerr << "check_include_rules: cannot read " << argv[2] << "\n";
        return 2;
    }
    std::vector<std::string> errors;
    const railhop::layout::IncludeRules rules = railhop::layout::readIncludeRules(page, "docs/game-layer.md", errors);
    std::size_t files = 0;
    if (errors.empty()) errors = railhop::layout::checkIncludes(argv[1], rules, &files);
    for (const std::string& e : errors) std::cout << e << "\n";
    if (!errors.empty()) {
        std::cout << errors.size() << " include rule(s) broken: see docs/game-layer.md, \"The rules\"\n";
        return 1;
    }
    std::cout << "include rules: ok (" << files << " files)\n";
    return 0;
}

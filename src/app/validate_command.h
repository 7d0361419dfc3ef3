#pragma once
// `railhop validate PATH...`: checks scene, template and build-list files without running them.
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/describe.h"

namespace railhop {

/// Checks every file in `paths`, folders as the .json files under them (templates they use are read from `templatesDir`), prints
/// each problem on its own line to `err`, and returns 1 if there were any; otherwise prints
/// "ok: N files" to `out` (N counts every file read) and returns 0.
int runValidateCommand(const ComponentTypes& types, const std::vector<std::string>& paths,
                       const std::string& templatesDir, std::ostream& out, std::ostream& err);

}  // namespace railhop

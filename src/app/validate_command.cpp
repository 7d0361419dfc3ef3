/*
 * Turns the list of errors from validateFiles into printed lines and an exit status: an empty list
 * means success.
 */
#include "app/validate_command.h"

#include "platform/scene_io/scene_file.h"

namespace railhop {

int runValidateCommand(const ComponentTypes& types, const std::vector<std::string>& paths,
                       const std::string& templatesDir, std::ostream& out, std::ostream& err) {
    // Filled by validateFiles through the pointer, so it is read only after that call, and only
    // the success line prints it.
    std::size_t files = 0;
    const std::vector<std::string> errors = validateFiles(types, paths, templatesDir, &files);
    for (const std::string& e : errors) err << e << '\n';
    if (!errors.empty()) {
        err << errors.size() << (errors.size() == 1 ? " problem" : " problems") << '\n';
        return 1;
    }
    out << "ok: " << files << (files == 1 ? " file" : " files") << '\n';
    return 0;
}

}  // namespace railhop

/*
 * Fills a runtime's scene from the chosen scene file or level and plays it in a window, building
 * the runtime first when only options are given.
 */
#include "app/window_runner.h"

namespace railhop {

int runWindow(Runtime& runtime, const WindowOptions& window, std::ostream& err) {
    WindowOptions o = window;
    o.assetsDir = runtime.options().assetsDir;
    return runSceneWindow(
        runtime.scene(),
        [&](Scene&) {
            // A scene path wins over a level; with neither, level 0 starts.
            if (!o.scenePath.empty())
                runtime.loadSceneFile(o.scenePath);
            else
                runtime.startLevel(o.level.value_or(0));
        },
        o, err);
}

int runWindowGame(const RunOptions& options, const WindowOptions& window, std::ostream& err) {
    RunOptions o = options;
    o.screenWidth = window.width;
    o.screenHeight = window.height;
#ifdef __EMSCRIPTEN__
    // The browser runs the frames after this returns: the run stays for the page's life.
    return runWindow(*new Runtime(o), window, err);
#else
    Runtime runtime(o);
    const int code = runWindow(runtime, window, err);
    // Runs even after a failed run: a false result turns code 0 into 1, and a nonzero code stays.
    return runtime.finishTrace(err) || code != 0 ? code : 1;
#endif
}

}  // namespace railhop

#pragma once
// A hidden SDL window with a GL 3.3 core (or GLES 3.0) context, for the tests that draw. Needs
// a display (Xvfb) or Mesa's surfaceless EGL; open() says why when there is neither, so the
// test can skip.
#include <SDL.h>

#include <cstdlib>
#include <string>

namespace railhop::testing {

class GlTestContext {
public:
    GlTestContext() = default;
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;
    ~GlTestContext() { close(); }

    /// Opens a `width` x `height` window with a current context; false with `why` otherwise.
    bool open(bool es, int width, int height, std::string& why) {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(why, "no video: ");
        sdlUp_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("railhop test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return fail(why, "no window: ");
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return fail(why, es ? "no GLES 3.0 context: " : "no GL 3.3 context: ");
        return true;
    }

    bool isOpen() const { return context_ != nullptr; }

    /// Closes the context (GL objects made in it must be gone first) and the window.
    void close() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlUp_) SDL_Quit();
        context_ = nullptr;
        window_ = nullptr;
        sdlUp_ = false;
    }

private:
    bool fail(std::string& why, const char* what) {
        why = std::string(what) + SDL_GetError();
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlUp_ = false;
};

}  // namespace railhop::testing

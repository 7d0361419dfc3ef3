#pragma once
// The OpenGL entry points: epoxy on desktops (GL 3.3 core or GLES 3.0 contexts alike), and
// emscripten's GLES 3 headers in the browser, where they reach WebGL 2.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

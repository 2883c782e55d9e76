// The OpenGL entry points the renderer draws with, chosen in this one place: desktop OpenGL 3.3
// core through libepoxy, or OpenGL ES 3.0 (WebGL2 in a browser) from the platform's own headers.
// The shaders are written once for both; kShaderHeader is the version line (and, on ES, the
// default precisions) put in front of each of them.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace ck::gl {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// A WebGL2 context is OpenGL ES 3.0, which has everything the renderer uses of 3.3 core.
inline int contextVersion() {
    return 33;
}
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline int contextVersion() {
    return epoxy_gl_version();
}
#endif

// The depth range (ES has only the float form, 3.3 core only the double one).
inline void depthRange(float nearest, float farthest) {
#ifdef __EMSCRIPTEN__
    glDepthRangef(nearest, farthest);
#else
    glDepthRange(nearest, farthest);
#endif
}

}  // namespace ck::gl

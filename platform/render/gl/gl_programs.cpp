// The renderer's two shader programs: lit shapes, and textured coloured quads (sprites, beams,
// particles, world canvases and the screen UI). Shapes are drawn instanced: each one's pose,
// size and colour come as per-instance attributes, so one draw call serves every shape of a kind.
//
// Quads use premultiplied alpha throughout: textures are premultiplied at upload and the quad
// shader premultiplies the vertex colour, so filtered edges never darken and one blend function
// serves alpha and additive drawing.
#include "platform/render/gl/gl_api.h"

#include <string>

#include "platform/render/gl/gl_backend.h"

namespace ck::gl {
namespace {

// Builds the two GPU programs from the GLSL text below and looks up their uniform locations once,
// so that drawing code can set uniforms by stored number. Both build functions go through link(),
// which calls compile() for each stage; a failure anywhere comes back as id 0 and false, with the
// driver's log in error. The attribute locations are a contract with the vertex array set-up: a
// mat4 fills four locations and a mat3 three, so i_model takes 4 to 7 and i_normalMat 8 to 10.
// Both fragment shaders write premultiplied colour, which the blend functions rely on.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_cap;
// One per drawn shape (instanced): see MeshInstance.
layout(location = 4) in mat4 i_model;
layout(location = 8) in mat3 i_normalMat;
layout(location = 11) in vec4 i_shape;
layout(location = 12) in vec3 i_center;
layout(location = 13) in vec4 i_color;
layout(location = 14) in vec2 i_flags;
uniform mat4 u_viewProj;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
flat out vec4 v_color;
flat out vec2 v_flags;
void main() {
    vec3 local = a_pos * i_shape.xyz + vec3(0.0, a_cap * i_shape.w, 0.0) + i_center;
    vec4 world = i_model * vec4(local, 1.0);
    v_world = world.xyz;
    v_normal = i_normalMat * (a_normal / i_shape.xyz);
    v_uv = a_uv;
    v_color = i_color;
    v_flags = i_flags;
    gl_Position = u_viewProj * world;
}
)";

// The fragment shaders work in medium precision, where a phone's GPU does twice the work a
// cycle: colours, texture coordinates and normals need no more. The fog's distance is the one
// value in world units, kept in high precision. (Desktop GL ignores the qualifiers.)
const char* kMeshFragment = R"(
precision mediump float;
in vec3 v_normal;
in vec2 v_uv;
in highp vec3 v_world;
flat in vec4 v_color;
flat in vec2 v_flags;
uniform sampler2D u_tex;
uniform vec3 u_lightDir;
uniform highp vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (v_flags.y > 0.5) {
        vec4 t = texture(u_tex, v_uv);
        c *= vec4(t.a > 0.0 ? t.rgb / t.a : vec3(0.0), t.a);
    }
    if (v_flags.x > 0.5) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -u_lightDir), 0.0);
        float sky = 0.5 + 0.5 * n.y;
        c.rgb = c.rgb * (0.30 + 0.22 * sky + 0.62 * diffuse);
    }
    highp float d = length(u_eye - v_world);
    float fog = clamp((d - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 0.001), 0.0, 1.0);
    c.rgb = mix(c.rgb, u_fogColor, fog * 0.7);
    o_color = vec4(c.rgb * c.a, c.a);
}
)";

const char* kQuadVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

const char* kQuadFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_alphaOnly;
uniform float u_alphaCut;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (u_alphaOnly == 1) t = vec4(t.r);
    vec4 c = vec4(t.rgb * v_color.rgb * v_color.a, t.a * v_color.a);
    if (c.a <= u_alphaCut) discard;
    o_color = c;
}
)";

// A program whose shaders are compiled and linked but not yet asked how that went. Asking (a
// status or a location) waits for the driver; a browser compiles in another process, so every
// program is started before any is asked and the waits overlap.
struct PendingProgram {
    GLuint program = 0, vertex = 0, fragment = 0;
};

GLuint startShader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {kShaderHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    return s;
}

PendingProgram startLink(const char* vs, const char* fs) {
    PendingProgram p;
    p.vertex = startShader(GL_VERTEX_SHADER, vs);
    p.fragment = startShader(GL_FRAGMENT_SHADER, fs);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    glLinkProgram(p.program);
    return p;
}

// The shader's log when it did not compile, else empty.
std::string compileError(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return std::string("shader did not compile: ") + log;
}

// The linked program, or 0 with the reason in `error` (a shader's compile log when one failed,
// else the link's). The shaders go either way.
unsigned finishLink(PendingProgram& p, std::string& error) {
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = compileError(p.vertex);
        if (error.empty()) error = compileError(p.fragment);
        if (error.empty()) {
            char log[1024] = {};
            glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
            error = std::string("shader program did not link: ") + log;
        }
        glDeleteProgram(p.program);
        p.program = 0;
    }
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    return p.program;
}

}  // namespace

bool buildPrograms(MeshProgram& mesh, QuadProgram& quad, std::string& error) {
    PendingProgram meshLink = startLink(kMeshVertex, kMeshFragment);
    PendingProgram quadLink = startLink(kQuadVertex, kQuadFragment);
    mesh.id = finishLink(meshLink, error);
    std::string quadError;
    quad.id = finishLink(quadLink, quadError);
    if (!mesh.id || !quad.id) {
        if (error.empty()) error = quadError;
        destroyProgram(mesh.id);
        destroyProgram(quad.id);
        return false;
    }
    auto at = [](GLuint id, const char* name) { return glGetUniformLocation(id, name); };
    mesh.viewProj = at(mesh.id, "u_viewProj");
    mesh.tex = at(mesh.id, "u_tex");
    mesh.lightDir = at(mesh.id, "u_lightDir");
    mesh.eye = at(mesh.id, "u_eye");
    mesh.fogColor = at(mesh.id, "u_fogColor");
    mesh.fogRange = at(mesh.id, "u_fogRange");
    quad.viewProj = at(quad.id, "u_viewProj");
    quad.tex = at(quad.id, "u_tex");
    quad.alphaOnly = at(quad.id, "u_alphaOnly");
    quad.alphaCut = at(quad.id, "u_alphaCut");
    return true;
}

// Zeroes the caller's id, so a second call does nothing.
void destroyProgram(unsigned& id) {
    if (id) glDeleteProgram(id);
    id = 0;
}

}  // namespace ck::gl

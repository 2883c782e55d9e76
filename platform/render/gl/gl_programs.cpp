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

unsigned compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {kShaderHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader program did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

bool buildMeshProgram(MeshProgram& p, std::string& error) {
    p.id = link(kMeshVertex, kMeshFragment, error);
    if (!p.id) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = at("u_viewProj");
    p.tex = at("u_tex");
    p.lightDir = at("u_lightDir");
    p.eye = at("u_eye");
    p.fogColor = at("u_fogColor");
    p.fogRange = at("u_fogRange");
    return true;
}

bool buildQuadProgram(QuadProgram& p, std::string& error) {
    p.id = link(kQuadVertex, kQuadFragment, error);
    if (!p.id) return false;
    p.viewProj = glGetUniformLocation(p.id, "u_viewProj");
    p.tex = glGetUniformLocation(p.id, "u_tex");
    p.alphaOnly = glGetUniformLocation(p.id, "u_alphaOnly");
    p.alphaCut = glGetUniformLocation(p.id, "u_alphaCut");
    return true;
}

void destroyProgram(unsigned& id) {
    if (id) glDeleteProgram(id);
    id = 0;
}

}  // namespace ck::gl

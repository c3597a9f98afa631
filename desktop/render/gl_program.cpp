/*
 * Builds a GLSL program in three steps that can each fail: vertex compile, fragment compile, link.
 * Every failure path frees the GL objects made so far and puts a one-line message in the optional
 * error string. The new program replaces id_ only after the link succeeds. A GL context must be
 * current for building and for destruction.
 */
#include "desktop/render/gl_program.h"

#include <vector>

namespace hs::desktop {

namespace {

// Driver logs run over several lines; callers want one.
std::string OneLine(std::string log) {
    // Trailing breaks go first so they don't turn into trailing spaces: "a\nb\n" becomes "a b".
    while (!log.empty() && (log.back() == '\n' || log.back() == '\0' || log.back() == ' '))
        log.pop_back();
    for (char& c : log)
        if (c == '\n' || c == '\r') c = ' ';
    return log.empty() ? "no log" : log;
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte is allocated, so a reported length of 0 still yields a valid empty
    // string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return OneLine(text.data());
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return OneLine(text.data());
}

// On success the caller owns the shader and must delete it; 0 means nothing is left to free.
GLuint Compile(GLenum kind, const char* source, const std::string& label, std::string* error) {
    GLuint shader = glCreateShader(kind);
    if (shader == 0) {
        if (error) *error = label + ": cannot create a shader object";
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = label + ": " + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string* error) {
    const std::string label = std::string(name) + " shader";
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label + " (vertex)", error);
    if (vs == 0) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label + " (fragment)", error);
    if (fs == 0) {
        // The vertex shader has already compiled by now and would leak without this.
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps the compiled code; the shader objects are no longer needed.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = label + " (link): " + ProgramLog(program);
        glDeleteProgram(program);
        return false;
    }
    // Swapping last means a failed rebuild keeps the former program usable. Uniform locations
    // taken from the old program must be looked up again.
    if (id_ != 0) glDeleteProgram(id_);
    id_ = program;
    return true;
}

}  // namespace hs::desktop

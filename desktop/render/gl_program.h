#pragma once
// A linked GLSL program: compiled from two sources, freed with the object.
#include <string>

#include "desktop/render/gl.h"

namespace hs::desktop {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure writes "<name> shader: <first lines of the log>" to
    // *error (one line) and returns false.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string* error);

    GLuint id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    // -1 when the program has no such uniform (GL then ignores writes to it).
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

  private:
    GLuint id_ = 0;
};

}  // namespace hs::desktop

#pragma once
// OpenGL 3.3 core entry points, linked straight from the system's libGL: Mesa and the vendor
// drivers export every core function, so no loader library is needed.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

namespace hs::desktop {
// A byte offset into the bound vertex buffer, in the pointer form glVertexAttribPointer takes.
inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}
// Feeds attribute `slot` from `components` floats at `offset` in each vertex of `stride` bytes.
inline void FloatAttribute(GLuint slot, GLint components, std::size_t stride, std::size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          BufferOffset(offset));
}
}  // namespace hs::desktop

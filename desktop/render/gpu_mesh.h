#pragma once
// Meshes on the GPU. Attribute slots are shared by both shader programs: 0 position,
// 1 normal, 2 colour; a slot without an array reads its constant value (white for colour).
#include <vector>

#include "desktop/render/gl.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace hs::desktop {

inline constexpr GLuint kPositionSlot = 0;
inline constexpr GLuint kNormalSlot = 1;
inline constexpr GLuint kColorSlot = 2;

// A mesh that never changes (the built-in primitives): uploaded once, drawn many times.
class FixedMesh {
  public:
    FixedMesh() = default;
    ~FixedMesh();
    FixedMesh(const FixedMesh&) = delete;
    FixedMesh& operator=(const FixedMesh&) = delete;

    void Upload(const Mesh& mesh);
    void Draw() const;
    size_t vertexCount() const { return vertexCount_; }

  private:
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    GLsizei indexCount_ = 0;
    size_t vertexCount_ = 0;
};

// Meshes game code builds or rewrites at run time (a soldier's sight cone): each draw sends the
// mesh's current state through one reused buffer pair. Triangles with an index outside the
// vertex list are dropped rather than handed to the GPU.
class StreamMesh {
  public:
    StreamMesh() = default;
    ~StreamMesh();
    StreamMesh(const StreamMesh&) = delete;
    StreamMesh& operator=(const StreamMesh&) = delete;

    void Create();
    // Uploads and draws `mesh`; false when it has nothing to draw.
    bool Draw(const Mesh& mesh);
    // Whether the mesh carries one normal a vertex (otherwise the shader lights its faces).
    static bool HasNormals(const Mesh& mesh) { return mesh.normals.size() == mesh.vertices.size(); }

  private:
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Color color;
    };
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<GLuint> indices_;
};

}  // namespace hs::desktop

/*
 * Moves meshes into GL buffers in two ways. FixedMesh copies a mesh once and then needs only its
 * vertex array to draw, while StreamMesh refills its buffers on every draw from scratch vectors
 * that keep their capacity. Both use the same attribute slots, so one shader can read either.
 * StreamMesh draws nothing until Create has run, and both need a current GL context, including
 * when destroyed.
 */
#include "desktop/render/gpu_mesh.h"

#include <cstddef>

namespace hs::desktop {

FixedMesh::~FixedMesh() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
}

// Indices are copied without a range check, so the mesh must keep them inside its vertex list.
// Vertices past the end of the normals get the up vector. A second call refills the same GL
// objects.
void FixedMesh::Upload(const Mesh& mesh) {
    struct Vertex {
        Vector3 position;
        Vector3 normal;
    };
    std::vector<Vertex> vertices(mesh.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {mesh.vertices[i], i < mesh.normals.size() ? mesh.normals[i] : vec3::up};
    std::vector<GLuint> indices;
    indices.reserve(mesh.triangles.size());
    for (int index : mesh.triangles) indices.push_back(static_cast<GLuint>(index));

    if (vao_ == 0) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
    }
    // The vertex array must be bound first, because it records the index buffer and attribute
    // bindings made below.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    FloatAttribute(kPositionSlot, 3, sizeof(Vertex), offsetof(Vertex, position));
    FloatAttribute(kNormalSlot, 3, sizeof(Vertex), offsetof(Vertex, normal));
    // With the array off, the shader reads the slot's constant value, which MeshPass::Draw sets to
    // white.
    glDisableVertexAttribArray(kColorSlot);
    glBindVertexArray(0);
    indexCount_ = static_cast<GLsizei>(indices.size());
    vertexCount_ = vertices.size();
}

void FixedMesh::Draw() const {
    if (indexCount_ == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

StreamMesh::~StreamMesh() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
}

void StreamMesh::Create() {
    // Repeat calls do nothing, so the GL objects are made once.
    if (vao_ != 0) return;
    vertices_.reserve(1024);
    indices_.reserve(3072);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    FloatAttribute(kPositionSlot, 3, sizeof(Vertex), offsetof(Vertex, position));
    FloatAttribute(kNormalSlot, 3, sizeof(Vertex), offsetof(Vertex, normal));
    FloatAttribute(kColorSlot, 4, sizeof(Vertex), offsetof(Vertex, color));
    glBindVertexArray(0);
}

bool StreamMesh::Draw(const Mesh& mesh) {
    const size_t n = mesh.vertices.size();
    if (n == 0 || mesh.triangles.size() < 3 || vao_ == 0) return false;
    const bool normals = HasNormals(mesh);
    // Colours count only when there is exactly one per vertex; otherwise the whole mesh is white.
    const bool colors = mesh.colors.size() == n;
    vertices_.clear();
    for (size_t i = 0; i < n; ++i)
        vertices_.push_back({mesh.vertices[i], normals ? mesh.normals[i] : vec3::up,
                             colors ? mesh.colors[i] : Colors::white});
    indices_.clear();
    // Leftover indices that don't fill a triangle are ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        const int count = static_cast<int>(n);
        // One bad index drops its whole triangle. With 4 vertices, (0, 1, 4) is skipped because
        // the last valid index is 3.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        indices_.insert(indices_.end(),
                        {static_cast<GLuint>(a), static_cast<GLuint>(b), static_cast<GLuint>(c)});
    }
    if (indices_.empty()) return false;
    glBindVertexArray(vao_);
    // A fresh store each time lets the driver keep drawing the previous mesh meanwhile.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // No bind is needed here: the vertex array bound above remembers the index buffer from Create,
    // whereas it does not restore the GL_ARRAY_BUFFER binding.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(GLuint)),
                 indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    return true;
}

}  // namespace hs::desktop

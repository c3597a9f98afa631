/*
 * Finds the ground's height at a point by looking up stored triangles through a uniform grid over
 * x and z. Add collects triangles, Finish packs them into one offset array and one index array,
 * and Refine reads a single cell and interpolates. A triangle added after Finish is not seen by
 * Refine until Finish runs again. After Clear there is no grid, so Refine returns the mesh height
 * it was given.
 */
#include "engine/navigation/walkable_surface.h"

#include <algorithm>
#include <cmath>

namespace hs {

namespace {
constexpr int kMaxGridSide = 256;
constexpr float kMinCellSize = 2.0f;
}  // namespace

void WalkableSurface::Clear() {
    triangles_.clear();
    cellStart_.clear();
    cellItems_.clear();
    columns_ = rows_ = 0;
}

void WalkableSurface::Add(const Vector3& a, const Vector3& b, const Vector3& c) {
    triangles_.push_back({a, b, c});
}

// Clamping puts points on the far edge into the last cell: with 4 columns of size 2 from origin 0,
// x = 8 gives 4, clamped to 3. Needs at least one row and column. origin_.y holds a z value.
int WalkableSurface::CellOf(float x, float z) const {
    int cx = std::clamp(static_cast<int>(std::floor((x - origin_.x) / cellSize_)), 0, columns_ - 1);
    int cz = std::clamp(static_cast<int>(std::floor((z - origin_.y) / cellSize_)), 0, rows_ - 1);
    return cz * columns_ + cx;
}

void WalkableSurface::Finish() {
    if (triangles_.empty()) return;
    Vector2 lo(INFINITY), hi(-INFINITY);
    for (const Triangle& t : triangles_)
        for (const Vector3* p : {&t.a, &t.b, &t.c}) {
            lo = glm::min(lo, Vector2(p->x, p->z));
            hi = glm::max(hi, Vector2(p->x, p->z));
        }
    origin_ = lo;
    // Cells grow so that neither side needs more than about 256: ground 1024 wide gets cells of 4,
    // ground 100 wide keeps 2 and has 50 columns.
    cellSize_ =
        std::max({kMinCellSize, (hi.x - lo.x) / kMaxGridSide, (hi.y - lo.y) / kMaxGridSide});
    columns_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cellSize_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cellSize_)));

    // Two passes over each triangle's covered cells: count, then fill.
    cellStart_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    auto forCells = [&](const Triangle& t, auto&& visit) {
        float x0 = std::min({t.a.x, t.b.x, t.c.x}), x1 = std::max({t.a.x, t.b.x, t.c.x});
        float z0 = std::min({t.a.z, t.b.z, t.c.z}), z1 = std::max({t.a.z, t.b.z, t.c.z});
        // Covers the triangle's bounding rectangle, so a cell may list triangles that miss it;
        // Refine's barycentric test rejects those.
        int c0 = CellOf(x0, z0), c1 = CellOf(x1, z1);
        for (int cz = c0 / columns_; cz <= c1 / columns_; ++cz)
            for (int cx = c0 % columns_; cx <= c1 % columns_; ++cx) visit(cz * columns_ + cx);
    };
    for (const Triangle& t : triangles_) forCells(t, [&](int cell) { ++cellStart_[cell + 1]; });
    // Running sum: counts 2, 0, 3, stored one slot up, become the starts 0, 2, 2, 5.
    for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
    cellItems_.assign(cellStart_.back(), 0);
    // Write cursors are a copy, so cellStart_ keeps the starts.
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < static_cast<int>(triangles_.size()); ++i)
        forCells(triangles_[i], [&](int cell) { cellItems_[fill[cell]++] = i; });
}

float WalkableSurface::Refine(float x, float z, float meshY, float below, float above) const {
    if (cellStart_.empty()) return meshY;
    if (x < origin_.x || z < origin_.y || x > origin_.x + columns_ * cellSize_ ||
        z > origin_.y + rows_ * cellSize_)
        return meshY;
    const int cell = CellOf(x, z);
    float best = -INFINITY;
    for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const Triangle& t = triangles_[cellItems_[k]];
        // Barycentric coordinates of (x, z) in the triangle's ground projection.
        const float d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
        // A vertical triangle projects to a line and would divide by about zero.
        if (std::abs(d) < 1e-12f) continue;
        const float u = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
        const float v = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
        const float w = 1 - u - v;
        // The slack keeps points on a shared edge from falling between both triangles.
        constexpr float e = -1e-4f;
        if (u < e || v < e || w < e) continue;
        const float y = u * t.a.y + v * t.b.y + w * t.c.y;
        if (y <= meshY + above && y >= meshY - below) best = std::max(best, y);
    }
    return std::isfinite(best) ? best : meshY;
}

}  // namespace hs

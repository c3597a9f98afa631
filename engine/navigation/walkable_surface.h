#pragma once
// The exact heights of the walkable triangles a mesh was baked from. Recast's mesh
// lies up to a cell height (and its detail error) above the ground it stands for;
// agents and samples are put back onto the ground itself through this.
#include <vector>

#include "engine/core/math.h"

namespace hs {

class WalkableSurface {
  public:
    void Clear();
    void Add(const Vector3& a, const Vector3& b, const Vector3& c);
    // Indexes the triangles added so far; call once before Refine.
    void Finish();
    // The height at (x, z) of the highest triangle no higher than `meshY` + `above` and
    // no lower than `meshY` - `below`; `meshY` when there is none.
    float Refine(float x, float z, float meshY, float below, float above) const;
    bool empty() const { return triangles_.empty(); }

  private:
    struct Triangle {
        Vector3 a, b, c;
    };
    int CellOf(float x, float z) const;

    std::vector<Triangle> triangles_;
    // A grid over x and z; cell i holds triangles cellItems_[cellStart_[i] .. cellStart_[i+1]).
    Vector2 origin_{0, 0};
    float cellSize_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_;
    std::vector<int> cellItems_;
};

}  // namespace hs

#pragma once
// A line through a list of points (the aim line, the boundary curve, a predicted path),
// in world space or in the object's local space. Setting points never allocates while the
// count stays within what the line has held before.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace hs {

class LineRenderer : public Renderer {
  public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    Color startColor = Colors::white;
    Color endColor = Colors::white;
    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Points added by growing the count start at the origin; negative counts mean 0.
    void SetPositionCount(int count);
    // An index outside 0..positionCount()-1 logs an error and changes nothing.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;  // the origin (and an error) for a bad index
    // Replaces every point: the count becomes points.size().
    void SetPositions(const std::vector<Vector3>& points);
};

}  // namespace hs

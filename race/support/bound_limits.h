#pragma once
// Draws a smooth curved line through three points (a quadratic Bezier curve: start, control
// and end point) with the line renderer on the same object, rebuilt every frame. The curve
// is sampled at s = 0, 1/vertexCount, 2/vertexCount, ... while the running sum stays within
// 1; the sum is kept in single precision, so whether the end point itself is drawn depends
// on its rounding (12 steps give 13 points ending at Point3, 10 steps stop one step short).
#include <vector>

#include "engine/engine.h"

namespace hs {

class LineRenderer;

class BoundLimits : public Component {
  public:
    Ref<GameObject> Point1;  // start point
    Ref<GameObject> Point2;  // control point
    Ref<GameObject> Point3;  // end point
    float vertexCount = 12;  // number of steps along the curve

    void Start() override;
    void Update() override;

  private:
    Ref<LineRenderer> linerenderer;
    std::vector<Vector3> points_;  // reused every frame, so a steady line allocates nothing
};

}  // namespace hs

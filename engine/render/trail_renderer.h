#pragma once
// A trail behind a moving object (a shot's streak, a recruit's team-coloured trail): it
// records the object's world position as it moves and lets each point fade out `time`
// seconds of game time after it was laid. The render data system lays and drops points
// after Update; storage is reused, so a trail in steady flight allocates nothing.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace hs {

struct TrailPoint {
    Vector3 position;
    double time = 0;  // game time at which the point was laid
};

class TrailRenderer : public Renderer {
  public:
    float time = 5;  // seconds a point lives
    float startWidth = 1;
    float endWidth = 0;
    Color startColor = Colors::white;
    Color endColor = Colors::white;
    bool emitting = true;
    float minVertexDistance = 0.1f;  // the object must move this far before a new point

    // Oldest first.
    const std::vector<TrailPoint>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Forgets every point (after a teleport, so the trail does not streak across the gap).
    void Clear();

    void Awake() override;
    // Drops points older than `time` and, while emitting, lays one at the object's position
    // once it is `minVertexDistance` from the last point laid (even if that one has faded,
    // so a trail at rest fades out completely). Called by the render data system.
    void Advance(double now);

  private:
    std::vector<TrailPoint> points_;
    bool laidAny_ = false;
    Vector3 lastLaid_{0, 0, 0};
};

}  // namespace hs

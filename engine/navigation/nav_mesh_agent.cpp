#include "engine/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/navigation_system.h"

namespace hs {

namespace {

// How far from the mesh an agent, a destination or a warp may be and still be placed.
constexpr Vector3 kPlaceExtents{3, 5, 3};
// External moves shorter than this slide over the mesh (so they cannot jump onto
// another floor); longer ones are teleports that take the nearest mesh point.
constexpr float kSlideMoveLimit = 2.0f;
constexpr float kArrived = 1e-3f;
constexpr size_t kCornersReserved = 8;  // room for most paths, so replanning seldom allocates

// Ignores height, because Simulate sets y from the surface after the horizontal move.
float GroundDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

HS_COMPONENT(NavMeshAgent) {
    t.field("speed", &NavMeshAgent::speed);
    t.field("acceleration", &NavMeshAgent::acceleration);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.field("baseOffset", &NavMeshAgent::baseOffset);
    t.field("radius", &NavMeshAgent::radius);
    t.field("height", &NavMeshAgent::height);
    t.field("autoBraking", &NavMeshAgent::autoBraking);
    t.field("updateRotation", &NavMeshAgent::updateRotation);
    t.field("updatePosition", &NavMeshAgent::updatePosition);
    t.field("areaMask", &NavMeshAgent::areaMask);
    t.field("isStopped", &NavMeshAgent::isStopped);
}

NavigationSystem* NavMeshAgent::system() const {
    return world().system<NavigationSystem>();
}

dtQueryFilter NavMeshAgent::filter() const {
    return NavigationSystem::FilterFor(areaMask);
}

// ---------------------------------------------------------------- life

void NavMeshAgent::OnEnable() {
    NavigationSystem* sys = system();
    if (!sys) return;
    sys->AddAgent(*this);
    if (!Place()) {
        world().log().Warning("NavMeshAgent on " + gameObject().Path() +
                              (sys->hasMesh() ? ": not close enough to the navigation mesh"
                                              : ": the scene has no navigation mesh"));
    }
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* sys = system()) sys->RemoveAgent(*this);
    ResetPath();
    velocity_ = vec3::zero;
    poly_ = 0;
}

void NavMeshAgent::OnMeshChanged() {
    if (isActiveAndEnabled()) Place();
}

// Clears path, velocity and polygon before the lookup, so a failed placement leaves the agent off
// the mesh. The generation is recorded even then, which keeps Simulate from repeating the search
// every step until the mesh changes.
bool NavMeshAgent::Place() {
    NavigationSystem* sys = system();
    ResetPath();
    velocity_ = vec3::zero;
    poly_ = 0;
    if (!sys) return false;
    generation_ = sys->meshGeneration();
    const Vector3 feet = transform().position() - Vector3(0, baseOffset, 0);
    Vector3 nearest;
    dtPolyRef ref = sys->FindNearest(feet, kPlaceExtents, filter(), nearest);
    if (!ref) return false;
    poly_ = ref;
    position_ = nearest;
    if (updatePosition) WriteTransform();
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    const NavigationSystem* sys = system();
    return poly_ != 0 && isActiveAndEnabled() && sys && sys->hasMesh() &&
           generation_ == sys->meshGeneration();
}

// ---------------------------------------------------------------- paths

bool NavMeshAgent::SetDestination(Vector3 target) {
    NavigationSystem* sys = system();
    if (!sys || !isActiveAndEnabled() || !IsFinite(target)) return false;
    if (generation_ != sys->meshGeneration()) Place();
    if (!poly_) return false;
    if (hasPath_ && target == requested_) return true;  // asked again every frame: keep the path
    // Standing where the path to this same target ended (followers ask every frame): planning
    // again would only find the two-corner path from here to there, which the next step ends
    // again, so it is set up without a query.
    if (arrived_ && target == requested_) {
        corners_.assign({position_, destination_});
        nextCorner_ = 1;
        hasPath_ = true;
        return true;
    }
    requested_ = target;
    hasDestination_ = true;
    return Replan();
}

bool NavMeshAgent::Replan() {
    NavigationSystem* sys = system();
    hasPath_ = false;
    arrived_ = false;
    corners_.reserve(kCornersReserved);
    corners_.clear();
    if (!sys) return false;
    const dtQueryFilter f = filter();
    Vector3 end;
    dtPolyRef endRef = sys->FindNearest(requested_, kPlaceExtents, f, end);
    if (!endRef || !sys->FindCorners(poly_, position_, endRef, end, f, corners_)) return false;
    hasPath_ = true;
    nextCorner_ = 1;  // corner 0 is where the agent stands
    destination_ = corners_.back();
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    arrived_ = false;
    corners_.clear();
    nextCorner_ = 0;
}

Vector3 NavMeshAgent::destination() const {
    return hasDestination_ ? destination_ : nextPosition();
}

// Path length per unit of ground covered on the segment ending at `corner`, which must be at least
// 1. A segment 3 along the ground and 4 up gives 5 / 3. Nearly vertical segments return 1 to avoid
// dividing by almost zero.
float NavMeshAgent::SegmentSlope(size_t corner) const {
    const Vector3 seg = corners_[corner] - corners_[corner - 1];
    const float ground = std::hypot(seg.x, seg.z);
    return ground > 1e-5f ? glm::length(seg) / ground : 1.0f;
}

float NavMeshAgent::PathAhead() const {
    if (!hasPath_ || nextCorner_ >= corners_.size()) return 0;
    // The rest of the current segment is measured on the ground and scaled by its slope, since the
    // agent's height follows the surface and not the straight line between corners. With 1.5 of
    // ground left at slope 5 / 3 this adds 2.5.
    float d = GroundDistance(position_, corners_[nextCorner_]) * SegmentSlope(nextCorner_);
    for (size_t i = nextCorner_ + 1; i < corners_.size(); ++i)
        d += glm::length(corners_[i] - corners_[i - 1]);
    return d;
}

float NavMeshAgent::remainingDistance() const {
    return PathAhead();
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavigationSystem* sys = system();
    if (!sys || !isActiveAndEnabled() || !IsFinite(position)) return false;
    generation_ = sys->meshGeneration();
    Vector3 nearest;
    dtPolyRef ref = sys->FindNearest(position, kPlaceExtents, filter(), nearest);
    if (!ref) return false;
    // Reset only once a mesh point is found, so a warp that misses keeps the path and velocity.
    ResetPath();
    velocity_ = vec3::zero;
    poly_ = ref;
    position_ = nearest;
    if (updatePosition) WriteTransform();
    return true;
}

Vector3 NavMeshAgent::nextPosition() const {
    return position_ + Vector3(0, baseOffset, 0);
}

// ---------------------------------------------------------------- the step

void NavMeshAgent::Simulate(float dt) {
    NavigationSystem* sys = system();
    if (!sys || !isActiveAndEnabled() || !sys->hasMesh()) return;
    if (generation_ != sys->meshGeneration()) Place();
    if (!poly_) return;

    if (updatePosition) FollowTransform();
    if (isStopped)
        velocity_ = vec3::zero;
    else if (hasPath_)
        FollowPath(dt);
    else if (velocity_ != vec3::zero)
        Coast(dt);
    // The height depends on the polygon and the ground position only: a squad standing in
    // formation does not look it up again at every frame (unless something else set it).
    if (poly_ != heightPoly_ || position_ != heightAt_ || generation_ != heightGeneration_) {
        position_.y = sys->SurfaceHeight(poly_, position_, position_.y);
        heightPoly_ = poly_;
        heightAt_ = position_;
        heightGeneration_ = generation_;
    }
    if (updatePosition) WriteTransform();
    if (updateRotation) Turn(dt);
}

void NavMeshAgent::FollowTransform() {
    const Vector3 p = transform().position();
    if (GroundDistance(p, lastWritten_) < 1e-5f) return;  // only the height changed, if anything
    arrived_ = false;
    NavigationSystem* sys = system();
    const Vector3 feet = p - Vector3(0, baseOffset, 0);
    if (GroundDistance(position_, feet) < kSlideMoveLimit) {
        sys->MoveAlongSurface(poly_, position_, feet, filter());
    } else {
        Vector3 nearest;
        if (dtPolyRef ref = sys->FindNearest(feet, kPlaceExtents, filter(), nearest)) {
            poly_ = ref;
            position_ = nearest;
        }
    }
    if (hasPath_) Replan();
}

void NavMeshAgent::FollowPath(float dt) {
    const float ahead = PathAhead();
    const float stopAt = std::max(stoppingDistance, 0.0f);
    if (ahead <= kArrived) {  // at the end of the path
        ResetPath();
        velocity_ = vec3::zero;
        arrived_ = true;
        return;
    }
    if (ahead <= stopAt + kArrived) {  // close enough: wait here, keeping the path
        velocity_ = vec3::zero;
        return;
    }
    const float room = ahead - stopAt;
    const float accel = std::max(acceleration, 0.0f);
    float wanted = std::max(speed, 0.0f);
    // The speed that, after this frame's step, still lets braking at `acceleration` end
    // exactly at the stopping point: v dt + v^2 / (2 accel) = room.
    if (autoBraking && accel > 0)
        wanted = std::min(wanted, accel * (std::sqrt(dt * dt + 2 * room / accel) - dt));
    const float current = Mathf::MoveTowards(glm::length(velocity_), wanted, accel * dt);
    float travel = std::min(current * dt, room);

    NavigationSystem* sys = system();
    const dtQueryFilter f = filter();
    Vector3 heading = vec3::zero;
    while (nextCorner_ < corners_.size()) {
        const Vector3 corner = corners_[nextCorner_];
        const float ground = GroundDistance(position_, corner);
        const float slope = SegmentSlope(nextCorner_);
        heading = Vec::Normalized(corner - corners_[nextCorner_ - 1]);
        if (ground <= kArrived) {
            ++nextCorner_;
            continue;
        }
        // A sliver of travel left over a steep step can shrink to a subnormal that dividing by
        // the slope rounds to a zero step, which would never use it up.
        if (travel <= kArrived * 1e-3f) break;
        const float step = std::min(ground, travel / slope);
        const Vector3 toward = Vector3(corner.x - position_.x, 0, corner.z - position_.z) / ground;
        const Vector3 start = position_;
        sys->MoveAlongSurface(poly_, position_, start + toward * step, f);
        travel -= step * slope;
        if (GroundDistance(start, position_) < step - 0.01f) {  // blocked: plan again from here
            Replan();
            break;
        }
        if (step >= ground) ++nextCorner_;
    }
    velocity_ = heading * current;
}

void NavMeshAgent::Coast(float dt) {
    // A velocity set by game code without a path: slide that way, slowing down.
    arrived_ = false;
    NavigationSystem* sys = system();
    const Vector3 target = position_ + Vector3(velocity_.x, 0, velocity_.z) * dt;
    sys->MoveAlongSurface(poly_, position_, target, filter());
    const float current = glm::length(velocity_);
    const float slower = Mathf::MoveTowards(current, 0, std::max(acceleration, 0.0f) * dt);
    velocity_ = current > 0 ? velocity_ * (slower / current) : vec3::zero;
}

void NavMeshAgent::WriteTransform() {
    transform().SetPosition(nextPosition());
    // Read back instead of storing the value set, so that any difference between the two is not
    // mistaken for an outside move.
    lastWritten_ = transform().position();
}

void NavMeshAgent::Turn(float dt) {
    const Vector3 flat(velocity_.x, 0, velocity_.z);
    const float len = glm::length(flat);
    if (len < 1e-3f || dt <= 0) return;
    const Quaternion target = Quat::LookRotation(flat / len, vec3::up);
    transform().SetRotation(
        Quat::RotateTowards(transform().rotation(), target, std::max(angularSpeed, 0.0f) * dt));
}

}  // namespace hs

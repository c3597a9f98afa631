#pragma once
// Base of everything a scene holds: game objects and components. Each has a
// process-unique instance id and a life token that weak references watch.
#include <cstdint>
#include <memory>

namespace hs {

struct LifeToken {};

class Object {
  public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::shared_ptr<LifeToken>& life() const { return life_; }

  protected:
    // Called when the engine really destroys the object: every Ref to it reads as none from now.
    void EndLife() { life_.reset(); }

  private:
    int instanceId_;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace hs

/*
 * Numbers objects from 1 upward and gives each a fresh life token.
 */
#include "engine/core/object.h"

namespace hs {

static int g_nextInstanceId = 1;

Object::Object() : instanceId_(g_nextInstanceId++), life_(std::make_shared<LifeToken>()) {}

}  // namespace hs

#pragma once
// Coarse meshes for the parts of a character's body: a dozen parts a character, for every
// soldier of an arena, must stay cheap on a software rasteriser, so the rounded parts use a
// sphere and a capsule with a tenth of the built-in meshes' vertices, at the same size
// ("Sphere" 1 across, "Capsule" 2 tall and 1 across along y) and winding.
#include "engine/render/mesh.h"

namespace hs::desktop {

Mesh CoarseSphere();
Mesh CoarseCapsule();

}  // namespace hs::desktop

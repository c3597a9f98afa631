#pragma once
// Everything game code needs for navigation.
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/navigation_static.h"
#include "engine/navigation/navigation_system.h"

#pragma once
// Every rendering data component.
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_data_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

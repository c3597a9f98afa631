#pragma once
// The renderer's two shader programs. Kept simple on purpose: the desktop build must hold its
// frame rate on software rasterisers, so lighting is one directional light, Lambert per pixel
// and a flat ambient term.

namespace hs::desktop {

// Lit surfaces: primitives, meshes built at run time, and outline shells (uUnlit with the
// surface pushed out along its normal by uOutlinePixels on screen).
inline constexpr const char* kSurfaceVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform float uOutlinePixels;
uniform vec2 uViewport;

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vec4 clip = uViewProj * world;
    if (uOutlinePixels > 0.0) {
        // Offset in screen space so the shell is equally thick near and far.
        vec2 n = (uViewProj * vec4(vNormal, 0.0)).xy;
        float len = length(n);
        if (len > 1e-6) clip.xy += n / len * (uOutlinePixels * 2.0 / uViewport) * clip.w;
    }
    gl_Position = clip;
}
)";

inline constexpr const char* kSurfaceFragmentShader = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;

uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDir;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uVertexNormals;  // false: a mesh built without normals, lit by its face normal
uniform bool uUnlit;

out vec4 fragColor;

void main() {
    vec4 base = uColor * vColor;
    if (uUnlit) {
        fragColor = base;
        return;
    }
    vec3 n;
    if (uVertexNormals) {
        n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;  // two-sided meshes: light the side we see
    } else {
        // Screen-space derivatives give the face normal; negated it always faces the eye.
        n = -normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    }
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float sky = 0.8 + 0.2 * n.y;  // surfaces facing up catch a little more ambient light
    vec3 lit = base.rgb * (uAmbient * sky + uLightColor * diffuse) + uEmission;
    fragColor = vec4(lit, base.a);
}
)";

// Camera-facing quads of lines, trails and particles: colour only.
inline constexpr const char* kEffectVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProj;

out vec4 vColor;

void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kEffectFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;

void main() {
    fragColor = vColor;
}
)";

// The object-id pass: every solid draw in one flat colour that numbers it.
inline constexpr const char* kObjectIdVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;

uniform mat4 uModel;
uniform mat4 uViewProj;

void main() {
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kObjectIdFragmentShader = R"(#version 330 core
uniform vec4 uId;
out vec4 fragColor;

void main() {
    fragColor = uId;
}
)";

}  // namespace hs::desktop

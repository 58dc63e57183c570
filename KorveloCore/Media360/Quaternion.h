#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Rotations of 360-degree recordings are written as (x, y, z, w), the vector part first;
// GLM's quaternion constructor takes the real part first. Every quaternion built from parts
// goes through here, so the two orders never meet in a call.
namespace Quaternion {

inline glm::quat make(glm::vec3 vector, float real)
{
    return glm::quat(real, vector.x, vector.y, vector.z);
}

inline glm::quat identity()
{
    return make(glm::vec3(0.0f), 1.0f);
}

// π as every degree-radian conversion of the 360-degree readers takes it: 3.1415926 in
// single precision, one unit in the last place below the float nearest π. One value
// everywhere keeps the lens angles, rotations and headings consistent with one another.
constexpr float pi = 3.1415926f;
constexpr float twoPi = 6.283185f;

} // namespace Quaternion

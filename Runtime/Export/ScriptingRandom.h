#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector2.h"

// The geometric draws of the scripting API. Each consumes its draws in a
// fixed order, so a seed gives the same points on every platform.

// A direction in the plane: one draw.
Vector2f RandomUnitVector2(Rand& r);
// A point in the unit disc: a direction, then a radius draw.
Vector2f RandomPointInsideUnitCircle(Rand& r);
// A rotation with w >= 0: four draws, one per component.
Quaternionf RandomQuaternion(Rand& r);

#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

// What the probe's property setters last received (Tests/Export/ProbeBindings.cpp).
Vector3f GetProbeVector();
Quaternionf GetProbeRotation();
ColorRGBAf GetProbeColor();
Rectf GetProbeRect();
Matrix4x4f GetProbeMatrix();

/*
 * Defines Vector2f's shared constants; constexpr construction sets them before dynamic
 * initialisers run.
 */
#include "Runtime/Math/Vector2.h"

const Vector2f Vector2f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
const Vector2f Vector2f::zero(0.0F, 0.0F);
const Vector2f Vector2f::xAxis(1.0F, 0.0F);
const Vector2f Vector2f::yAxis(0.0F, 1.0F);

#pragma once

// Conversions between the kit's math and Bullet's, for the kit's own sources
// (the only place that sees Bullet's headers).

#include "External/PhysicsKit/PhysicsKit.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

inline btVector3 NxToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline NxVec3 NxFromBt(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

inline btMatrix3x3 NxToBt(const NxMat33& m)
{
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}

inline NxMat33 NxFromBt(const btMatrix3x3& b)
{
    NxMat33 m;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            m.m[row][column] = b[row][column];
        }
    }
    return m;
}

inline btTransform NxToBt(const NxMat34& pose)
{
    return btTransform(NxToBt(pose.M), NxToBt(pose.t));
}

inline NxMat34 NxFromBt(const btTransform& transform)
{
    return NxMat34(NxFromBt(transform.getBasis()), NxFromBt(transform.getOrigin()));
}

// Exactly the identity (poses that are untouched stay exact through it).
inline bool NxIsIdentity(const NxMat34& pose)
{
    const NxMat33& m = pose.M;
    return pose.t.x == 0.0F && pose.t.y == 0.0F && pose.t.z == 0.0F && m.m[0][0] == 1.0F && m.m[1][1] == 1.0F &&
           m.m[2][2] == 1.0F && m.m[0][1] == 0.0F && m.m[0][2] == 0.0F && m.m[1][0] == 0.0F && m.m[1][2] == 0.0F &&
           m.m[2][0] == 0.0F && m.m[2][1] == 0.0F;
}

// A usable size (a dimension, radius or length): finite and not negative.
inline bool NxIsSize(float value)
{
    return std::isfinite(value) && value >= 0.0F;
}

// The SDK's parameter, or its default while no SDK exists.
float NxGetSdkParameter(NxParameter parameter);

// How long a body stays awake after it became slow, when woken with the
// default wake counter; Bullet's deactivation time counts up towards it.
const float kNxDefaultWakeCounter = 0.4F;

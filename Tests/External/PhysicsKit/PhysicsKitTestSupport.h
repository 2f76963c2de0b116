#pragma once

// Pieces the physics kit tests share: an output stream that records what
// the kit reports, a byte stream for cooked meshes, pose and rotation
// helpers, and a scene set up the way the physics manager sets up its own.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace PhysicsKitTesting
{
const float kStep = 0.02F;
const float kGravity = -9.81F;

class RecordingStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        errors.push_back(message != nullptr ? message : "");
    }
    int reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(message != nullptr ? message : "");
        return 0;
    }
    void print(const char*) override {}
    std::vector<NxErrorCode> codes;
    std::vector<std::string> errors;
};

// A byte stream whose reads stop at the bytes it holds: a read that does not
// fit copies nothing, so typed reads past the end answer 0.
class ByteStream : public NxStream
{
public:
    NxU8 readByte() const override { return read<NxU8>(); }
    NxU16 readWord() const override { return read<NxU16>(); }
    NxU32 readDword() const override { return read<NxU32>(); }
    float readFloat() const override { return read<float>(); }
    double readDouble() const override { return read<double>(); }
    void readBuffer(void* buffer, NxU32 size) const override
    {
        if (position + size > bytes.size())
        {
            return;
        }
        std::memcpy(buffer, bytes.data() + position, size);
        position += size;
    }
    NxStream& storeByte(NxU8 value) override { return storeBuffer(&value, sizeof(value)); }
    NxStream& storeWord(NxU16 value) override { return storeBuffer(&value, sizeof(value)); }
    NxStream& storeDword(NxU32 value) override { return storeBuffer(&value, sizeof(value)); }
    NxStream& storeFloat(float value) override { return storeBuffer(&value, sizeof(value)); }
    NxStream& storeDouble(double value) override { return storeBuffer(&value, sizeof(value)); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        const unsigned char* p = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }

    template<class T>
    T read() const
    {
        T value = T();
        readBuffer(&value, sizeof(T));
        return value;
    }

    std::vector<unsigned char> bytes;
    mutable size_t position = 0;
};

inline NxQuat AxisAngle(const NxVec3& axis, float angle)
{
    const float s = std::sin(angle * 0.5F);
    return NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5F));
}

inline NxMat34 Pose(const NxVec3& position, const NxQuat& rotation = NxQuat())
{
    NxMat34 pose;
    pose.M.fromQuat(rotation);
    pose.t = position;
    return pose;
}

inline void ExpectNear(const NxVec3& expected, const NxVec3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void ExpectPoseNear(const NxMat34& expected, const NxMat34& actual, float tolerance)
{
    ExpectNear(expected.t, actual.t, tolerance);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_NEAR(expected.M.m[row][column], actual.M.m[row][column], tolerance);
        }
    }
}

// A scene as the physics manager makes its own: no kit thread, each
// simulate advancing exactly its time in one step. Null when the SDK refuses.
inline NxScene* MakeScene(NxPhysicsSDK& sdk, float gravity = kGravity)
{
    NxSceneDesc desc;
    desc.flags = 0;
    NxScene* made = sdk.createScene(desc);
    if (made != nullptr)
    {
        made->setGravity(NxVec3(0.0F, gravity, 0.0F));
        made->setTiming(1.0F, 8, NX_TIMESTEP_VARIABLE);
    }
    return made;
}

// Simulates `count` steps of kStep and waits for each.
inline void Step(NxScene& scene, int count = 1)
{
    for (int i = 0; i < count; ++i)
    {
        scene.simulate(kStep);
        scene.flushStream();
        scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
}

// An SDK with one scene from MakeScene, released after each test. Fixtures
// that add to the set-up call SetUp first under ASSERT_NO_FATAL_FAILURE.
class KitSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
        ASSERT_NE(nullptr, sdk);
        scene = MakeScene(*sdk);
        ASSERT_NE(nullptr, scene);
    }
    void TearDown() override
    {
        if (sdk != nullptr)
        {
            sdk->release();
        }
    }

    void step(int count = 1) { Step(*scene, count); }

    RecordingStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
} // namespace PhysicsKitTesting

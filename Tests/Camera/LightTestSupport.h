#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

// Each component within 1e-5.
inline void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.x, actual.x, 1e-5F);
    EXPECT_NEAR(expected.y, actual.y, 1e-5F);
    EXPECT_NEAR(expected.z, actual.z, 1e-5F);
    EXPECT_NEAR(expected.w, actual.w, 1e-5F);
}

// A recording device, the shader language's global sheets, and render
// settings (ambient 0.2 grey) in slot 23 for the lights to register with.
// Lights a test makes are destroyed at tear-down.
class LightTestBase : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Facetlang::InitFacetlang();
        settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        gl.Clear();
    }

    void TearDown() override
    {
        DestroyAllLights();
        Facetlang::SetGlobalProperties(Facetlang::kGlobalSheetLight, nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObject(settings);
        RecordedDeviceTest::TearDown();
    }

    // A light of the type on a new game object at the position.
    Light& MakeLight(int type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Torvu::GameObject& gameObject = MakeGameObject("light", "Light");
        m_Made.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(type);
        return light;
    }

    // Destroys a light made above before tear-down.
    void Destroy(Light& light)
    {
        Torvu::GameObject* gameObject = &light.GetGameObject();
        m_Made.erase(std::find(m_Made.begin(), m_Made.end(), gameObject));
        DestroyGameObject(*gameObject);
    }

    void DestroyAllLights()
    {
        for (Torvu::GameObject* gameObject : m_Made)
            DestroyGameObject(*gameObject);
        m_Made.clear();
    }

    RenderSettings* settings = nullptr;

private:
    std::vector<Torvu::GameObject*> m_Made;
};

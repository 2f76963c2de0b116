/*
 * Provides the shared shader text, the small factories and the global set-up for the shader tests.
 * A static initializer registers the environment with GoogleTest, which owns it, runs SetUp before
 * the first test and TearDown after the last. Tests can therefore create objects at once and find
 * an empty script mapper in its slot.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Tests/Shaders/ShadersTestSupport.h"

// Many expected values in the tests come from this text, such as 0.7 for _Shininess and queue 3000
// for Transparent. Names missing here count as unsaved, so declaring another one can turn a test's
// meaning around.
const char* const kPropertiesShaderText = "Shader \"Props\" {\n"
                                          "  Properties {\n"
                                          "    _Color (\"Main Color\", Color) = (1, 0.5, 0.25, 1)\n"
                                          "    _Shininess (\"Shininess\", Range (0.01, 1)) = 0.7\n"
                                          "    _MainTex (\"Base\", 2D) = \"white\" {}\n"
                                          "    _Cube (\"Reflection\", Cube) = \"black\" {}\n"
                                          "  }\n"
                                          "  SubShader {\n"
                                          "    Tags { \"Queue\" = \"Transparent\" }\n"
                                          "    Pass { SetTexture [_MainTex] { combine texture } }\n"
                                          "  }\n"
                                          "}\n";

// The result of parsing is dropped. Text with an error still gives a shader, one that has fallen
// back to the default.
ShaderHolder MakeShader(const std::string& text)
{
    ShaderHolder shader(static_cast<Shader*>(Object::Produce(ClassID(Shader))));
    shader->SetScript(text);
    return shader;
}

// The caller's shader must outlive the use of the material, so tests declare its holder first.
MaterialHolder MakeMaterial(Shader& shader)
{
    return MaterialHolder(Torvu::Material::CreateMaterial(shader, 0));
}

Facetlang::FastPropertyName Prop(const char* name)
{
    return Facetlang::FastPropertyName(name);
}

namespace
{
// The object model with the shader classes, the device's capabilities, and
// an empty script mapper in its slot, as the player has after loading the
// global managers.
class ShadersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The device's fixed capabilities decide which passes can run; they
        // are known before any device exists.
        gGraphicsCaps.InitGLES();
        // The classes must be registered before Produce can make an object of them, so this comes
        // before the mapper.
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterMonoClasses, &RegisterShadersClasses},
                              kObjectModelRunning);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper)));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }

    void TearDown() override
    {
        // The slot is emptied first, so that nothing destroyed below reaches a dead mapper through
        // it.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroyObject(m_Mapper);
        // The IDs are gathered before anything is destroyed, because destroying objects changes
        // the map and would upset the loop over it.
        std::vector<int> ids;
        for (const Object::IDToPointerMap::value_type& entry : Object::GetIDToPointerMap())
            ids.push_back(entry.first);
        // Each pointer is looked up at its turn, not stored, since destroying one object may take
        // others with it.
        for (int id : ids)
            DestroyObject(Object::IDToPointer(id));
        CleanupShaders();
    }

private:
    ScriptMapper* m_Mapper = nullptr;
};

::testing::Environment* const gShadersEnvironment = ::testing::AddGlobalTestEnvironment(new ShadersEnvironment);
} // namespace

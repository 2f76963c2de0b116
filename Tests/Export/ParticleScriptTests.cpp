#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The particle scripting API (emitter, animator, renderer) driven from C# in
// ParticleTests.dll (Tests/Export/Managed/ParticleTests.cs) against the engine
// assembly; what the rows leave in the native particle store, and the
// animator's state between frames, are checked here.

#ifdef PARTICLE_TESTS_AOT_MODULE
extern "C" void* PARTICLE_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef PARTICLE_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(PARTICLE_TESTS_ASSEMBLY, "ParticleTests.dll", PARTICLE_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(PARTICLE_TESTS_ASSEMBLY, "ParticleTests.dll", nullptr);
#endif
    return assembly;
}

const char kTooManyParticles[] = "You are assigning more than 16250 particles";

const ScriptCase kScriptCases[] = {
    {"EmitCountGoesThroughTheShape", {}},
    {"EmitCountStartsWhereTheEmitterIs", {}},
    {"EmitNeverPassesTheLimit", {}},
    {"EmitOneParticleAsGiven", {}},
    {"WrittenParticlesReadBack", {}},
    {"WritingBeyondTheLimitKeepsTheFirst", {kTooManyParticles}},
    {"NullOrEmptyParticlesClear", {}},
    {"ClearParticlesEmptiesTheEmitter", {}},
    {"EmitterSettingsRoundTrip", {}},
    {"TheEmitterIsTheGameObjectsShortcut", {}},
    {"ColorAnimationNeedsFiveColors", {}},
    {"ColorAnimationKeepsEightBits", {}},
    {"AnimatorSettingsRoundTrip", {}},
    {"RenderModeIsStoredUnchecked", {}},
    {"RendererSettingsRoundTrip", {}},
    {"TileCountsMakeTheirFramesOnActivation", {}},
    {"UvTilesRoundTrip", {}},
    {"CurvesCrossAsCopies", {}},
    {"NullCurvesHaveNoKeys", {}},
    {"ReadCurvesOutliveTheirCollection", {}},
    {"DestroyedComponentsRaise", {}},
};

template<class T>
T* NativeOf(MonoObject* managed)
{
    EXPECT_NE(nullptr, managed);
    if (managed == nullptr)
        return nullptr;
    Object* object = Object::IDToPointer(GetWrapperInstanceID(managed));
    EXPECT_TRUE(object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()));
    return static_cast<T*>(object);
}

class ParticleScriptTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Links the particle classes in, as the player's class list does; they
        // registered themselves before the environment built the registry.
        RegisterParticleClasses();
    }

protected:
    void SetUp() override
    {
        // The last test's particle systems went with its game objects.
        EXPECT_EQ(0, ParticleEmitter::GetActiveEmitterCount());
    }

    MonoClass* Scenes() { return TestsAssembly().GetClass("ParticleScenes"); }

    DestroyNewGameObjects m_GameObjects;
};

class ParticleScript : public ParticleScriptTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(ParticleScript, Passes)
{
    // The scripts make game objects with particle components and nothing
    // else; destroying those takes their components with them.
    RunScriptCase(TestsAssembly().GetClass("ParticleTests"), GetParam(), ClassID(GameObject));
}

INSTANTIATE_TEST_SUITE_P(Api, ParticleScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST_F(ParticleScriptTest, EveryTestIsListed)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("ParticleTests"), kScriptCases);
    const std::set<std::string> steps = {"Write_Particles", "Write_EmitOne", "Autodestruct_Start", "Autodestruct_Rearm",
                                         "Autodestruct_Off"};
    ExpectEveryTestListed(Scenes(), steps);
}

// ---------------------------------------------------------------------------
// What the rows leave in the engine.

TEST_F(ParticleScriptTest, WrittenParticlesAreConvertedIntoTheStore)
{
    LogCapture log;
    ParticleEmitter* emitter = NativeOf<ParticleEmitter>(CallStatic(Scenes(), "Write_Particles"));
    ASSERT_NE(nullptr, emitter);
    const ParticleArray& particles = emitter->GetParticles();
    const ParticlePositions& positions = emitter->GetPositions();
    // The second particle's 0.0005 s is no whole unit of life: it is dropped.
    ASSERT_EQ(2u, particles.size());
    ASSERT_EQ(2u, positions.size());

    EXPECT_EQ(Vector3f(1, 2, 3), positions[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), particles[0].velocity);
    EXPECT_EQ(0.5F, particles[0].size);
    EXPECT_EQ(1024, particles[0].energy) << "a written life gets no extra unit";
    // Channels are clamped, then scaled to bytes.
    EXPECT_EQ(ColorRGBA32(51, 153, 255, 0), particles[0].color);

    EXPECT_EQ(Vector3f(-4, 0, 6), positions[1]);
    EXPECT_EQ(2560, particles[1].energy);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), particles[1].color);

    // The bounds hold every kept particle.
    const MinMaxAABB& bounds = emitter->GetPrivateInfo().aabb;
    for (const Vector3f& p : positions)
    {
        for (int axis = 0; axis < 3; axis++)
        {
            EXPECT_LE(bounds.m_Min[axis], p[axis]);
            EXPECT_GE(bounds.m_Max[axis], p[axis]);
        }
    }

    ASSERT_EQ(emitter, NativeOf<ParticleEmitter>(CallStatic(Scenes(), "Write_EmitOne")));
    ASSERT_EQ(3u, particles.size());
    EXPECT_EQ(Vector3f(0, 1, 0), positions[2]);
    EXPECT_EQ(1537, particles[2].energy) << "an emitted life gets one unit more";
    EXPECT_EQ(ColorRGBA32(51, 153, 255, 0), particles[2].color);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(ParticleScriptTest, AutodestructSetOnAgainStartsOver)
{
    LogCapture log;
    ParticleAnimator* animator = NativeOf<ParticleAnimator>(CallStatic(Scenes(), "Autodestruct_Start"));
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(ParticleAnimator::kAutodestructOn, animator->GetAutodestructState());

    // A frame that sees particles arms it.
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator->GetAutodestructState());

    ASSERT_EQ(animator, NativeOf<ParticleAnimator>(CallStatic(Scenes(), "Autodestruct_Rearm")));
    EXPECT_EQ(ParticleAnimator::kAutodestructOn, animator->GetAutodestructState());

    ASSERT_EQ(animator, NativeOf<ParticleAnimator>(CallStatic(Scenes(), "Autodestruct_Off")));
    EXPECT_EQ(ParticleAnimator::kAutodestructOff, animator->GetAutodestructState());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}
} // namespace

/*
 * Plays small clips on an Animation and compares the sampled transforms, fields and materials with
 * values worked out by hand. The fixture supplies the root, its children, the clips and the
 * playing states; a test then sets weights, layers and times and calls Sample, which binds the
 * curves where needed and writes the blended result. Two probe components report their
 * AwakeFromLoad calls to one static log, so the order of writes and notifications can be compared
 * as text. The log and the hook beside it outlive a single test, so SetUp resets both before the
 * test body runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Graphics/TransformTestSupport.h"

// Blending and sampling: weights per layer, the optimised, generic and
// additive blends onto transforms, fields and materials, layer time sync and
// SampleAnimation. Test classes use the spare class IDs 290 and 291.

using Torvu::GameObject;
using Torvu::Material;

// Components with animatable fields whose AwakeFromLoad calls go to one log
// as "<class>:<mode>:<m_Amount at that moment>".
class BlendProbeA : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(BlendProbeA, Torvu::Component, 290)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BlendProbeA(ObjectCreationMode mode)
        : Torvu::Component(mode)
    {
    }
    ~BlendProbeA() override {}

    // The entry records m_Amount at the moment of the call, so the log shows whether the write
    // came before the notification. The hook runs after the entry is made, so whatever it changes
    // cannot alter this entry.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        Log().push_back(Format("A:%d:%g", static_cast<int>(mode), m_Amount));
        // Calling an empty std::function throws, so the hook is tested first; it is empty unless a
        // test sets it.
        if (OnAwake())
            OnAwake()();
    }
    // BlendProbeB writes here as well. One shared list keeps the calls of both classes in the
    // order in which they happened.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // Script code run from AwakeFromLoad.
    static std::function<void()>& OnAwake()
    {
        static std::function<void()> hook;
        return hook;
    }

    float m_Amount = 0.0F;
    float m_Other = 0.0F;
    bool m_Flag = false;
};

// The names transferred here form the type tree through which float curves find their fields; a
// field left out could not be animated by name.
template<class TransferFunction>
void BlendProbeA::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Amount);
    TRANSFER(m_Other);
    TRANSFER(m_Flag);
    // The bool takes a single byte, so the stream is padded before anything that follows it.
    transfer.Align();
}

IMPLEMENT_CLASS(BlendProbeA, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BlendProbeA)

class BlendProbeB : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(BlendProbeB, Torvu::Component, 291)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BlendProbeB(ObjectCreationMode mode)
        : Torvu::Component(mode)
    {
    }
    ~BlendProbeB() override {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        BlendProbeA::Log().push_back(Format("B:%d:%g", static_cast<int>(mode), m_Amount));
    }

    // Deliberately named like a field of BlendProbeA: on an object with both probes, only the
    // class ID in the curve tells the two apart.
    float m_Amount = 0.0F;
};

template<class TransferFunction>
void BlendProbeB::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Amount);
}

IMPLEMENT_CLASS(BlendProbeB, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BlendProbeB)

namespace
{
// An absolute tolerance, chosen for results of about the size of one.
const float kEpsilon = 1e-5F;

// Makes a curve with a key at 0 and one at the given length. Passing the same value twice gives a
// constant curve, which lets a test check weights without caring about the sample time.
template<typename T>
AnimationCurveTpl<T> Line(const T& from, const T& to, float length = 1.0F)
{
    const KeyframeTpl<T> keys[] = {KeyframeTpl<T>(0.0F, from), KeyframeTpl<T>(length, to)};
    AnimationCurveTpl<T> curve;
    curve.Assign(keys, keys + 2);
    return curve;
}

void AddRotation(AnimationClip& clip, const char* path, const Quaternionf& from, const Quaternionf& to)
{
    AnimationClip::QuaternionCurve curve;
    curve.path = path;
    curve.curve = Line(from, to);
    clip.GetRotationCurves().push_back(curve);
    // Adding a curve may move the clip's curve storage, so each edit has to be reported before the
    // next sample; otherwise an Animation could go on using old addresses.
    clip.ReportModified();
}

// The curve list is passed together with its clip because the list cannot report the change
// itself. The two must belong together, or the wrong clip is marked as modified.
void AddVector(AnimationClip::Vector3Curves& curves, AnimationClip& clip, const char* path, const Vector3f& from,
               const Vector3f& to, float length = 1.0F)
{
    AnimationClip::Vector3Curve curve;
    curve.path = path;
    curve.curve = Line(from, to, length);
    curves.push_back(curve);
    clip.ReportModified();
}

void AddPosition(AnimationClip& clip, const char* path, const Vector3f& from, const Vector3f& to, float length = 1.0F)
{
    AddVector(clip.GetPositionCurves(), clip, path, from, to, length);
}

// Path, class ID and attribute together name the target, so the same attribute on another class is
// a different curve.
void AddFloat(AnimationClip& clip, const char* path, int classID, const char* attribute, float from, float to)
{
    AnimationClip::FloatCurve curve;
    curve.path = path;
    curve.classID = classID;
    curve.attribute = attribute;
    curve.curve = Line(from, to);
    clip.GetFloatCurves().push_back(curve);
    clip.ReportModified();
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual, const std::string& what = "")
{
    EXPECT_NEAR(expected.x, actual.x, kEpsilon) << what;
    EXPECT_NEAR(expected.y, actual.y, kEpsilon) << what;
    EXPECT_NEAR(expected.z, actual.z, kEpsilon) << what;
}

// Compares component by component, so q and -q count as different here although they describe the
// same rotation.
void ExpectRotation(const Quaternionf& expected, const Quaternionf& actual, const std::string& what = "")
{
    EXPECT_NEAR(expected.x, actual.x, kEpsilon) << what;
    EXPECT_NEAR(expected.y, actual.y, kEpsilon) << what;
    EXPECT_NEAR(expected.z, actual.z, kEpsilon) << what;
    EXPECT_NEAR(expected.w, actual.w, kEpsilon) << what;
}

// Lets a unique_ptr give up a state through Release instead of delete, because states are
// reference counted.
struct StateReleaser
{
    void operator()(AnimationState* state) const { state->Release(); }
};

// A root with an Animation, children made on demand, and clips; all
// destroyed at the end of the test.
class AnimationBlendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = &CreateGameObject("Root", "Transform", "Animation", static_cast<const char*>(nullptr));
        m_Objects.push_back(m_Root->GetInstanceID());
        m_Animation = m_Root->QueryComponent<Animation>();
        ASSERT_NE(nullptr, m_Animation);
        BlendProbeA::Log().clear();
        BlendProbeA::OnAwake() = nullptr;
    }
    // The hook goes first: it may hold a pointer to this fixture and must not run during or after
    // the cleanup.
    void TearDown() override
    {
        BlendProbeA::OnAwake() = nullptr;
        // Walks from the back, so whatever was inserted at the front is destroyed last. Objects
        // are looked up by ID, and one that no longer exists gives null and is skipped.
        for (size_t i = m_Objects.size(); i-- > 0;)
        {
            if (Object* object = Object::IDToPointer(m_Objects[i]))
                DestroyObject(object);
        }
    }

    // Children hang directly below the root, so a child's name is also its complete curve path.
    GameObject& Child(const std::string& name, const char* component = nullptr, const char* component2 = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", component, component2, static_cast<const char*>(nullptr));
        TransformOf(go).SetParent(&TransformOf(*m_Root), 0);
        return go;
    }

    // The name matters beyond labelling: Play finds the state under the clip's name, so clips
    // attached at the same time need different names.
    AnimationClip& Clip(const std::string& name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName(name.c_str());
        // Clips go after the game objects, so that states let go of them first.
        m_Objects.insert(m_Objects.begin(), clip->GetInstanceID());
        return *clip;
    }

    // Attaches the clip and sets its state up as playing.
    AnimationState& Play(AnimationClip& clip, float weight, int layer = 0, float time = 0.0F)
    {
        // Attaching the clip creates its state, which is why the lookup by name comes after it.
        m_Animation->AddClip(clip);
        AnimationState* state = m_Animation->GetState(clip.GetName());
        EXPECT_NE(nullptr, state);
        state->SetEnabled(true);
        state->SetWeight(weight);
        state->SetLayer(layer);
        // Sampling uses this time as it stands and does not advance it, so a test decides exactly
        // where on the curve it reads.
        state->SetTime(time);
        return *state;
    }

    static Transform& TransformOf(GameObject& go) { return *go.QueryComponent<Transform>(); }

    GameObject* m_Root = nullptr;
    Animation* m_Animation = nullptr;
    // Instance IDs in reverse order of destruction: the root is appended, while clips and
    // materials go to the front so that they outlive the objects using them.
    std::vector<int> m_Objects;
};

// ---------------------------------------------------------------------------

TEST(CalculateWeightsTest, EachLayerTakesWhatTheLayersAboveLeft)
{
    struct Case
    {
        const char* what;
        std::vector<int> layers;
        std::vector<float> weights;
        // Bit i lets state i take part, so 0x5 means the first and the third state.
        std::uint32_t mask;
        std::vector<float> expected;
    };
    // Weights that add up to less than 1 are scaled up: 0.2 and 0.6 become 0.2 / 0.8 = 0.25 and
    // 0.6 / 0.8 = 0.75. Only states on the first state's layer share as a group. Below it each
    // state takes what is left in turn, so with 0.5 used on top the next state gets 0.5 and the
    // one after it 0. A total close to zero gives zeros instead of being scaled up.
    const Case cases[] = {
        {"alone at 0.3 takes everything", {0}, {0.3F}, 0x1, {1.0F}},
        {"one layer, 1 and 1", {0, 0}, {1.0F, 1.0F}, 0x3, {0.5F, 0.5F}},
        {"one layer, below 1 in sum", {0, 0}, {0.2F, 0.6F}, 0x3, {0.25F, 0.75F}},
        {"top 0.5 over lower 1", {1, 0}, {0.5F, 1.0F}, 0x3, {0.5F, 0.5F}},
        {"top 1.5 leaves nothing", {1, 0}, {1.5F, 1.0F}, 0x3, {1.0F, 0.0F}},
        {"each lower state has its own slot", {1, 0, 0}, {0.5F, 1.0F, 1.0F}, 0x7, {0.5F, 0.5F, 0.0F}},
        {"left out by the mask", {0, 0, 0}, {1.0F, 1.0F, 1.0F}, 0x5, {0.5F, 0.0F, 0.5F}},
        // The first state's layer is the reference even when it is left out.
        {"reference from an excluded first state", {1, 0, 0}, {1.0F, 1.0F, 1.0F}, 0x6, {0.0F, 1.0F, 0.0F}},
        {"too little weight in total", {0}, {0.00005F}, 0x1, {0.0F}},
        {"empty mask", {0, 0}, {1.0F, 1.0F}, 0x0, {0.0F, 0.0F}},
    };
    for (const Case& c : cases)
    {
        // The state list holds plain pointers, so this vector must keep the references for as long
        // as the list is in use.
        std::vector<std::unique_ptr<AnimationState, StateReleaser>> owned;
        Animation::AnimationStates states;
        for (size_t i = 0; i < c.layers.size(); i++)
        {
            owned.emplace_back(new AnimationState());
            owned.back()->SetLayer(c.layers[i]);
            owned.back()->SetWeight(c.weights[i]);
            states.push_back(owned.back().get());
        }
        // Filled with -1 so that a state left out by the mask is seen to be written as 0 and not
        // merely skipped.
        std::vector<float> weights(states.size(), -1.0F);
        CalculateWeights<true>(states, 0, weights.data(), c.mask);
        for (size_t i = 0; i < weights.size(); i++)
            EXPECT_NEAR(c.expected[i], weights[i], kEpsilon) << c.what << ", state " << i;
    }
}

TEST_F(AnimationBlendTest, WeightsAcrossLayersReachTheTargets)
{
    GameObject& bone = Child("Bone");
    AnimationClip& top = Clip("Top");
    AddPosition(top, "Bone", Vector3f(2, 0, 0), Vector3f(2, 0, 0));
    AnimationClip& lower = Clip("Lower");
    AddPosition(lower, "Bone", Vector3f(0, 4, 0), Vector3f(0, 4, 0));
    // The upper layer takes 0.5 and leaves 0.5 for the lower one: half of (2, 0, 0) plus half of
    // (0, 4, 0) is (1, 2, 0).
    Play(top, 0.5F, 1);
    Play(lower, 1.0F, 0);

    m_Animation->Sample();
    ExpectVector(Vector3f(1, 2, 0), TransformOf(bone).GetLocalPosition());
    // States sorted top layer first, both blending normally.
    EXPECT_EQ("Top", m_Animation->GetStateAtIndex(0)->GetName());
    EXPECT_EQ(0x3u, m_Animation->GetActiveStateMask());

    // A weight change of a used state needs no new masks, only new weights.
    m_Animation->GetState("Top")->SetWeight(1.0F);
    // At weight 1 the upper layer leaves nothing, so the lower clip's y must vanish completely.
    m_Animation->Sample();
    ExpectVector(Vector3f(2, 0, 0), TransformOf(bone).GetLocalPosition());
}

TEST_F(AnimationBlendTest, OppositeSignsOfOneRotationBlendToThatRotation)
{
    GameObject& bone = Child("Bone");
    const Quaternionf q = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F);
    AnimationClip& a = Clip("A");
    AddRotation(a, "Bone", q, q);
    AnimationClip& b = Clip("B");
    AddRotation(b, "Bone", -q, -q);
    // With equal weights the plain sum of q and -q is zero and has no direction. The blend has to
    // bring both to the same sign before adding, and the length check below confirms a unit
    // result.
    Play(a, 1.0F);
    Play(b, 1.0F);

    m_Animation->Sample();
    const Quaternionf result = TransformOf(bone).GetLocalRotation();
    EXPECT_TRUE(CompareApproximately(q, result)) << result.x << " " << result.y << " " << result.z << " " << result.w;
    EXPECT_NEAR(1.0F, Magnitude(result), kEpsilon);
}

TEST_F(AnimationBlendTest, BoolFieldsFollowTheThreshold)
{
    GameObject& lamp = Child("Lamp", "Light");
    Light& light = *lamp.QueryComponent<Light>();
    struct Case
    {
        float value;
        bool expected;
    };
    // The limit lies between 0.0005 and 0.002 and applies to the magnitude, so -0.002 also
    // switches the field on.
    const Case cases[] = {{0.0005F, false}, {-0.0005F, false}, {0.002F, true}, {-0.002F, true}, {0.0F, false}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const Case& c = cases[i];
        AnimationClip& clip = Clip(Format("Halo%d", static_cast<int>(i)));
        AddFloat(clip, "Lamp", ClassID(Light), "m_DrawHalo", c.value, c.value);
        AddFloat(clip, "Lamp", ClassID(Light), "m_Intensity", c.value, c.value);
        // Stops the clips of earlier rows; otherwise their values would be blended into this
        // row's.
        m_Animation->Stop();
        Play(clip, 1.0F);
        // Starts from the opposite of the expected value, so that a sample which writes nothing
        // fails the row.
        light.SetDrawHalo(!c.expected);
        m_Animation->Sample();
        EXPECT_EQ(c.expected, light.GetDrawHalo()) << c.value;
        // The float field shows that the small value itself arrives unchanged. The values are so
        // close to zero that kEpsilon would be too coarse here.
        EXPECT_NEAR(c.value, light.GetIntensity(), 1e-7F) << c.value;
    }
}

TEST_F(AnimationBlendTest, ThirtyTwoStatesTakeTheGenericPathWithTheSameResult)
{
    // 31 is the largest number of states that still gets masks and 32 the first without them; the
    // blended result must be the same on both sides.
    for (int stateCount : {31, 32})
    {
        SCOPED_TRACE(stateCount);
        // Rebuilds the fixture by hand so that the second round starts without the 31 states of
        // the first. The IDs are cleared in between because their objects have just been
        // destroyed.
        TearDown();
        m_Objects.clear();
        SetUp();
        GameObject& driven = Child("Driven");
        GameObject& undriven = Child("Undriven");
        for (int i = 0; i < stateCount; i++)
        {
            AnimationClip& clip = Clip(Format("Clip%02d", i));
            const Vector3f value(static_cast<float>(i), 0, 0);
            AddPosition(clip, "Driven", value, value);
            // Only a state that does not play drives this one.
            if (i == 0)
                AddPosition(clip, "Undriven", Vector3f(9, 9, 9), Vector3f(9, 9, 9));
            AnimationState& state = Play(clip, 0.0F);
            state.SetEnabled(false);
        }
        // Clip01 holds x = 1 with weight 0.5 on the upper layer and Clip02 holds x = 2 below it,
        // so the expected x is 0.5 * 1 + 0.5 * 2 = 1.5.
        AnimationState& upper = *m_Animation->GetState("Clip01");
        upper.SetEnabled(true);
        upper.SetWeight(0.5F);
        upper.SetLayer(1);
        AnimationState& lower = *m_Animation->GetState("Clip02");
        lower.SetEnabled(true);
        lower.SetWeight(1.0F);
        // A value that no curve contains. It must survive the sample, because the one clip with a
        // curve for this object is disabled.
        TransformOf(undriven).SetLocalPosition(Vector3f(7, 7, 7));

        m_Animation->Sample();
        ExpectVector(Vector3f(1.5F, 0, 0), TransformOf(driven).GetLocalPosition());
        ExpectVector(Vector3f(7, 7, 7), TransformOf(undriven).GetLocalPosition());
        // Both objects are bound, since binding covers the curves of disabled states too; whether
        // a target is written is decided per sample.
        ASSERT_EQ(2u, m_Animation->GetBoundCurves().size());
        if (stateCount == 31)
        {
            // Masks: the bits of the two playing states, for the driven
            // target only.
            std::uint32_t playing = 0;
            for (int i = 0; i < stateCount; i++)
            {
                // The Animation sorts its states by layer, so a clip's number does not tell its
                // position. The expected bits are built from the actual positions.
                const std::string& name = m_Animation->GetStateAtIndex(i)->GetName();
                if (name == "Clip01" || name == "Clip02")
                    playing |= 1U << i;
            }
            EXPECT_EQ(playing, m_Animation->GetActiveStateMask());
            for (const BoundCurve& bound : m_Animation->GetBoundCurves())
                EXPECT_EQ(bound.targetObject == &TransformOf(driven) ? playing : 0u, bound.stateMask);
        }
        else
        {
            // No masks at all above 31 states.
            EXPECT_EQ(0u, m_Animation->GetActiveStateMask());
            EXPECT_EQ(0u, m_Animation->GetBoundCurves()[0].stateMask);
            EXPECT_EQ(0u, m_Animation->GetBoundCurves()[1].stateMask);
        }
    }
}

TEST_F(AnimationBlendTest, AdditiveStatesAddTheirChangeSinceTheFirstKey)
{
    GameObject& bone = Child("Bone");
    const Quaternionf base = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5F);
    const Quaternionf first = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7F);
    const Quaternionf delta = AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.2F);
    AnimationClip& baseClip = Clip("Base");
    AddRotation(baseClip, "Bone", base, base);
    AddPosition(baseClip, "Bone", Vector3f(1, 0, 0), Vector3f(1, 0, 0));
    AnimationClip& addClip = Clip("Add");
    // The second key is the first one followed by delta, so the change since the first key is
    // exactly delta. The position changes by (6, 7, 5) - (5, 5, 5) = (1, 2, 0).
    AddRotation(addClip, "Bone", first, first * delta);
    AddPosition(addClip, "Bone", Vector3f(5, 5, 5), Vector3f(6, 7, 5));
    Play(baseClip, 1.0F);
    AnimationState& additive = Play(addClip, 1.0F);
    additive.SetBlendMode(AnimationState::kAdditive);

    // At its first key an additive state adds nothing.
    m_Animation->Sample();
    ExpectRotation(base, TransformOf(bone).GetLocalRotation(), "first key");
    ExpectVector(Vector3f(1, 0, 0), TransformOf(bone).GetLocalPosition(), "first key");

    additive.SetTime(1.0F);
    m_Animation->Sample();
    ExpectRotation(NormalizeSafe(base * delta), TransformOf(bone).GetLocalRotation(), "last key");
    // Base position (1, 0, 0) plus the change (1, 2, 0). The first key's own (5, 5, 5) must not
    // show up anywhere.
    ExpectVector(Vector3f(2, 2, 0), TransformOf(bone).GetLocalPosition(), "last key");

    // Weights above 1 count as 1; half weight adds half the change.
    additive.SetWeight(3.0F);
    m_Animation->Sample();
    ExpectVector(Vector3f(2, 2, 0), TransformOf(bone).GetLocalPosition(), "weight 3");
    additive.SetWeight(0.5F);
    m_Animation->Sample();
    // Half weight goes halfway from no rotation to delta and then applies that on top of the base;
    // the base itself is not weakened.
    ExpectRotation(NormalizeSafe(base * Lerp(Quaternionf::identity(), delta, 0.5F)),
                   TransformOf(bone).GetLocalRotation(), "half weight");
    ExpectVector(Vector3f(1.5F, 1, 0), TransformOf(bone).GetLocalPosition(), "half weight");
}

TEST_F(AnimationBlendTest, FieldOwnersAwakeOncePerSampleAfterTheirWrites)
{
    GameObject& probe = Child("Probe", "BlendProbeA", "BlendProbeB");
    ASSERT_NE(nullptr, probe.QueryComponent<BlendProbeB>());
    AnimationClip& clip = Clip("Fields");
    AddFloat(clip, "Probe", BlendProbeA::GetClassIDStatic(), "m_Amount", 2.0F, 2.0F);
    AddFloat(clip, "Probe", BlendProbeA::GetClassIDStatic(), "m_Other", 3.0F, 3.0F);
    AddFloat(clip, "Probe", BlendProbeA::GetClassIDStatic(), "m_Flag", 1.0F, 1.0F);
    AddFloat(clip, "Probe", BlendProbeB::GetClassIDStatic(), "m_Amount", 4.0F, 4.0F);
    Play(clip, 1.0F);
    // Drops whatever the probes logged while they were created and set up, so that only entries
    // from sampling remain.
    BlendProbeA::Log().clear();

    for (int sample = 0; sample < 2; sample++)
    {
        m_Animation->Sample();
        // Three curves write to A and yet it logs once, with m_Amount already at 2. The second
        // round expects the same entries although the values no longer change.
        EXPECT_EQ(std::vector<std::string>({"A:0:2", "B:0:4"}), BlendProbeA::Log()) << sample;
        BlendProbeA::Log().clear();
    }
    BlendProbeA& a = *probe.QueryComponent<BlendProbeA>();
    EXPECT_EQ(3.0F, a.m_Other);
    EXPECT_TRUE(a.m_Flag);
}

TEST_F(AnimationBlendTest, AnOwnerThatChangesTheStatesStopsTheBlendButTheOwnerJustWrittenHearsOfIt)
{
    Child("Probe", "BlendProbeA", "BlendProbeB");
    AnimationClip& fields = Clip("Fields");
    AddFloat(fields, "Probe", BlendProbeA::GetClassIDStatic(), "m_Amount", 2.0F, 2.0F);
    AddFloat(fields, "Probe", BlendProbeB::GetClassIDStatic(), "m_Amount", 4.0F, 4.0F);
    AnimationClip& other = Clip("Other");
    AddFloat(other, "Probe", BlendProbeA::GetClassIDStatic(), "m_Other", 1.0F, 1.0F);
    Play(fields, 1.0F);
    Play(other, 1.0F);
    // Binds everything while the hook is still empty, so the next sample starts from existing
    // bindings and the hook takes effect in the middle of a blend.
    m_Animation->Sample();
    BlendProbeA::Log().clear();

    // Removing the clip changes the list of states while Sample is still working through the bound
    // curves.
    BlendProbeA::OnAwake() = [this]() { m_Animation->RemoveClip(std::string("Other")); };
    m_Animation->Sample();
    EXPECT_EQ(1u, m_Animation->GetAnimationStates().size());
    // A's awake (at B's first write) removed a state: the blend stops there,
    // yet B's field was written and B hears of it.
    EXPECT_EQ(std::vector<std::string>({"A:0:2", "B:0:4"}), BlendProbeA::Log());
    BlendProbeA::OnAwake() = nullptr;
    BlendProbeA::Log().clear();

    // The removal made the old bindings invalid. This sample has to bind again and, with the hook
    // gone, run to its end.
    m_Animation->Sample();
    EXPECT_EQ(std::vector<std::string>({"A:0:2", "B:0:4"}), BlendProbeA::Log()) << "rebound";
}

TEST_F(AnimationBlendTest, DestroyedTargetDropsTheBindingsAndTheNextSampleRebinds)
{
    struct Case
    {
        const char* what;
        bool lightOnly;
        // Out of three curves, losing the whole child costs its position and its light, which
        // leaves 1; losing the light alone leaves 2.
        size_t boundAfter;
    };
    const Case cases[] = {{"the child (its transform)", false, 1u}, {"the child's light", true, 2u}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The children of the first round stay below the root, so the names carry the round's
        // number to keep the paths unique.
        const std::string keepName = Format("Keep%d", static_cast<int>(i));
        const std::string lampName = Format("Lamp%d", static_cast<int>(i));
        GameObject& keep = Child(keepName);
        GameObject& lamp = Child(lampName, "Light");
        AnimationClip& clip = Clip(Format("Clip%d", static_cast<int>(i)));
        AddPosition(clip, keepName.c_str(), Vector3f(0, 0, 0), Vector3f(2, 0, 0));
        AddPosition(clip, lampName.c_str(), Vector3f(0, 0, 0), Vector3f(4, 0, 0));
        AddFloat(clip, lampName.c_str(), ClassID(Light), "m_Intensity", 1.0F, 3.0F);
        AnimationState& state = Play(clip, 1.0F, 0, 0.5F);
        m_Animation->Sample();
        ASSERT_EQ(3u, m_Animation->GetBoundCurves().size());

        if (c.lightOnly)
        {
            Light* light = lamp.QueryComponent<Light>();
            lamp.RemoveComponent(light);
            DestroyObject(light);
        }
        else
            DestroyObject(&lamp);
        // The bindings must be gone as soon as the target is destroyed, not at the next sample,
        // because they hold addresses inside the destroyed object.
        EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
        EXPECT_TRUE(m_Animation->GetCachedTransforms().empty());

        // Another time than in the first sample, so that the surviving object shows whether it was
        // really written again.
        state.SetTime(0.25F);
        m_Animation->Sample();
        EXPECT_EQ(c.boundAfter, m_Animation->GetBoundCurves().size());
        // A quarter of the way along, the value depends on the curve's tangents, so the curve is
        // asked instead of assuming a straight line.
        ExpectVector(clip.GetPositionCurves()[0].curve.Evaluate(0.25F), TransformOf(keep).GetLocalPosition());
        // Takes the clip off again so that its curves do not count in the next round's number of
        // bindings.
        m_Animation->RemoveClip(clip);
    }
}

TEST_F(AnimationBlendTest, TransformChangedCarriesThePhysicsBitWhenAnimatingPhysics)
{
    GameObject& bone = Child("Bone", "TransformChangeRecorder");
    TransformChangeRecorder& recorder = *bone.QueryComponent<TransformChangeRecorder>();
    AnimationClip& clip = Clip("Move");
    AddPosition(clip, "Bone", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    Play(clip, 1.0F, 0, 0.5F);
    for (const bool physics : {false, true})
    {
        SCOPED_TRACE(physics);
        m_Animation->SetAnimatePhysics(physics);
        recorder.m_Masks.clear();
        m_Animation->Sample();
        ASSERT_FALSE(recorder.m_Masks.empty());
        const int mask = recorder.m_Masks.back();
        // The extra bit comes on top of the usual change bits, which is why the position bit is
        // checked in both modes.
        EXPECT_EQ(physics ? 0x10 : 0, mask & 0x10);
        EXPECT_NE(0, mask & Transform::kPositionChanged);
    }
}

TEST_F(AnimationBlendTest, MaterialCurvesWriteTheRenderersOwnInstance)
{
    GameObject& body = Child("Body", "MeshRenderer");
    Renderer& renderer = *body.QueryComponent<Renderer>();
    Material* shared = Material::CreateMaterial(*Shader::GetDefault(), 0);
    // Placed at the front so that the shared material is destroyed after the root and the renderer
    // that refers to it.
    m_Objects.insert(m_Objects.begin(), shared->GetInstanceID());
    shared->SetColor(Facetlang::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(shared, 0);

    AnimationClip& clip = Clip("Fade");
    // Two channels of one colour: writing the second must keep what the first one wrote, so both
    // are checked on the same material afterwards.
    AddFloat(clip, "Body", 21, "_Color.a", 0.25F, 0.25F);
    AddFloat(clip, "Body", 21, "_Color.g", 0.5F, 0.5F);
    Play(clip, 1.0F);
    m_Animation->Sample();

    // Both curves concern the same renderer and slot, so they share a single material entry.
    ASSERT_EQ(1u, m_Animation->GetBoundMaterials().size());
    Material* instance = renderer.GetMaterial(0);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(shared, instance);
    // Sampling created this copy. It is registered here so that TearDown destroys it along with
    // the rest.
    m_Objects.insert(m_Objects.begin(), instance->GetInstanceID());
    const ColorRGBAf color = instance->GetColor(Facetlang::FastPropertyName("_Color"));
    EXPECT_FLOAT_EQ(0.25F, color.a);
    EXPECT_FLOAT_EQ(0.5F, color.g);
    EXPECT_FLOAT_EQ(1.0F, shared->GetColor(Facetlang::FastPropertyName("_Color")).a);
}

TEST_F(AnimationBlendTest, MixingTransformsLimitWhatAStateDrives)
{
    GameObject& arm = Child("Arm");
    GameObject& leg = Child("Leg");
    AnimationClip& clip = Clip("Wave");
    AddPosition(clip, "Arm", Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    AddPosition(clip, "Leg", Vector3f(2, 2, 2), Vector3f(2, 2, 2));
    AnimationState& state = Play(clip, 1.0F);
    // Without mixing transforms a state drives all its curves; adding the first one limits it to
    // what is listed, so the leg's curve no longer has an effect.
    state.AddMixingTransform(TransformOf(arm), false);
    // Differs from both the clip's (2, 2, 2) and the default position, so an unwanted write would
    // be noticed.
    TransformOf(leg).SetLocalPosition(Vector3f(5, 5, 5));

    m_Animation->Sample();
    ExpectVector(Vector3f(1, 1, 1), TransformOf(arm).GetLocalPosition());
    ExpectVector(Vector3f(5, 5, 5), TransformOf(leg).GetLocalPosition());
}

TEST_F(AnimationBlendTest, AClipEditedBetweenSamplesIsReboundBeforeTheNextSample)
{
    GameObject& bone = Child("Bone");
    AnimationClip& clip = Clip("Grow");
    AddPosition(clip, "Bone", Vector3f(1, 0, 0), Vector3f(1, 0, 0));
    Play(clip, 1.0F);
    m_Animation->Sample();
    ExpectVector(Vector3f(1, 0, 0), TransformOf(bone).GetLocalPosition());

    // More curves move the clip's curve storage; a script sampling right
    // away must not blend from the old addresses.
    for (int i = 0; i < 8; i++)
        AddPosition(clip, Format("Missing%d", i).c_str(), Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Adds a new target in the same edit, so merely refreshing the old curve addresses would not
    // be enough: the scale also has to be bound.
    AddVector(clip.GetScaleCurves(), clip, "Bone", Vector3f(3, 3, 3), Vector3f(3, 3, 3));
    // Replaces the keys of a curve already in use, without going through a helper, so the change
    // has to be reported separately.
    clip.GetPositionCurves()[0].curve = Line(Vector3f(0, 2, 0), Vector3f(0, 2, 0));
    clip.ReportModified();
    m_Animation->Sample();
    ExpectVector(Vector3f(0, 2, 0), TransformOf(bone).GetLocalPosition());
    ExpectVector(Vector3f(3, 3, 3), TransformOf(bone).GetLocalScale());
}

TEST_F(AnimationBlendTest, AFloatCurveNamedLikeATransformVectorIsNotReadAsOne)
{
    GameObject& bone = Child("Bone");
    AnimationClip& clip = Clip("Odd");
    // Loaded data may hold a float curve on the transform's whole position.
    AddFloat(clip, "Bone", ClassID(Transform), "m_LocalPosition", 5.0F, 5.0F);
    // A position curve on the same object has the same path, class and attribute as the float
    // curve above, so the two clips meet at one target.
    AnimationClip& real = Clip("Real");
    AddPosition(real, "Bone", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Play(clip, 1.0F);
    TransformOf(bone).SetLocalPosition(Vector3f(4, 4, 4));
    m_Animation->Sample();
    ExpectVector(Vector3f(4, 4, 4), TransformOf(bone).GetLocalPosition(), "float curve alone");

    // Both states play at weight 1. The result must be the full (1, 2, 3): the float curve may
    // neither be read as a vector nor take a share of the weight.
    Play(real, 1.0F);
    m_Animation->Sample();
    ExpectVector(Vector3f(1, 2, 3), TransformOf(bone).GetLocalPosition(), "with a position curve");
}

TEST_F(AnimationBlendTest, SyncedLayersShareNormalisedTimeAndSpeed)
{
    AnimationClip& walk = Clip("Walk");
    AddPosition(walk, "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0F);
    AnimationClip& run = Clip("Run");
    AddPosition(run, "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2.0F);
    AnimationClip& idle = Clip("Idle");
    AddPosition(idle, "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 4.0F);
    AnimationClip& wave = Clip("Wave");
    AddPosition(wave, "", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 4.0F);
    // A single key: no length, so no normalised time.
    AnimationClip& pose = Clip("Pose");
    AnimationClip::Vector3Curve still;
    still.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(0, 0, 0)));
    pose.GetPositionCurves().push_back(still);
    pose.ReportModified();

    // Walk stands at 0.25 / 1 = 0.25 of its length and Run at 1.5 / 2 = 0.75. With equal weights
    // the common point is their mean, 0.5.
    AnimationState& walkState = Play(walk, 1.0F, 0, 0.25F);
    AnimationState& runState = Play(run, 1.0F, 0, 1.5F);
    // Disabled, and on another layer: both left alone.
    AnimationState& idleState = Play(idle, 1.0F, 0, 3.0F);
    idleState.SetEnabled(false);
    AnimationState& waveState = Play(wave, 1.0F, 1, 1.0F);
    AnimationState& poseState = Play(pose, 1.0F, 0, 0.0F);

    m_Animation->SyncLayerTime(0);
    // Normalised times 0.25 and 0.75 meet at 0.5; speeds 1 and 0.5 per
    // length meet at 0.75.
    EXPECT_FLOAT_EQ(0.5F, walkState.GetTime());
    // The common point is turned back into seconds by each clip's own length: 0.5 * 1 = 0.5 for
    // Walk and 0.5 * 2 = 1 for Run.
    EXPECT_FLOAT_EQ(1.0F, runState.GetTime());
    EXPECT_FLOAT_EQ(0.75F, walkState.GetSyncedSpeed());
    // Speed follows the same path: 1 / 1 and 1 / 2 average to 0.75, and 0.75 * 2 = 1.5 lets Run
    // cover its two seconds in the time Walk needs for one.
    EXPECT_FLOAT_EQ(1.5F, runState.GetSyncedSpeed());
    EXPECT_FLOAT_EQ(3.0F, idleState.GetTime());
    EXPECT_FLOAT_EQ(1.0F, waveState.GetTime());
    EXPECT_FLOAT_EQ(1.0F, waveState.GetSyncedSpeed());
    // Pose is enabled, on the same layer and weighted, but it has no length to divide by. It must
    // also stay out of the average, or the times above would shift.
    EXPECT_FLOAT_EQ(0.0F, poseState.GetTime());

    // Negative weights count as none; no weight at all changes nothing.
    runState.SetWeight(-1.0F);
    // Walk is now the only state with weight, so its 0.1 is taken over unchanged and Run follows
    // at 0.1 * 2 = 0.2.
    walkState.SetTime(0.1F);
    m_Animation->SyncLayerTime(0);
    EXPECT_FLOAT_EQ(0.1F, walkState.GetTime());
    EXPECT_FLOAT_EQ(0.2F, runState.GetTime());
    // With both weights counting as none there is no average to form; Walk keeps its 0.3 and Run
    // the 0.2 from the previous sync.
    walkState.SetWeight(0.0F);
    walkState.SetTime(0.3F);
    m_Animation->SyncLayerTime(0);
    EXPECT_FLOAT_EQ(0.3F, walkState.GetTime());
    EXPECT_FLOAT_EQ(0.2F, runState.GetTime());
}

TEST_F(AnimationBlendTest, SampleAnimationPosesAHierarchyFromOneClip)
{
    // This hierarchy has no Animation component and is not below the fixture's root:
    // SampleAnimation writes straight from a clip to the object it is given.
    GameObject& target = CreateGameObject("Target", "Transform", static_cast<const char*>(nullptr));
    m_Objects.push_back(target.GetInstanceID());
    GameObject& arm = CreateGameObject("Arm", "Transform", static_cast<const char*>(nullptr));
    TransformOf(arm).SetParent(&TransformOf(target), 0);
    GameObject& hand = CreateGameObject("Hand", "Transform", "Light", static_cast<const char*>(nullptr));
    TransformOf(hand).SetParent(&TransformOf(arm), 0);
    Light& light = *hand.QueryComponent<Light>();
    light.SetIntensity(0.5F);

    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0F);
    AnimationClip& clip = Clip("Reach");
    AddRotation(clip, "Arm", Quaternionf::identity(), turned);
    AddPosition(clip, "Arm", Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    AddVector(clip.GetScaleCurves(), clip, "Arm", Vector3f(1, 1, 1), Vector3f(3, 1, 1));
    AddFloat(clip, "Arm/Hand", ClassID(Light), "m_Intensity", 1.0F, 2.0F);
    AddFloat(clip, "Arm/Hand", ClassID(Light), "m_DrawHalo", 0.0F, 1.0F);
    // Skipped: a missing path, a material, a single key.
    AddPosition(clip, "Nowhere", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    AddFloat(clip, "Arm/Hand", 21, "_Color.a", 0.0F, 1.0F);
    // A curve with one key spans no time and is passed over, so its (8, 8, 8) must not reach the
    // hand.
    AnimationClip::Vector3Curve single;
    single.path = "Arm/Hand";
    single.curve.AddKey(KeyframeTpl<Vector3f>(0.0F, Vector3f(8, 8, 8)));
    clip.GetPositionCurves().push_back(single);
    clip.ReportModified();

    // 1.5 loops back to 0.5, the middle of every curve.
    SampleAnimation(target, clip, 1.5F, kWrapModeLoop);
    // Halfway between two unit rotations is their normalised sum. The position and scale below are
    // plain means: (2, 4, 6) / 2 = (1, 2, 3), and (1 + 3) / 2 = 2 for the scale's x.
    ExpectRotation(NormalizeSafe(Quaternionf::identity() + turned), TransformOf(arm).GetLocalRotation());
    ExpectVector(Vector3f(1, 2, 3), TransformOf(arm).GetLocalPosition());
    ExpectVector(Vector3f(2, 1, 1), TransformOf(arm).GetLocalScale());
    // Writing the scale must also update the transform's type; if it still claimed to have no
    // scale, code relying on the type could ignore the new value.
    EXPECT_NE(kNoScaleTransform, TransformOf(arm).GetTransformType());
    EXPECT_FLOAT_EQ(1.5F, light.GetIntensity());
    // The curve is at 0.5 here, which is well above the threshold for bool fields.
    EXPECT_TRUE(light.GetDrawHalo());
    ExpectVector(Vector3f(0, 0, 0), TransformOf(hand).GetLocalPosition());

    // Clamped at the end without a wrap mode of its own.
    SampleAnimation(target, clip, 5.0F, kWrapModeClampForever);
    // Time 5 lies beyond the one-second curves, so clamping yields the last key; looping would
    // have come back to the start instead.
    ExpectVector(Vector3f(2, 4, 6), TransformOf(arm).GetLocalPosition());
    EXPECT_FLOAT_EQ(2.0F, light.GetIntensity());
}
} // namespace

#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3.h"

// Test classes of the cloning tests use the spare class IDs 262 and 263.

// A component with two plain references and one that cloning clears. Its
// Activate and AwakeFromLoad calls go to one shared log as
// "activate <label>" and "awake <label> <mode>".
class CloneProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(CloneProbe, Torvu::Component, 262)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CloneProbe(ObjectCreationMode mode);
    ~CloneProbe() override;

    void Activate() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static std::vector<std::string>& Log();

    std::string m_Label;
    PPtr<Object> m_Target;
    PPtr<Object> m_Extra;
    PPtr<Object> m_Cleared; // kClearReferenceOnRemapMask

    // Not stored: where the game object's transform stood when this awoke.
    Vector3f m_PositionAtAwake;
};

// An asset that records its awake modes.
class CloneAsset : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(CloneAsset, NamedObject, 263)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CloneAsset(ObjectCreationMode mode);
    ~CloneAsset() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int m_Payload;
    std::vector<int> m_AwakeModes;
};

// Destroys whatever the test left alive (game objects first, which takes
// their components and child game objects along).
class CloneObjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform (unless bare) and a probe labelled like
    // the game object, below `father` with its local values kept.
    Torvu::GameObject* MakeGameObject(const std::string& name, Transform* father = nullptr, bool withTransform = true);
    CloneAsset* MakeAsset(const std::string& name);

    static Transform* TransformOf(Torvu::GameObject& gameObject) { return gameObject.QueryComponent<Transform>(); }
    static CloneProbe* ProbeOf(Torvu::GameObject& gameObject) { return gameObject.QueryComponent<CloneProbe>(); }
    // Live objects made since SetUp.
    std::set<int> NewObjects() const;

    std::set<int> m_Before;
};

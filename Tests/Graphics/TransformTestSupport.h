#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"

// Test-only classes use spare class IDs from 230.

// Listens to "OnTransformChanged" and writes "<label>:<mask>" into a shared
// log, so tests can assert who heard what, in which order; its destruction is
// logged as "destroy <label>".
class TransformChangeRecorder : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(TransformChangeRecorder, Torvu::Component, 230)
public:
    explicit TransformChangeRecorder(ObjectCreationMode mode);
    virtual ~TransformChangeRecorder();

    static void InitializeClass();
    static std::vector<std::string>& Log();

    void TransformChanged(int mask);

    // The game object's name when the recorder was attached.
    std::string m_Label;
    std::vector<int> m_Masks;
    std::function<void(TransformChangeRecorder&, int)> m_OnChanged;
};

// A transform that claims to be a prefab's data.
class TemplateTransform : public Transform
{
    REGISTER_DERIVED_CLASS_WITH_ID(TemplateTransform, Transform, 231)
public:
    explicit TemplateTransform(ObjectCreationMode mode);
    virtual ~TemplateTransform();

    virtual bool IsDataTemplate() const override { return true; }
};

// Makes game objects with a transform and destroys whatever is left of them
// when the test ends.
class HierarchyScope
{
public:
    enum Listening
    {
        kListens,
        kDeaf
    };

    ~HierarchyScope();

    // A game object named `name` with a transform (and, when listening, a
    // recorder after it), attached below `father` without changing the local
    // values. The recorder log is cleared afterwards.
    Transform* Make(const std::string& name, Transform* father = nullptr, Listening listening = kListens);
    // The same with a transform of class T.
    template<class T>
    T* MakeWith(const std::string& name, Transform* father, Listening listening);

    static TransformChangeRecorder* RecorderOf(Transform* transform);

private:
    Transform* Attach(Transform* transform, const std::string& name, Transform* father, Listening listening);

    std::vector<int> m_GameObjectIDs;
};

template<class T>
T* HierarchyScope::MakeWith(const std::string& name, Transform* father, Listening listening)
{
    T* transform = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    Attach(transform, name, father, listening);
    return transform;
}

// Helpers for comparing math values in assertions.
::testing::AssertionResult VectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4F);
::testing::AssertionResult RotationNear(const Quaternionf& expected, const Quaternionf& actual,
                                        float tolerance = 1e-4F);
::testing::AssertionResult MatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-4F);
::testing::AssertionResult MatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float tolerance = 1e-4F);

Quaternionf AxisAngleDegrees(const Vector3f& axis, float degrees);

/*
 * Answers two questions by class ID: which classes a component needs beside it, and whether one
 * game object may hold several of its kind. Both lookups first run InitComponentRequirements,
 * which fills two maps from the constant tables below and then stays idle. AddRequiredClassIMPL
 * turns one named requirement into entries for the class and its derived classes.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
std::map<int, RequiredClassIDs> gRequiredClasses;
std::map<int, bool> gAllowsMultipleInclusion;
bool gIsInitialized = false;

struct Requirement
{
    const char* klass;
    const char* required;
};

// Rows give direct needs only: Joint lists Rigidbody, and the Transform that Rigidbody needs comes
// from a second lookup.
const Requirement kRequirements[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"RenderLayer", "Camera"},
    {"ConstantForce", "Rigidbody"},
    {"Halo", "Transform"},
};

const int kAllowsMultipleInclusion[] = {
    ClassID(HingeJoint),  ClassID(FixedJoint), ClassID(CharacterJoint), ClassID(ConfigurableJoint),
    ClassID(AudioSource), ClassID(Skybox),     ClassID(MonoBehaviour),
};
} // namespace

void AddRequiredClassIMPL(const char* klass, const char* requiredClass)
{
    int classID = Object::StringToClassID(klass);
    int requiredClassID = Object::StringToClassID(requiredClass);
    // Builds that leave a subsystem out do not register its classes.
    if (classID == -1 || requiredClassID == -1)
        return;

    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, derived, false);
    // Each derived class gets its own entry, so a lookup never has to walk up the base classes.
    for (size_t i = 0; i < derived.size(); i++)
        gRequiredClasses[derived[i]].insert(requiredClassID);
    gRequiredClasses[classID].insert(requiredClassID);
}

void InitComponentRequirements()
{
    if (gIsInitialized)
        return;
    gIsInitialized = true;

    // Whatever AddRequiredClassIMPL recorded before this first run is discarded here.
    gRequiredClasses.clear();
    gAllowsMultipleInclusion.clear();

    for (size_t i = 0; i < sizeof(kRequirements) / sizeof(kRequirements[0]); i++)
        AddRequiredClassIMPL(kRequirements[i].klass, kRequirements[i].required);

    for (size_t i = 0; i < sizeof(kAllowsMultipleInclusion) / sizeof(kAllowsMultipleInclusion[0]); i++)
        gAllowsMultipleInclusion[kAllowsMultipleInclusion[i]] = true;
}

const RequiredClassIDs& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    // operator[] creates an empty set for an unlisted class, so the reference is valid in that
    // case too, and later insertions into a std::map do not move it.
    return gRequiredClasses[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    return gAllowsMultipleInclusion[classID];
}

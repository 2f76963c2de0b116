#pragma once

#include <cstdint>
#include <map>
#include <vector>

class Object;
class Transform;
class Renderer;
class MonoScript;
namespace Torvu
{
class Material;
}
class TypeTree;

// Names one animated value: the transform path under the animated root ("" for
// the root), the class of the component on that transform's game object
// (4 Transform, 21 Material through the renderer, 114 a script), the
// attribute (field path or material property path) and, for scripts, the
// script. The strings point into the clip's curve records.
struct CurveID
{
    const char* path;
    std::int32_t classID;
    const char* attribute;
    MonoScript* script;

    CurveID(const char* inPath, int inClassID, const char* inAttribute, MonoScript* inScript)
        : path(inPath)
        , classID(inClassID)
        , attribute(inAttribute)
        , script(inScript)
    {
    }

    // Class (signed), then path, then attribute (strcmp), then the script
    // pointer's value.
    bool operator<(const CurveID& other) const;
};

typedef std::map<CurveID, int> CurveIDLookup;

// One bound target. The kind word: 0 unbound, 1 float field, 2 local
// rotation, 3 local position, 4 local scale, 5 bool field; material
// properties carry kind 6 float, 7 colour component, 8 texture rotation,
// 9 texture scale-and-offset component in bits 0-3, the property name index
// in bits 4-23 and the component in bits 28-31. For material kinds targetPtr
// is an index into the owner's bound-material list.
struct BoundCurve
{
    enum
    {
        kUnbound = 0,
        kBindFloat = 1,
        kBindTransformRotation = 2,
        kBindTransformPosition = 3,
        kBindTransformScale = 4,
        kBindFloatToBool = 5,
        kBindMaterialFloat = 6,
        kBindMaterialColor = 7,
        kBindMaterialTextureRotation = 8,
        kBindMaterialScaleAndOffset = 9,
        kBindTypeMask = 0xF,
        kBindMaterialPropertyShift = 4,
        kBindMaterialPropertyMask = 0xFFFFF,
        kBindMaterialComponentShift = 28
    };

    void* targetPtr = nullptr;
    std::int32_t targetType = 0;
    // The blender's set of states with a curve for this target.
    std::uint32_t stateMask = 0;
    // The component written (for material kinds the renderer).
    Object* targetObject = nullptr;
};

// A renderer's material slot that bound material curves write to.
struct BoundMaterial
{
    std::int32_t materialIndex = 0;
    Renderer* renderer = nullptr;
    // Cleared at binding. GetInstantiatedMaterial keeps here the instance ID
    // of the stand-in it makes when the renderer lacks the slot, so that one
    // is made per binding rather than one per sample.
    void* reserved = nullptr;
};

// Resolves curve ids to the memory they drive. One process-wide instance
// caches each native class's type tree.
class AnimationBinder
{
public:
    AnimationBinder() = default;
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    // The address and kind word of one attribute of a component. A script
    // field's address is only good while nothing moves its instance: the
    // binding calls below pin it.
    bool CalculateTargetPtr(int classID, Object* component, const char* attribute, void** targetPtr, int* targetType);

    // A single binding (no script or material lookup), for sampling one clip
    // onto a hierarchy. A script field binds with its instance pinned: *pin
    // gets the handle (0 when nothing was pinned), to be given back with
    // ReleasePins once the value is written.
    bool BindCurve(const CurveID& id, BoundCurve& out, Transform& root, std::uint32_t* pin);

    // Binds every id; ids that do not bind leave the lookup and the rest are
    // renumbered densely in map order. Fills the bound materials, the topmost
    // animated transforms and the change bits they get. Script instances
    // whose fields are bound stay pinned (the collector must not move them
    // while raw addresses into them are held); their handles are appended to
    // pins, which the owner gives back with ReleasePins when it drops the
    // bindings.
    void BindCurves(CurveIDLookup& ids, Transform& root, std::vector<BoundCurve>& boundList,
                    std::vector<BoundMaterial>& materials, std::vector<Transform*>& rootList, int& changedMask,
                    std::vector<std::uint32_t>& pins);
    static void ReleasePins(std::vector<std::uint32_t>& pins);
    // One handle; 0 (nothing pinned) is ignored.
    static void ReleasePin(std::uint32_t pin);

    static void CalculateTransformRoots(Transform& root, std::vector<Transform*>& rootList);
    static void ClearTransformTemporaryFlag(Transform& root);
    // The renderer's own instance of the bound slot's material (made and put
    // into the slot on first use).
    static Torvu::Material* GetInstantiatedMaterial(BoundMaterial& bound);

private:
    std::map<int, TypeTree*> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();

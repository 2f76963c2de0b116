/*
 * Turns curve ids (class, path, attribute, script) into places a pose can be written to: an
 * address inside a component, or a packed material property. BindCurves does this for a whole clip
 * set; it clears the transforms' temporary flags, flags the ones it binds, and then collects the
 * topmost flagged ones, so those three steps must keep their order. Type trees for field lookup
 * are cached in the binder, while handles for pinned script instances go to the caller, who gives
 * them back through ReleasePin or ReleasePins. Material bindings are resolved to real materials
 * later, by GetInstantiatedMaterial.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <cstdint>
#include <cstring>
#include <set>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"

using Torvu::GameObject;
using Torvu::Material;

namespace
{
// Material slots beyond this are not parsed (the number would not fit an
// int); no renderer has that many.
const int kMaxMaterialSlotDigits = 9;

// Material slots, list indexes and instance ids travel in pointer-typed fields. The value is a
// number and must never be dereferenced; PointerToInt reads it back.
void* IntToPointer(int value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

int PointerToInt(void* pointer)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pointer));
}

// Lets a null path or attribute compare equal to an empty one, since strcmp does not accept null.
const char* NonNull(const char* text)
{
    return text != nullptr ? text : "";
}

// Text must not be null. BindCurves calls this only after CalculateTarget has turned down null
// attributes.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "[slot].name.suffix" or "name.suffix": the slot (default 0), the kind and
// the component. The property name is returned through nameBegin/nameLength.
bool ParseMaterialPath(const char* path, int& slot, int& kind, int& component, const char*& nameBegin,
                       size_t& nameLength)
{
    slot = 0;
    const char* rest = path;
    if (*rest == '[')
    {
        const char* digit = rest + 1;
        int digits = 0;
        int value = 0;
        while (*digit >= '0' && *digit <= '9')
        {
            // Nine digits give at most 999999999, so the multiplication below cannot overflow an
            // int.
            if (++digits > kMaxMaterialSlotDigits)
                return false;
            value = value * 10 + (*digit - '0');
            digit++;
        }
        // Rejects "[]" and "[3]". The tests run left to right, so digit[1] is read only once
        // digit[0] is known to be the bracket and not the end of the string.
        if (digits == 0 || digit[0] != ']' || digit[1] != '.')
            return false;
        slot = value;
        rest = digit + 2;
    }

    // The name ends at the first dot after the slot: "[2]._Color.g" gives slot 2, name "_Color"
    // and component 1. Without a dot the whole rest is the name of a plain float.
    const char* dot = std::strchr(rest, '.');
    nameBegin = rest;
    nameLength = dot != nullptr ? static_cast<size_t>(dot - rest) : std::strlen(rest);
    if (nameLength == 0)
        return false;

    component = 0;
    if (dot == nullptr)
    {
        kind = BoundCurve::kBindMaterialFloat;
        return true;
    }

    const char* suffix = dot + 1;
    const size_t pathLength = std::strlen(path);
    // Scale and offset have two axes, told apart by the last character of the path:
    // "_MainTex.scale.x" is component 0, "_MainTex.scale.y" 1, "_MainTex.offset.x" 2 and
    // "_MainTex.offset.y" 3.
    const bool endsWithX = pathLength > 0 && path[pathLength - 1] == 'x';
    switch (suffix[0])
    {
    // A lone "r" is the red channel, and a longer suffix starting with r is the texture rotation.
    // Both use component 0.
    case 'r':
        kind = suffix[1] == '\0' ? BoundCurve::kBindMaterialColor : BoundCurve::kBindMaterialTextureRotation;
        return true;
    case 'x': kind = BoundCurve::kBindMaterialColor; return true;
    case 'g':
    case 'y':
        kind = BoundCurve::kBindMaterialColor;
        component = 1;
        return true;
    case 'b':
    case 'z':
        kind = BoundCurve::kBindMaterialColor;
        component = 2;
        return true;
    case 'a':
    case 'w':
        kind = BoundCurve::kBindMaterialColor;
        component = 3;
        return true;
    case 's':
        kind = BoundCurve::kBindMaterialScaleAndOffset;
        component = endsWithX ? 0 : 1;
        return true;
    case 'o':
        kind = BoundCurve::kBindMaterialScaleAndOffset;
        component = endsWithX ? 2 : 3;
        return true;
    default: return false;
    }
}

bool IsScriptComponent(const Object& component)
{
    return component.IsDerivedFrom(ClassID(MonoBehaviour));
}

// The game object at the path below root ("" or null: root's own).
GameObject* FindGameObject(Transform& root, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return root.GetGameObjectPtr();
    Transform* transform = FindRelativeTransformWithPath(root, path);
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// Pins the script instance whose managed fields a binding points into, so
// that the collector neither frees nor moves it while the address is held.
std::uint32_t PinScriptInstance(Object& component)
{
    MonoObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    // The 1 asks for a pinned handle. Without a managed instance the result is 0, which ReleasePin
    // treats as no handle.
    return instance != nullptr ? mono_gchandle_new(instance, 1) : 0;
}

// The target of a field found through a type tree. managedField is set when
// the address lies inside a script's managed instance rather than in the
// component.
bool CalculateFieldTarget(std::map<int, TypeTree*>& cache, int classID, Object& component, const char* attribute,
                          void** targetPtr, int* targetType, bool* managedField)
{
    // Cached by the component's own class: a tree cached under a base class
    // id would hand the offsets of one derived class to another.
    const int componentClassID = component.GetClassID();
    // A script's fields depend on its instance, so its tree is never shared.
    const bool scriptTree = classID == ClassID(MonoBehaviour) || IsScriptComponent(component);

    // Lives only for this call, so nothing that points into the tree may be kept; just the field's
    // address leaves the function.
    TypeTree scriptTreeStorage;
    TypeTree* tree = nullptr;
    if (scriptTree)
    {
        GenerateTypeTree(component, scriptTreeStorage, kSkipGameObjectReference);
        tree = &scriptTreeStorage;
    }
    else
    {
        // Byte offsets are the same for every native component of one class, so one tree serves
        // them all. The cache owns the tree until the binder is destroyed.
        std::map<int, TypeTree*>::iterator found = cache.find(componentClassID);
        if (found == cache.end())
        {
            TypeTree* generated = new TypeTree();
            GenerateTypeTree(component, *generated, kSkipGameObjectReference);
            found = cache.insert(std::make_pair(componentClassID, generated)).first;
        }
        tree = found->second;
    }

    const TypeTree* field = FindAttributeInTypeTree(*tree, attribute);
    if (field == nullptr)
        return false;

    int kind;
    // Curves yield floats, so only float fields and bools converted from a float can be bound; a
    // field of another type leaves the curve unbound.
    if (field->m_TypeName == "float")
        kind = BoundCurve::kBindFloat;
    else if (field->m_TypeName == "bool")
        kind = BoundCurve::kBindFloatToBool;
    else
        return false;

    void* address = nullptr;
    // A non-negative offset counts from the start of the native component. Otherwise the field has
    // a direct pointer, accepted only for script fields at the top level of the tree.
    if (field->m_ByteOffset >= 0)
        address = reinterpret_cast<char*>(&component) + field->m_ByteOffset;
    else if (classID == ClassID(MonoBehaviour) && IsScriptComponent(component) && field->m_Parent == tree &&
             field->m_DirectPtr != nullptr)
    {
        // Only the instance itself is pinned by the binding; a field of a
        // nested object could move with that object.
        address = field->m_DirectPtr;
        if (managedField != nullptr)
            *managedField = true;
    }
    if (address == nullptr)
        return false;

    *targetPtr = address;
    *targetType = kind;
    return true;
}

// Resolves one attribute in the order transform, material, type tree. On failure targetPtr is null
// and targetType is kUnbound.
bool CalculateTarget(std::map<int, TypeTree*>& cache, int classID, Object* component, const char* attribute,
                     void** targetPtr, int* targetType, bool* managedField)
{
    *targetPtr = nullptr;
    *targetType = BoundCurve::kUnbound;
    // Callers pass an uninitialised flag, so it has to be cleared before the first return.
    if (managedField != nullptr)
        *managedField = false;
    if (component == nullptr || attribute == nullptr)
        return false;

    // The three local vectors are bound whole, straight to the transform's storage. A transform
    // attribute with another name falls through to the type tree lookup at the end.
    if (classID == ClassID(Transform) && component->IsDerivedFrom(ClassID(Transform)))
    {
        Transform& transform = static_cast<Transform&>(*component);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition());
            *targetType = BoundCurve::kBindTransformPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale());
            *targetType = BoundCurve::kBindTransformScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            *targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            *targetType = BoundCurve::kBindTransformRotation;
            return true;
        }
    }
    else if (classID == ClassID(Material))
    {
        int slot, kind, materialComponent;
        const char* nameBegin;
        size_t nameLength;
        if (!ParseMaterialPath(attribute, slot, kind, materialComponent, nameBegin, nameLength))
            return false;
        const Facetlang::FastPropertyName name(std::string(nameBegin, nameLength).c_str());
        // The kind word has 20 bits for the name.
        if (name.index < 0 || name.index > BoundCurve::kBindMaterialPropertyMask)
            return false;
        // Packs kind, component and property index into one word, each in its own bits. The target
        // pointer carries the slot number, which BindCurves later swaps for an index into its
        // material list.
        const std::uint32_t word = static_cast<std::uint32_t>(kind) |
                                   static_cast<std::uint32_t>(materialComponent)
                                       << BoundCurve::kBindMaterialComponentShift |
                                   static_cast<std::uint32_t>(name.index) << BoundCurve::kBindMaterialPropertyShift;
        *targetPtr = IntToPointer(slot);
        *targetType = static_cast<int>(word);
        return true;
    }

    return CalculateFieldTarget(cache, classID, *component, attribute, targetPtr, targetType, managedField);
}
} // namespace

// Orders the ids for use as map keys. Text is compared by content, so two ids built from different
// string buffers count as the same curve; the script is compared by address.
bool CurveID::operator<(const CurveID& other) const
{
    if (classID != other.classID)
        return classID < other.classID;
    const int byPath = std::strcmp(NonNull(path), NonNull(other.path));
    if (byPath != 0)
        return byPath < 0;
    const int byAttribute = std::strcmp(NonNull(attribute), NonNull(other.attribute));
    if (byAttribute != 0)
        return byAttribute < 0;
    return reinterpret_cast<std::uintptr_t>(script) < reinterpret_cast<std::uintptr_t>(other.script);
}

AnimationBinder::~AnimationBinder()
{
    for (std::map<int, TypeTree*>::iterator i = m_TypeTrees.begin(); i != m_TypeTrees.end(); ++i)
        delete i->second;
}

bool AnimationBinder::CalculateTargetPtr(int classID, Object* component, const char* attribute, void** targetPtr,
                                         int* targetType)
{
    return CalculateTarget(m_TypeTrees, classID, component, attribute, targetPtr, targetType, nullptr);
}

// Binds a single curve and leaves out untouched on failure. A handle already stored in pin is
// overwritten, so it must be released first. With a null pin a managed field is still bound, but
// its instance is not pinned.
bool AnimationBinder::BindCurve(const CurveID& id, BoundCurve& out, Transform& root, std::uint32_t* pin)
{
    if (pin != nullptr)
        *pin = 0;
    GameObject* gameObject = FindGameObject(root, id.path);
    if (gameObject == nullptr)
        return false;
    Torvu::Component* component = gameObject->QueryComponentImplementation(id.classID);
    if (component == nullptr)
        return false;

    void* targetPtr;
    int targetType;
    bool managedField;
    if (!CalculateTarget(m_TypeTrees, id.classID, component, id.attribute, &targetPtr, &targetType, &managedField))
        return false;
    if (managedField && pin != nullptr)
        *pin = PinScriptInstance(*component);
    out.targetPtr = targetPtr;
    out.targetType = targetType;
    out.targetObject = component;
    return true;
}

// Binds all ids and erases those that find no target. Each id needs its own index from 0 to
// ids.size() - 1, because the index picks its slot in boundList. The list, roots and mask start
// afresh, while materials and pins are appended to.
void AnimationBinder::BindCurves(CurveIDLookup& ids, Transform& root, std::vector<BoundCurve>& boundList,
                                 std::vector<BoundMaterial>& materials, std::vector<Transform*>& rootList,
                                 int& changedMask, std::vector<std::uint32_t>& pins)
{
    boundList.assign(ids.size(), BoundCurve());
    rootList.clear();
    changedMask = 0;
    // A flag left over from an earlier bind would show up as a false root at the end.
    ClearTransformTemporaryFlag(root);

    const int count = static_cast<int>(boundList.size());
    // Several curves may drive fields of one script; one handle per component is enough to hold
    // its instance in place.
    std::set<Object*> pinnedComponents;
    bool erasedAny = false;
    for (CurveIDLookup::iterator i = ids.begin(); i != ids.end();)
    {
        const CurveID& id = i->first;
        const int index = i->second;
        bool bound = false;
        if (index >= 0 && index < count)
        {
            BoundCurve& out = boundList[index];
            out = BoundCurve();
            GameObject* gameObject = FindGameObject(root, id.path);
            // A material is not a component, so the renderer that uses it is looked up instead.
            // CalculateTarget still gets the material class and parses the attribute as a material
            // path.
            const int lookupClassID = id.classID == ClassID(Material) ? ClassID(Renderer) : id.classID;
            Torvu::Component* component =
                gameObject != nullptr ? GetComponentWithScript(*gameObject, lookupClassID, id.script) : nullptr;
            void* targetPtr;
            int targetType;
            bool managedField;
            if (component != nullptr && CalculateTarget(m_TypeTrees, id.classID, component, id.attribute, &targetPtr,
                                                        &targetType, &managedField))
            {
                bound = true;
                if (id.classID == ClassID(Transform))
                {
                    static_cast<Transform*>(component)->SetTemporaryFlag(true);
                    // Tests the prefix only, so a path to a single axis such as
                    // "m_LocalPosition.x" also sets the bit if it was bound through the type tree.
                    if (StartsWith(id.attribute, "m_LocalPosition"))
                        changedMask |= Transform::kPositionChanged;
                    if (StartsWith(id.attribute, "m_LocalRotation"))
                        changedMask |= Transform::kRotationChanged;
                    if (StartsWith(id.attribute, "m_LocalScale"))
                        changedMask |= Transform::kScaleChanged;
                }

                if (managedField && pinnedComponents.insert(component).second)
                {
                    const std::uint32_t handle = PinScriptInstance(*component);
                    if (handle != 0)
                        pins.push_back(handle);
                }

                out.targetPtr = targetPtr;
                out.targetType = targetType;
                out.targetObject = component;
                // The word also holds component and property bits, so the kind is masked out
                // first. The test relies on the material kinds being numbered from
                // kBindMaterialFloat upwards.
                if ((targetType & BoundCurve::kBindTypeMask) >= BoundCurve::kBindMaterialFloat)
                {
                    const int slot = PointerToInt(targetPtr);
                    Renderer* renderer = static_cast<Renderer*>(component);
                    size_t entry = 0;
                    // Curves on the same slot of the same renderer share one entry: "_Color.r" and
                    // "_Color.g" both end up pointing at it.
                    while (entry < materials.size() &&
                           !(materials[entry].materialIndex == slot && materials[entry].renderer == renderer))
                        entry++;
                    if (entry == materials.size())
                    {
                        BoundMaterial added;
                        added.materialIndex = slot;
                        added.renderer = renderer;
                        added.reserved = nullptr;
                        materials.push_back(added);
                    }
                    // An index stays valid when the materials vector grows, which a pointer to the
                    // entry would not.
                    out.targetPtr = IntToPointer(static_cast<int>(entry));
                }
            }
        }

        if (bound)
            ++i;
        else
        {
            // Erasing leaves an unbound hole in boundList, closed after the loop so that the
            // indexes still to be visited stay correct.
            i = ids.erase(i);
            erasedAny = true;
        }
    }

    if (erasedAny)
    {
        if (ids.empty())
            boundList.clear();
        else
        {
            // Close the holes, keeping the order, and renumber the ids.
            std::vector<int> newIndex(boundList.size(), -1);
            // With three curves of which the middle one failed, newIndex becomes 0, -1, 1 and the
            // id that held 2 now holds 1.
            size_t kept = 0;
            for (size_t i = 0; i < boundList.size(); i++)
            {
                if (boundList[i].targetType == BoundCurve::kUnbound)
                    continue;
                newIndex[i] = static_cast<int>(kept);
                // The write position never passes the read position, so no entry is overwritten
                // before it has been moved.
                boundList[kept++] = boundList[i];
            }
            boundList.resize(kept);
            for (CurveIDLookup::iterator i = ids.begin(); i != ids.end(); ++i)
                i->second = newIndex[i->second];
        }
    }

    CalculateTransformRoots(root, rootList);
}

void AnimationBinder::ReleasePin(std::uint32_t pin)
{
    if (pin != 0)
        mono_gchandle_free(pin);
}

// Empties the list as well, so a second call cannot free the same handles again.
void AnimationBinder::ReleasePins(std::vector<std::uint32_t>& pins)
{
    for (std::uint32_t pin : pins)
        ReleasePin(pin);
    pins.clear();
}

void AnimationBinder::CalculateTransformRoots(Transform& root, std::vector<Transform*>& rootList)
{
    // Depth first in child order, without recursion (hierarchies can be deep).
    std::vector<Transform*> pending(1, &root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        // The search does not go below a flagged transform, so the list holds only the topmost
        // ones: with a hip and a spine under it both bound, just the hip is listed.
        if (transform->GetTemporaryFlag())
        {
            rootList.push_back(transform);
            continue;
        }
        // Pushed last to first, so that child 0 is popped first.
        for (int child = transform->GetChildrenCount() - 1; child >= 0; child--)
            pending.push_back(&transform->GetChild(child));
    }
}

// Visits the whole hierarchy, including the parts below flagged transforms that
// CalculateTransformRoots skips.
void AnimationBinder::ClearTransformTemporaryFlag(Transform& root)
{
    std::vector<Transform*> pending(1, &root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        transform->SetTemporaryFlag(false);
        for (int child = 0; child < transform->GetChildrenCount(); child++)
            pending.push_back(&transform->GetChild(child));
    }
}

Material* AnimationBinder::GetInstantiatedMaterial(BoundMaterial& bound)
{
    Renderer* renderer = bound.renderer;
    if (renderer == nullptr)
        return nullptr;
    const int slot = bound.materialIndex;
    if (slot >= 0 && slot < renderer->GetMaterialCount())
    {
        Material* shared = renderer->GetMaterial(slot);
        Material* instance = Material::GetInstantiatedMaterial(shared, *renderer);
        // The slot is written only if a different material came back, so a renderer that already
        // has its own instance is left alone.
        if (instance != shared)
            renderer->SetMaterial(instance, slot);
        return instance;
    }
    // No such slot: the default material's private instance, which nothing
    // draws with. Each request would make a new one, so the binding keeps it.
    Object* kept = Object::IDToPointer(PointerToInt(bound.reserved));
    // The field keeps an instance id rather than a pointer, so a destroyed material is noticed by
    // the lookup. The class and owner checks reject an object that is not this renderer's own
    // material.
    if (kept != nullptr && kept->IsDerivedFrom(ClassID(Material)) &&
        static_cast<Material*>(kept)->GetOwner() == renderer->GetInstanceID())
        return static_cast<Material*>(kept);
    Material* standIn = Material::GetInstantiatedMaterial(nullptr, *renderer);
    bound.reserved = IntToPointer(standIn->GetInstanceID());
    return standIn;
}

// Created on the first call and shared by all callers, so the cached type trees are reused from
// one bind to the next.
AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

#include "Tools/DataBuilder/SceneBuilder.h"

#include <algorithm>
#include <set>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DataBuilder/CloseNames.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/MadeObjects.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/RigContent.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
using Json = nlohmann::json;

// Fields the builder fills from the description's structure; a description
// that set them too would contradict it.
const std::set<std::string> kGameObjectOwned = {"m_Component"};
const std::set<std::string> kComponentOwned = {"m_GameObject"};
const std::set<std::string> kTransformOwned = {"m_GameObject", "m_Father", "m_Children"};
const std::set<std::string> kBehaviourOwned = {"m_GameObject", "m_Script"};
const std::set<std::string> kAssetOwned = {};
const std::set<std::string> kManagerOwned = {};

// The classes, derived from `baseClassID`, that can be made; for the names a
// mistyped class name may have meant.
std::vector<std::string> MadeClassNames(int baseClassID)
{
    std::vector<std::string> names;
    for (const auto& entry : Object::GetRTTIMap())
    {
        if (!entry.second.isAbstract && entry.second.factory != nullptr &&
            Object::IsDerivedFromClassID(entry.first, baseClassID))
            names.push_back(Object::ClassIDToString(entry.first));
    }
    return names;
}

// A material's textures given without their scale: the new elements of the
// list would start from zeros and sample a single texel all over; a texture
// environment of the material's own shows its texture once (scale 1, 1).
Json WithTextureScales(const Json& fields)
{
    if (!fields.is_object() || !fields.contains("m_SavedProperties"))
        return fields;
    const Json& saved = fields["m_SavedProperties"];
    if (!saved.is_object() || !saved.contains("m_TexEnvs") || !saved["m_TexEnvs"].is_array())
        return fields;
    Json result = fields;
    for (Json& entry : result["m_SavedProperties"]["m_TexEnvs"])
    {
        if (entry.is_object() && entry.contains("second") && entry["second"].is_object() &&
            !entry["second"].contains("m_Scale"))
            entry["second"]["m_Scale"] = Json::array({1, 1});
    }
    return result;
}

class SceneReferences : public FieldReferenceResolver
{
public:
    explicit SceneReferences(const SceneBuildInputs& inputs)
        : m_Inputs(inputs)
    {
    }

    Object* ResolveReference(const Json& value, int wantedClassID, std::string& message) override
    {
        const char* const kForms = "expected a reference ({\"object\": NAME} with an optional \"component\": CLASS, "
                                   "{\"asset\": NAME} or {\"builtin\": NAME}) or null";
        if (!value.is_object() || value.empty())
        {
            message = std::string(kForms) + ", got " + DescribeJsonType(value);
            return nullptr;
        }
        for (const auto& item : value.items())
        {
            const std::string& key = item.key();
            if (key != "object" && key != "asset" && key != "builtin" && key != "component")
            {
                message = "unknown key \"" + key + "\" in a reference; " + kForms;
                return nullptr;
            }
            if (!item.value().is_string())
            {
                message = "the reference's \"" + key + "\" must be a string, got " + DescribeJsonType(item.value());
                return nullptr;
            }
        }
        const int forms = (value.contains("object") ? 1 : 0) + (value.contains("asset") ? 1 : 0) +
                          (value.contains("builtin") ? 1 : 0);
        if (forms != 1 || (value.contains("component") && !value.contains("object")))
        {
            message = kForms;
            return nullptr;
        }
        if (value.contains("asset"))
        {
            const std::string name = value["asset"].get<std::string>();
            const auto found = m_Assets.find(name);
            if (found != m_Assets.end())
                return found->second;
            std::vector<std::string> names;
            for (const auto& asset : m_Assets)
                names.push_back(asset.first);
            message = "no asset \"" + name + "\" in the scene" + DidYouMean(CloseNames(name, names));
            return nullptr;
        }
        if (value.contains("builtin"))
        {
            const std::string name = value["builtin"].get<std::string>();
            // The first of that name that the field can hold, else the first
            // of that name (the field then reports the wrong class).
            const auto range = m_Inputs.builtins.equal_range(name);
            Object* found = range.first != range.second ? range.first->second : nullptr;
            for (auto it = range.first; it != range.second; ++it)
            {
                if (wantedClassID < 0 || it->second->IsDerivedFrom(wantedClassID))
                {
                    found = it->second;
                    break;
                }
            }
            if (found != nullptr)
            {
                m_RefersToBuiltins = true;
                return found;
            }
            std::vector<std::string> names;
            for (auto it = m_Inputs.builtins.begin(); it != m_Inputs.builtins.end();
                 it = m_Inputs.builtins.upper_bound(it->first))
                names.push_back(it->first);
            const std::vector<std::string> close = CloseNames(name, names);
            message = "no built-in resource \"" + name + "\"" +
                      (close.empty() ? std::string(" (docs/SceneReference.md lists them)") : DidYouMean(close));
            return nullptr;
        }
        const std::string name = value["object"].get<std::string>();
        const size_t count = m_GameObjects.count(name);
        if (count != 1)
        {
            if (count != 0)
            {
                message = "\"" + name + "\" names " + std::to_string(count) + " objects";
                return nullptr;
            }
            std::vector<std::string> names;
            for (auto it = m_GameObjects.begin(); it != m_GameObjects.end(); it = m_GameObjects.upper_bound(it->first))
                names.push_back(it->first);
            message = "no object \"" + name + "\" in the scene" + DidYouMean(CloseNames(name, names));
            return nullptr;
        }
        Torvu::GameObject* gameObject = m_GameObjects.find(name)->second;
        if (!value.contains("component"))
            return gameObject;
        const std::string className = value["component"].get<std::string>();
        const int classID = Object::StringToClassID(className);
        if (classID < 0)
        {
            // A script the object runs, by its class name.
            if (Torvu::Component* behaviour = FindScriptComponent(*gameObject, className))
                return behaviour;
            if (m_Inputs.scripts.count(className) != 0)
                message = "the object \"" + name + "\" has no " + className;
            else
                message = "unknown class or script \"" + className + "\"";
            return nullptr;
        }
        if (Torvu::Component* component = gameObject->QueryComponentImplementation(classID))
            return component;
        message = "the object \"" + name + "\" has no " + className;
        return nullptr;
    }

    static Torvu::Component* FindScriptComponent(Torvu::GameObject& gameObject, const std::string& script)
    {
        for (const Torvu::GameObject::ComponentPair& pair : gameObject.GetComponentContainerInternal())
        {
            Torvu::Component* component = pair.second;
            if (component == nullptr || !component->IsDerivedFrom(ClassID(MonoBehaviour)))
                continue;
            MonoScript* asset = static_cast<MonoBehaviour*>(component)->GetScript();
            if (asset != nullptr && asset->GetScriptClassName() == script)
                return component;
        }
        return nullptr;
    }

    std::map<std::string, Object*> m_Assets;
    std::multimap<std::string, Torvu::GameObject*> m_GameObjects;
    bool m_RefersToBuiltins = false;

private:
    const SceneBuildInputs& m_Inputs;
};

class Builder
{
public:
    Builder(const SceneDescription& scene, const SceneBuildInputs& inputs, MadeObjects& made, BuiltScene& built,
            std::string& error)
        : m_Scene(scene)
        , m_Inputs(inputs)
        , m_Made(made)
        , m_Built(built)
        , m_Error(error)
        , m_References(inputs)
    {
        for (const std::pair<std::string, int>& tag : inputs.tags)
            m_TagNumbers.insert(tag);
    }

    bool Build()
    {
        for (const SceneManagerDescription& manager : m_Scene.managers)
        {
            if (!MakeManager(manager))
                return false;
        }
        // Every level draws its halos through a halo manager of its own; a
        // scene need not list one.
        if (!MakeImplicitManager(ClassID(HaloManager)))
            return false;
        for (const SceneAssetDescription& asset : m_Scene.assets)
        {
            if (!MakeAsset(asset))
                return false;
        }
        for (const SceneObjectDescription& object : m_Scene.objects)
        {
            if (!MakeGameObject(object))
                return false;
        }
        LinkParents();
        // Fields last: references may name anything in the scene.
        for (size_t i = 0; i < m_Scene.assets.size(); i++)
        {
            const SceneAssetDescription& asset = m_Scene.assets[i];
            Object& object = *m_Built.objects[i];
            const Json fields =
                object.IsDerivedFrom(ClassID(Material)) ? WithTextureScales(asset.fields) : asset.fields;
            if (!SetFields(object, fields, kAssetOwned, AssetPlace(asset.name)))
                return false;
        }
        for (size_t i = 0; i < m_Scene.managers.size(); i++)
        {
            const SceneManagerDescription& manager = m_Scene.managers[i];
            if (!SetFields(*m_Built.managers[i], manager.fields, kManagerOwned, ManagerPlace(manager.className)))
                return false;
        }
        for (const Pending& pending : m_Pending)
        {
            if (pending.scriptClass != nullptr
                    ? !SetBehaviourFields(pending)
                    : !SetFields(*pending.object, *pending.fields, *pending.owned, pending.place))
                return false;
        }
        m_Built.refersToBuiltins = m_References.m_RefersToBuiltins;
        WarnOfUndrawnGUI();
        return true;
    }

private:
    struct Pending
    {
        Object* object;
        const Json* fields;
        const std::set<std::string>* owned;
        std::string place;
        // A script behaviour's class, when the assemblies are loaded.
        MonoClass* scriptClass = nullptr;
    };

    bool Fail(const std::string& place, const std::string& field, const std::string& message)
    {
        m_Error = DescriptionError(m_Scene.file, place, field, message);
        return false;
    }

    bool SetFields(Object& object, const Json& fields, const std::set<std::string>& owned, const std::string& place)
    {
        if (fields.empty())
            return true;
        FieldError error;
        if (SetObjectFields(object, fields, m_References, owned, error))
            return true;
        return Fail(place, error.field, error.message);
    }

    // A script behaviour's fields: those the behaviour stores itself (its
    // enabled flag) go through its own serialization, the others are the
    // script's, checked against its class and stored after them.
    bool SetBehaviourFields(const Pending& pending)
    {
        if (pending.fields->empty())
            return true;
        TypeTree tree;
        GenerateTypeTree(*pending.object, tree);
        std::vector<std::string> engineFields;
        for (const TypeTree& child : tree.m_Children)
            engineFields.push_back(child.m_FieldName);
        Json own = Json::object();
        Json script = Json::object();
        for (const auto& item : pending.fields->items())
        {
            const bool engine = std::find(engineFields.begin(), engineFields.end(), item.key()) != engineFields.end();
            (engine ? own : script)[item.key()] = item.value();
        }
        if (!SetFields(*pending.object, own, *pending.owned, pending.place))
            return false;
        if (script.empty())
            return true;
        BuiltScriptFields stored;
        stored.behaviour = pending.object;
        FieldError error;
        if (!EncodeScriptFields(*m_Inputs.scriptClasses, pending.scriptClass, script, engineFields, m_References,
                                stored.values, error))
            return Fail(pending.place, error.field, error.message);
        m_Built.scriptFields.push_back(std::move(stored));
        return true;
    }

    // A registered class that can be made on its own; `component` says
    // whether it must be a component or must not be one.
    bool ClassFor(const std::string& name, bool component, const std::string& place, const std::string& field,
                  int& classID)
    {
        classID = Object::StringToClassID(name);
        Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
        if (rtti == nullptr)
            return Fail(
                place, field,
                "unknown class \"" + name + "\"" +
                    DidYouMean(CloseNames(name, MadeClassNames(component ? ClassID(Component) : ClassID(Object)))));
        if (rtti->isAbstract || rtti->factory == nullptr)
            return Fail(place, field, "the class \"" + name + "\" can't be made (it is abstract)");
        const bool isComponent = Object::IsDerivedFromClassID(classID, ClassID(Component));
        if (component && !isComponent)
            return Fail(place, field, "\"" + name + "\" is not a component");
        if (!component && (isComponent || classID == ClassID(GameObject)))
            return Fail(place, field, "\"" + name + "\" belongs in \"objects\", not in \"assets\"");
        // The managers are the builder's to make, once, in "mainData".
        if (!component && (Object::IsDerivedFromClassID(classID, ClassID(GameManager)) ||
                           Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager))))
            return Fail(place, field, "\"" + name + "\" is a manager, not an asset");
        return true;
    }

    // Only a level's own managers: the global ones are the builder's, made
    // once for "mainData".
    bool MakeManager(const SceneManagerDescription& manager)
    {
        const std::string place = ManagerPlace(manager.className);
        const int classID = Object::StringToClassID(manager.className);
        Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
        if (rtti == nullptr)
            return Fail(place, "",
                        "unknown class \"" + manager.className + "\"" +
                            DidYouMean(CloseNames(manager.className, MadeClassNames(ClassID(LevelGameManager)))));
        if (!Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager)) || rtti->isAbstract ||
            rtti->factory == nullptr)
            return Fail(place, "", "\"" + manager.className + "\" is not a level manager");
        Object* made = m_Made.MakeManager(classID);
        if (made == nullptr)
            return Fail(place, "", "the class \"" + manager.className + "\" can't be made");
        m_Built.managers.push_back(made);
        return true;
    }

    // After the listed ones (whose fields go by their index), unless the
    // scene lists one of the class already.
    bool MakeImplicitManager(int classID)
    {
        for (const Object* manager : m_Built.managers)
        {
            if (manager->GetClassID() == classID)
                return true;
        }
        Object* made = m_Made.MakeManager(classID);
        if (made == nullptr)
            return Fail(ManagerPlace(Object::ClassIDToString(classID)), "",
                        "the class \"" + Object::ClassIDToString(classID) + "\" can't be made");
        m_Built.managers.push_back(made);
        return true;
    }

    bool MakeAsset(const SceneAssetDescription& asset)
    {
        const std::string place = AssetPlace(asset.name);
        std::string field, message;
        Object* made = nullptr;
        switch (asset.kind)
        {
        case SceneAssetDescription::kTexture:
            made = MakeContentTexture(m_Inputs.contentFolder, asset.path, asset.mipMaps, asset.name, field, message);
            if (made != nullptr)
                m_Made.m_Assets.push_back(made);
            break;
        case SceneAssetDescription::kMesh:
            made = MakeContentMesh(m_Inputs.contentFolder, asset.mesh, asset.name, field, message);
            if (made != nullptr)
                m_Made.m_Assets.push_back(made);
            break;
        case SceneAssetDescription::kAudio:
            made = MakeContentAudioClip(m_Inputs.contentFolder, asset.path, asset.name, field, message);
            if (made != nullptr)
                m_Made.m_Assets.push_back(made);
            break;
        case SceneAssetDescription::kClip:
            made = MakeRigClip(m_Inputs.contentFolder, asset.path, asset.name, field, message, asset.under);
            if (made != nullptr)
                m_Made.m_Assets.push_back(made);
            break;
        case SceneAssetDescription::kObject:
        {
            int classID;
            if (!ClassFor(asset.className, false, place, "class", classID))
                return false;
            made = m_Made.MakeOfClass(classID, m_Made.m_Assets);
            if (made == nullptr)
                return Fail(place, "class", "the class \"" + asset.className + "\" can't be made");
            made->SetName(asset.name.c_str());
            break;
        }
        }
        if (made == nullptr)
            return Fail(place, field, message);
        m_References.m_Assets[asset.name] = made;
        m_Built.objects.push_back(made);
        return true;
    }

    void Attach(Torvu::GameObject& gameObject, Torvu::Component& component)
    {
        gameObject.GetComponentContainerInternal().push_back(
            Torvu::GameObject::ComponentPair(component.GetClassID(), ImmediatePtr<Torvu::Component>(&component)));
        component.SetGameObject(&gameObject);
        m_Built.objects.push_back(&component);
    }

    bool MakeGameObject(const SceneObjectDescription& description)
    {
        const std::string place = ObjectPlace(description.name);
        Torvu::GameObject* gameObject = m_Made.Make<Torvu::GameObject>(m_Made.m_GameObjects);
        gameObject->SetName(description.name.c_str());
        gameObject->SetActiveBitInternal(description.active);
        m_Built.objects.push_back(gameObject);
        m_MadeGameObjects.push_back(gameObject);
        m_References.m_GameObjects.emplace(description.name, gameObject);
        if (description.layer != 0 || !description.tag.empty() || !description.fields.empty())
        {
            Json& fields = m_GameObjectFields[gameObject];
            fields = description.fields;
            if (description.layer != 0 && !fields.contains("m_Layer"))
                fields["m_Layer"] = description.layer;
            if (!description.tag.empty())
            {
                const auto tag = m_TagNumbers.find(description.tag);
                if (tag == m_TagNumbers.end())
                {
                    std::string names;
                    for (const std::pair<std::string, int>& entry : m_Inputs.tags)
                        names += (names.empty() ? "" : ", ") + entry.first;
                    return Fail(place, "tag", "unknown tag \"" + description.tag + "\" (the tags are " + names + ")");
                }
                if (!fields.contains("m_Tag"))
                    fields["m_Tag"] = tag->second;
            }
            m_Pending.push_back({gameObject, &fields, &kGameObjectOwned, place});
        }

        Transform* transform = m_Made.Make<Transform>(m_Made.m_Components);
        transform->SetLocalPosition(description.position);
        transform->SetLocalRotationSafe(description.rotation);
        transform->SetLocalScale(description.scale);
        Attach(*gameObject, *transform);
        m_Transforms.push_back(transform);
        m_TransformsByName[description.name] = transform;

        for (size_t i = 0; i < description.components.size(); i++)
        {
            const SceneComponentDescription& component = description.components[i];
            const bool isScript = !component.script.empty();
            const std::string componentPlace =
                ObjectPlace(description.name, isScript ? component.script : component.className);
            const std::string field = "components[" + std::to_string(i) + "]";
            if (isScript)
            {
                const auto script = m_Inputs.scripts.find(component.script);
                if (script == m_Inputs.scripts.end())
                    return Fail(componentPlace, field + ".script", "the script is not among the game's scripts");
                MonoClass* scriptClass = nullptr;
                if (m_Inputs.scriptClasses != nullptr)
                {
                    std::string assembly, message;
                    scriptClass = m_Inputs.scriptClasses->Find(component.script, assembly, message);
                    if (scriptClass == nullptr)
                        return Fail(componentPlace, field + ".script", message);
                }
                MonoBehaviour* behaviour = m_Made.Make<MonoBehaviour>(m_Made.m_Components);
                behaviour->SetScript(PPtr<MonoScript>(script->second));
                Attach(*gameObject, *behaviour);
                m_Pending.push_back({behaviour, &component.fields, &kBehaviourOwned, componentPlace, scriptClass});
                continue;
            }
            int classID;
            if (!ClassFor(component.className, true, componentPlace, field + ".class", classID))
                return false;
            if (classID == ClassID(Transform))
            {
                // The object's own transform, which every object has.
                m_Pending.push_back({transform, &component.fields, &kTransformOwned, componentPlace});
                continue;
            }
            if (Object::IsDerivedFromClassID(classID, ClassID(MonoBehaviour)))
                return Fail(componentPlace, field + ".class", "a script component is written {\"script\": CLASS}");
            Object* made = m_Made.MakeOfClass(classID, m_Made.m_Components);
            if (made == nullptr)
                return Fail(componentPlace, field + ".class", "the class can't be made");
            Attach(*gameObject, *static_cast<Torvu::Component*>(made));
            m_Pending.push_back({made, &component.fields, &kComponentOwned, componentPlace});
        }
        return true;
    }

    // GUI texts and textures are drawn by the GUI layer of a camera: in a scene
    // whose cameras have none they are not seen.
    void WarnOfUndrawnGUI()
    {
        const SceneObjectDescription* guiObject = nullptr;
        std::string guiClass;
        bool drawn = false;
        for (size_t i = 0; i < m_MadeGameObjects.size(); i++)
        {
            bool camera = false;
            bool guiLayer = false;
            for (const Torvu::GameObject::ComponentPair& pair : m_MadeGameObjects[i]->GetComponentContainerInternal())
            {
                Torvu::Component* component = pair.second;
                if (component == nullptr)
                    continue;
                camera = camera || component->IsDerivedFrom(ClassID(Camera));
                guiLayer = guiLayer || component->IsDerivedFrom(ClassID(GUILayer));
                if (guiObject == nullptr && component->IsDerivedFrom(ClassID(GUIElement)))
                {
                    guiObject = &m_Scene.objects[i];
                    guiClass = component->GetClassName();
                }
            }
            drawn = drawn || (camera && guiLayer);
        }
        if (guiObject != nullptr && !drawn)
            m_Built.warnings.push_back(
                DescriptionError(m_Scene.file, ObjectPlace(guiObject->name, guiClass), "",
                                 "no camera of the scene has a GUILayer, so its GUI texts and textures are not drawn"));
    }

    // The description was checked: every parent names one object, and no
    // object is its own ancestor.
    void LinkParents()
    {
        for (size_t i = 0; i < m_Scene.objects.size(); i++)
        {
            const SceneObjectDescription& object = m_Scene.objects[i];
            if (object.parent.empty())
                continue;
            Transform* child = m_Transforms[i];
            Transform* father = m_TransformsByName[object.parent];
            child->SetFatherInternal(father);
            father->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
        }
    }

    const SceneDescription& m_Scene;
    const SceneBuildInputs& m_Inputs;
    MadeObjects& m_Made;
    BuiltScene& m_Built;
    std::string& m_Error;
    SceneReferences m_References;
    // Parallel to the scene's objects; by name for the parents, whose names
    // are unique.
    std::vector<Transform*> m_Transforms;
    std::map<std::string, Transform*> m_TransformsByName;
    std::map<Object*, Json> m_GameObjectFields;
    // Parallel to the scene's objects.
    std::vector<Torvu::GameObject*> m_MadeGameObjects;
    std::map<std::string, int> m_TagNumbers;
    std::vector<Pending> m_Pending;
};
} // namespace

bool BuildSceneObjects(const SceneDescription& scene, const SceneBuildInputs& inputs, MadeObjects& made,
                       BuiltScene& built, std::string& error)
{
    // Skeletons become ordinary objects before anything is made.
    for (const SceneObjectDescription& object : scene.objects)
    {
        if (object.skeleton.empty())
            continue;
        SceneDescription expanded = scene;
        if (!ExpandSkeletons(expanded, inputs.contentFolder, error))
            return false;
        Builder builder(expanded, inputs, made, built, error);
        return builder.Build();
    }
    Builder builder(scene, inputs, made, built, error);
    return builder.Build();
}

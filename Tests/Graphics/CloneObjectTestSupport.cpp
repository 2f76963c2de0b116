/*
 * Provides a component and an asset that record how they are awakened, and a fixture that builds
 * small object graphs for clone tests. A global environment starts the object model and registers
 * both classes before any test, so that Object::Produce can make them. The fixture notes the
 * existing instance IDs in SetUp, treats everything with a new ID as made by the test, and
 * destroys it in TearDown.
 */
#include "Tests/Graphics/CloneObjectTestSupport.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Utilities/Word.h"

CloneProbe::CloneProbe(ObjectCreationMode mode)
    : Torvu::Component(mode)
    , m_PositionAtAwake(-1.0F, -1.0F, -1.0F)
{
}

CloneProbe::~CloneProbe()
{
}

// One log shared by all probes, so it shows the order of events across objects. It is returned by
// reference because the fixture clears it.
std::vector<std::string>& CloneProbe::Log()
{
    static std::vector<std::string> log;
    return log;
}

void CloneProbe::Activate()
{
    Super::Activate();
    Log().push_back("activate " + m_Label);
}

void CloneProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Log().push_back(Format("awake %s %d", m_Label.c_str(), static_cast<int>(mode)));
    // Without a Transform the position keeps its constructor value of (-1, -1, -1).
    if (Transform* transform = QueryComponent<Transform>())
        m_PositionAtAwake = transform->GetPosition();
}

// m_PositionAtAwake is left out, so it is not carried over by a transfer and each probe records
// its own.
template<class TransferFunction>
void CloneProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Label);
    TRANSFER(m_Target);
    TRANSFER(m_Extra);
    TRANSFER_WITH_FLAGS(m_Cleared, kClearReferenceOnRemapMask);
}

IMPLEMENT_CLASS(CloneProbe, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CloneProbe)

CloneAsset::CloneAsset(ObjectCreationMode mode)
    : NamedObject(mode)
    , m_Payload(0)
{
}

CloneAsset::~CloneAsset()
{
}

void CloneAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_AwakeModes.push_back(mode);
}

template<class TransferFunction>
void CloneAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Payload);
}

IMPLEMENT_CLASS(CloneAsset, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

namespace
{
class CloneObjectEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &ForceIncludeClass_CloneProbe,
                               &ForceIncludeClass_CloneAsset},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CloneObjectEnvironment());
} // namespace

void CloneObjectTest::SetUp()
{
    m_Before.clear();
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
        m_Before.insert(i->first);
    CloneProbe::Log().clear();
}

// Destroys game objects first, then whatever is left, such as assets. The ID set is rebuilt after
// every DestroyObject, because destroying one object can take others with it and leave old IDs
// dangling. The loop ends only because destroyed objects leave the ID map.
void CloneObjectTest::TearDown()
{
    for (bool gameObjectsFirst : {true, false})
    {
        for (;;)
        {
            Object* doomed = nullptr;
            for (int id : NewObjects())
            {
                Object* object = Object::IDToPointer(id);
                if (!gameObjectsFirst || object->IsDerivedFrom(ClassID(GameObject)))
                {
                    doomed = object;
                    break;
                }
            }
            if (doomed == nullptr)
                break;
            DestroyObject(doomed);
        }
    }
    CloneProbe::Log().clear();
}

std::set<int> CloneObjectTest::NewObjects() const
{
    std::set<int> made;
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        if (m_Before.count(i->first) == 0)
            made.insert(i->first);
    }
    return made;
}

// Without a Transform, father is ignored. The label is set before AddComponent so that events
// logged while attaching carry it, and the log is then cleared, along with all earlier entries, so
// a test sees only what follows its setup.
Torvu::GameObject* CloneObjectTest::MakeGameObject(const std::string& name, Transform* father, bool withTransform)
{
    Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    go->Reset();
    go->SetName(name.c_str());
    if (withTransform)
    {
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        go->AddComponent(transform);
        if (father != nullptr)
            transform->SetParent(father, 0);
    }
    CloneProbe* probe = static_cast<CloneProbe*>(Object::Produce(CloneProbe::GetClassIDStatic()));
    probe->m_Label = name;
    go->AddComponent(probe);
    CloneProbe::Log().clear();
    return go;
}

CloneAsset* CloneObjectTest::MakeAsset(const std::string& name)
{
    CloneAsset* asset = static_cast<CloneAsset*>(Object::Produce(CloneAsset::GetClassIDStatic()));
    asset->SetName(name.c_str());
    return asset;
}

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"

// Messages only the tests send.
extern MessageIdentifier kTestPing;          // "OnTestPing", int, not sent to scripts
extern MessageIdentifier kTestScriptMessage; // "OnTestScriptMessage", no argument, sent to scripts

// Writes one line per thing that happens to it into a shared log, so tests can
// assert the order of adding, activation, messages, removal and destruction.
class RecordingComponent : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(RecordingComponent, Torvu::Component, 200)
public:
    explicit RecordingComponent(ObjectCreationMode mode);
    virtual ~RecordingComponent();

    static RecordingComponent* Make(const std::string& label);
    static std::vector<std::string>& Events();
    static void InitializeClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;
    virtual void SetGameObject(const Torvu::GameObject* gameObject) override;
    virtual int CalculateSupportedMessages() override;
    virtual void SupportedMessagesDidChange(int mask) override;

    void DidAddComponent(Torvu::Component* component);
    void DidRemoveComponent(Torvu::Component* component);
    void LayersChanged();
    void Ping(int value);

    static std::string LabelOf(Torvu::Component* component);

    std::string m_Label;
    int m_SupportedMask = 0;
    int m_CalculateCount = 0;
    std::function<void(RecordingComponent&)> m_OnActivate;
    std::function<void(RecordingComponent&, int)> m_OnPing;
};

// Handles the test ping with a handler of its own; inherits the others.
class DerivedRecordingComponent : public RecordingComponent
{
    REGISTER_DERIVED_CLASS_WITH_ID(DerivedRecordingComponent, RecordingComponent, 201)
public:
    explicit DerivedRecordingComponent(ObjectCreationMode mode);
    virtual ~DerivedRecordingComponent();

    static DerivedRecordingComponent* Make(const std::string& label);
    static void InitializeClass();
    void DerivedPing(int value);
};

// Receives messages only through a catch-all handler, as script behaviours do.
class CatchAllComponent : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(CatchAllComponent, Torvu::Component, 202)
public:
    explicit CatchAllComponent(ObjectCreationMode mode);
    virtual ~CatchAllComponent();

    static void InitializeClass();
    static void Handle(Object* receiver, int messageID, MessageData& data);
    static bool CanHandle(Object* receiver, int messageID, MessageData& data);

    std::vector<int> m_Received;
    bool m_CanHandle = true;
};

class TestLevelManager : public LevelGameManager
{
    REGISTER_DERIVED_CLASS_WITH_ID(TestLevelManager, LevelGameManager, 203)
public:
    explicit TestLevelManager(ObjectCreationMode mode);
    virtual ~TestLevelManager();
};

class TestGlobalManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS_WITH_ID(TestGlobalManager, GlobalGameManager, 204)
public:
    explicit TestGlobalManager(ObjectCreationMode mode);
    virtual ~TestGlobalManager();
};

class AbstractTestComponent : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(AbstractTestComponent, Torvu::Component, 205)
public:
    explicit AbstractTestComponent(ObjectCreationMode mode);
    virtual ~AbstractTestComponent();
};

// Destroys itself and every other live object it made when the test ends.
class ObjectScope
{
public:
    ~ObjectScope();
    template<class T>
    T* Add(T* object)
    {
        m_IDs.push_back(object->GetInstanceID());
        return object;
    }
    Torvu::GameObject* MakeGameObject(const std::string& name);

private:
    std::vector<int> m_IDs;
};

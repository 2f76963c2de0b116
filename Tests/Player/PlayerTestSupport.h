#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/TestSupport/TempFolder.h"

// Test classes of the player tests use the spare class IDs 310 to 329.

// A behaviour that writes what happens to it into the player log: its
// updates ("Update", "FixedUpdate", "LateUpdate"), the level, pause and quit
// messages, and what it sees of the watched game object when it is loaded
// and when a level has loaded. It can cancel a quit and request a level from
// Update. m_Asset makes it hold a reference, as a scene object does.
class PlayerProbe : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(PlayerProbe, Behaviour, 310)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PlayerProbe(ObjectCreationMode mode);
    ~PlayerProbe() override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();

    PPtr<Object> m_Asset;
};

// Stand-ins for the shared asset classes the sweep frees; the sweep is told
// their names.
class SweepTexture : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(SweepTexture, NamedObject, 311)
public:
    explicit SweepTexture(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~SweepTexture() override {}
};

class SweepMaterial : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(SweepMaterial, NamedObject, 312)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SweepMaterial(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~SweepMaterial() override {}

    PPtr<Object> m_Texture;
};

class SweepMesh : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(SweepMesh, NamedObject, 313)
public:
    explicit SweepMesh(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~SweepMesh() override {}
};

// What the probes record, and what they are told to do.
struct PlayerProbeState
{
    std::vector<std::string> log;
    // The game object whose active state probes report; 0 for none.
    int watchedGameObject = 0;
    // A probe receiving "OnApplicationQuit" clears the quit flag.
    bool cancelQuit = false;
    // A probe's Update requests this level (and clears it); -1 for none.
    int requestLevelInUpdate = -1;
    // A probe's LateUpdate schedules a delayed call of mode 2 logging
    // "Delayed after LateUpdate" (and clears this).
    bool scheduleInLateUpdate = false;

    void Clear() { *this = PlayerProbeState(); }
    int Count(const std::string& entry) const;
    std::string Dump() const;
};
PlayerProbeState& GetPlayerProbeState();
void PlayerLog(const std::string& entry);
// A delayed call that logs its user data, a C string.
void LogDelayedCall(Object* object, void* userData);

// A bundle folder with an empty "Data" folder, the engine's current
// directory and preference store moved into it, and every engine object,
// manager slot, hook and player switch put back afterwards.
//
// Data files are written before the engine starts (the writer works without
// a persistent manager): build the objects with Make..., put them in a
// FileContents and WriteDataFile it; the objects are deleted once written.
class PlayerTest : public ::testing::Test
{
protected:
    typedef std::vector<std::pair<Object*, int>> FileContents;

    void SetUp() override;
    void TearDown() override;

    // A reset manager of the slot's class at file ID slot + 1, or nothing when
    // the class is not part of this build.
    void AddGlobalManager(FileContents& file, int slot);
    // The managers a complete "mainData" holds: every global slot whose class
    // exists, build settings listing `levels` scenes (the first is "mainData").
    FileContents MakeGlobalManagers(int levels);
    // An active game object with a probe; the pair's file IDs follow `fileID`.
    Torvu::GameObject* AddProbeObject(FileContents& file, int fileID, const std::string& name,
                                      PlayerProbe** probe = nullptr);
    template<class T>
    T* AddObject(FileContents& file, int fileID)
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        file.push_back(std::make_pair(static_cast<Object*>(object), fileID));
        return object;
    }
    std::vector<std::uint8_t> WriteToMemory(FileContents& file);
    void WriteDataFile(const std::string& name, FileContents& file);
    // "mainData" with all global managers, build settings of `levels` levels,
    // and one probe object "First" as the first scene; level<i> each with one
    // probe object named "Level<i+1>".
    void WriteStandardData(int levels);

    // Runs the engine's start-up without and with graphics on the data.
    bool StartEngine();
    // StartEngine, then the first level.
    bool StartPlayer();

    std::string DataPath(const std::string& name) const;
    Torvu::GameObject* FindGameObject(const std::string& name) const;
    int CountObjectsOfClass(int classID) const;

    TempFolder m_Temp{"torvu-player"};
    const std::string m_Root = m_Temp.Path();
    std::string m_DataFolder;
    std::string m_PreviousCurrentDirectory;
    std::vector<std::string> m_PreviousSharedAssetNames;
};

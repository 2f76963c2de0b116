#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/Tags/Tags.h"

// One test in its own process: it starts the object model in the player's two
// halves and tears it down.

MessageIdentifier kStartupPing("OnStartupPing", MessageIdentifier::kNoOptions, GetTypeIdentity<int>());

// Notes what the object model looked like when its initialiser ran.
class StartupProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(StartupProbe, Torvu::Component, 200)
public:
    explicit StartupProbe(ObjectCreationMode mode)
        : Torvu::Component(mode)
    {
    }

    static void InitializeClass()
    {
        Log().push_back("initialize, ping message " + std::to_string(kStartupPing.messageID));
        REGISTER_MESSAGE(StartupProbe, kStartupPing, Ping, int);
    }
    static void CleanupClass() { Log().push_back("cleanup"); }
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    void Ping(int) {}
};

IMPLEMENT_CLASS(StartupProbe, &StartupProbe::InitializeClass, &StartupProbe::CleanupClass)

namespace
{
const int kStandInID = 201;

// Derives from a class that exists only once the registry is built.
void RegisterStandIn()
{
    ASSERT_NE(nullptr, Object::ClassIDToRTTI(StartupProbe::GetClassIDStatic()));
    Object::RegisterClass(kStandInID, StartupProbe::GetClassIDStatic(), "StartupStandIn", "stand-in StartupStandIn", 0,
                          nullptr, true);
}
} // namespace

TEST(ObjectModelStartup, RunsItsStepsInOrderAcrossThePlayersTwoHalves)
{
    ObjectModelStartup loading;
    loading.registrations = {&RegisterBaseClassesClasses, &ForceIncludeClass_StartupProbe};
    loading.registerOnBuiltClasses = &RegisterStandIn;
    loading.steps = kObjectModelLoading | kRegisterDefaultTags;
    InitializeObjectModel(loading);

    // Enough to load data; no class has initialised.
    EXPECT_EQ(StartupProbe::GetClassIDStatic(), Object::StringToClassID("StartupProbe"));
    EXPECT_TRUE(Object::IsDerivedFromClassID(kStandInID, ClassID(Component)))
        << "the registry is rebuilt after the stand-ins";
    EXPECT_LE(0, kStartupPing.messageID);
    EXPECT_EQ(ClassID(TagManager), GetManagerContext().m_SlotClassIDs[ManagerContext::kTagManager]);
    EXPECT_EQ(0, StringToTag("Untagged"));
    EXPECT_TRUE(StartupProbe::Log().empty());

    InitializeObjectModel({}, kInitializeClasses | kBuildMessageHandlers);
    // The initialiser saw the message numbered, and its handler made it into the frozen tables.
    EXPECT_EQ((std::vector<std::string>{"initialize, ping message " + std::to_string(kStartupPing.messageID)}),
              StartupProbe::Log());
    EXPECT_TRUE(Torvu::GameObject::GetMessageHandler().HasMessageCallback(StartupProbe::GetClassIDStatic(),
                                                                          kStartupPing.messageID));

    // Clean-up runs once: the registrations are gone with it.
    StartupProbe::Log().clear();
    CleanupObjectModel();
    CleanupObjectModel();
    EXPECT_EQ(std::vector<std::string>{"cleanup"}, StartupProbe::Log());
}

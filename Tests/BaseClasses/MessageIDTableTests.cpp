/*
 * Registers a large set of message identifiers and checks the numeric ID that each distinct name
 * receives. Constructing an identifier at namespace scope enters it in a registry before any test
 * runs; InitializeMessageIdentifiers later sorts the distinct names by byte value and writes each
 * rank back into messageID. Declarations with equal names therefore share one ID. Since an ID is a
 * position in the sorted list, adding or removing a name shifts the ones that sort after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Tests/TestSupport/LogCapture.h"

// The engine's full set of messages, as the modules that own them declare
// them. This test process links only these declarations and the game object's
// own four, so the IDs assigned are exactly those of the shipped engine.

struct Collision;
// These types are used only to form pointer types, so a declaration without a definition is
// enough.
class Collider;
struct MeshFromFilter;

namespace
{
const int kScripts = MessageIdentifier::kSendToScripts;
// A parameter type given as plain text, in the place where other declarations pass the result of
// GetTypeIdentity.
const char* const kMonoObjectPtr = "MonoObjectPtr";

// The identifiers are not const because initialisation writes messageID into them.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions);
MessageIdentifier kPlayerPause("OnApplicationPause", kScripts, GetTypeIdentity<bool>());
MessageIdentifier kPlayerQuit("OnApplicationQuit", kScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", kScripts);
MessageIdentifier kBecameVisible("OnBecameVisible", kScripts);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", kScripts, GetTypeIdentity<Collision*>());
// Declares the same message as the line before it. Options and parameter type must match the first
// declaration, or sorting the messages logs a conflict.
MessageIdentifier kEnterContact("OnCollisionEnter", kScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kOnCollisionExit("OnCollisionExit", kScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kExitContact("OnCollisionExit", kScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kOnCollisionStay("OnCollisionStay", kScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kStayContact("OnCollisionStay", kScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", kScripts, kMonoObjectPtr);
MessageIdentifier kControllerControllerHit("OnControllerControllerHit", kScripts, kMonoObjectPtr);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions);
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", MessageIdentifier::kNoOptions);
MessageIdentifier kJointBreak("OnJointBreak", kScripts, GetTypeIdentity<float>());
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", kScripts, GetTypeIdentity<int>());
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", kScripts, GetTypeIdentity<Torvu::GameObject*>());
MessageIdentifier kPostRender("OnPostRender", kScripts);
MessageIdentifier kPreCull("OnPreCull", kScripts);
MessageIdentifier kPreRender("OnPreRender", kScripts);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, GetTypeIdentity<int>());
MessageIdentifier kEnterTrigger("OnTriggerEnter", kScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kExitTrigger("OnTriggerExit", kScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kStayTrigger("OnTriggerStay", kScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kCullingWillRenderObject("OnWillRenderObject", kScripts);
// Shares its name with the identifier above, so both must end up with ID 27.
MessageIdentifier kScriptWillRenderObject("OnWillRenderObject", kScripts);
// Added after the table above was first recorded: its name sorts last, so no
// earlier ID moved.
MessageIdentifier kMeshFromFilter("UpdateMeshFromFilter", MessageIdentifier::kNoOptions,
                                  GetTypeIdentity<MeshFromFilter*>());
} // namespace

TEST(MessageIDTable, EngineMessagesGetTheirRanksInByteOrder)
{
    // The capture has to exist before initialisation, because conflicts between duplicate
    // declarations are logged while the names are sorted. An empty log shows that the duplicates
    // above agree.
    LogCapture log;
    Torvu::GameObject::InitializeMessageIdentifiers();
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // The index is the expected ID. The 30 identifiers above hold 26 distinct names, since four
    // are declared twice; OnDidAddComponent, OnDidRemoveComponent and OnLayersChanged come from
    // the game object, which makes 29. A name that is a prefix of another sorts first, so
    // OnDidModifyMesh gets 11 and OnDidModifyMeshBounds 12.
    const char* const expected[] = {
        "ForceRecreateCollider",
        "OnApplicationPause",
        "OnApplicationQuit",
        "OnBecameInvisible",
        "OnBecameVisible",
        "OnCollisionEnter",
        "OnCollisionExit",
        "OnCollisionStay",
        "OnControllerColliderHit",
        "OnControllerControllerHit",
        "OnDidAddComponent",
        "OnDidModifyMesh",
        "OnDidModifyMeshBounds",
        "OnDidModifyMeshDelete",
        "OnDidModifyMeshValidity",
        "OnDidRemoveComponent",
        "OnJointBreak",
        "OnLayersChanged",
        "OnLevelWasLoaded",
        "OnParticleCollision",
        "OnPostRender",
        "OnPreCull",
        "OnPreRender",
        "OnTransformChanged",
        "OnTriggerEnter",
        "OnTriggerExit",
        "OnTriggerStay",
        "OnWillRenderObject",
        "UpdateMeshFromFilter",
    };
    const MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    // Fatal on a mismatch, so the loop below never asks for a name beyond the handler's table.
    ASSERT_EQ(29, handler.GetMessageCount());
    for (int id = 0; id < 29; id++)
        EXPECT_STREQ(expected[id], handler.MessageIDToName(id)) << id;

    EXPECT_EQ(0, kForceRecreateCollider.messageID);
    EXPECT_EQ(5, kOnCollisionEnter.messageID);
    EXPECT_EQ(5, kEnterContact.messageID);
    EXPECT_EQ(10, Torvu::kDidAddComponent.messageID);
    EXPECT_EQ(11, kDidModifyMesh.messageID);
    EXPECT_EQ(12, kDidModifyBounds.messageID);
    // The rank follows the message string and not the variable's name: this identifier is
    // registered as OnDidRemoveComponent, entry 15 of the list.
    EXPECT_EQ(15, Torvu::kWillRemoveComponent.messageID);
    EXPECT_EQ(17, Torvu::kLayerChanged.messageID);
    EXPECT_EQ(23, kTransformChanged.messageID);
    EXPECT_EQ(27, kCullingWillRenderObject.messageID);
    EXPECT_EQ(27, kScriptWillRenderObject.messageID);
    EXPECT_EQ(28, kMeshFromFilter.messageID);

    // This identifier is a notification, so message initialisation skips it: its ID stays at -1
    // and the handler does not know its name.
    EXPECT_EQ(-1, Torvu::kDestroyedComponentNotification.messageID);
    EXPECT_EQ(-1, handler.MessageNameToID("OnDestroyedComponent"));
}

/*
 * Defines the messages that the script tests send through parameter checking, each with its name,
 * options and expected argument type, and registers a test behaviour class that a function here
 * can pull in.
 */
#include "Tests/Mono/MonoTestClasses.h"

#include "Runtime/BaseClasses/Component.h"

MessageIdentifier kTestComponentMessage("OnTestComponentMessage", MessageIdentifier::kSendToScripts,
                                        GetTypeIdentity<Torvu::Component*>());
MessageIdentifier kTestIntMessage("OnTestIntMessage", MessageIdentifier::kSendToScripts, GetTypeIdentity<int>());
MessageIdentifier kTestFloatMessage("OnTestFloatMessage", MessageIdentifier::kSendToScripts, GetTypeIdentity<float>());
MessageIdentifier kTestBoolMessage("OnTestBoolMessage", MessageIdentifier::kSendToScripts, GetTypeIdentity<bool>());
MessageIdentifier kTestNoParameterMessage("OnTestNoParameterMessage", MessageIdentifier::kSendToScripts);
MessageIdentifier kTestCollisionMessage("OnTestCollisionMessage", MessageIdentifier::kSendToScripts,
                                        GetTypeIdentity<Collision*>());
// The type is given as a plain string instead of through GetTypeIdentity.
MessageIdentifier kTestManagedObjectMessage("OnTestManagedObjectMessage", MessageIdentifier::kSendToScripts,
                                            "MonoObjectPtr");
// The last argument overrides the native type for scripts: a mismatch is reported as Vector3, not
// as float.
MessageIdentifier kTestScriptClassMessage("OnTestScriptClassMessage", MessageIdentifier::kSendToScripts,
                                          GetTypeIdentity<float>(), "Vector3");
// Without kSendToScripts, a matching script method is ignored silently.
MessageIdentifier kTestEngineOnlyMessage("OnTestEngineOnlyMessage", MessageIdentifier::kNoOptions);

IMPLEMENT_CLASS(UnnamedTestBehaviour, nullptr, nullptr)

void ForceIncludeMonoTestClasses()
{
    ForceIncludeClass_UnnamedTestBehaviour();
}

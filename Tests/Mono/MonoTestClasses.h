#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

// An engine class that no managed class is named after; its nearest named
// ancestor is Behaviour.
class UnnamedTestBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS_WITH_ID(UnnamedTestBehaviour, Behaviour, 220)
public:
    explicit UnnamedTestBehaviour(ObjectCreationMode mode)
        : Behaviour(mode)
    {
    }
    virtual ~UnnamedTestBehaviour() {}
};

// The record physics hands to collision messages.
struct Collision;

// Messages the script tests check method parameters against.
extern MessageIdentifier kTestComponentMessage;     // "OnTestComponentMessage", Torvu::Component*
extern MessageIdentifier kTestIntMessage;           // "OnTestIntMessage", int
extern MessageIdentifier kTestFloatMessage;         // "OnTestFloatMessage", float
extern MessageIdentifier kTestBoolMessage;          // "OnTestBoolMessage", bool
extern MessageIdentifier kTestNoParameterMessage;   // "OnTestNoParameterMessage", no argument
extern MessageIdentifier kTestCollisionMessage;     // "OnTestCollisionMessage", Collision*
extern MessageIdentifier kTestManagedObjectMessage; // "OnTestManagedObjectMessage", "MonoObjectPtr"
extern MessageIdentifier kTestScriptClassMessage;   // "OnTestScriptClassMessage", float, script class "Vector3"
extern MessageIdentifier kTestEngineOnlyMessage;    // "OnTestEngineOnlyMessage", not sent to scripts

#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

// Engine-wide services are ordinary objects of this family, found through the
// manager context. Constructing a manager does not touch the context; every
// manager clears whatever slots still point at it when it is destroyed.
class GameManager : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameManager, EditorExtension)
public:
    explicit GameManager(ObjectCreationMode mode);
    virtual ~GameManager();
};

// Lives for the whole run; loaded from "mainData" (context slots 0 to 16).
// Stores nothing itself; managers without fields of their own are stored as
// an empty "Base" node of type "GlobalGameManager".
class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GlobalGameManager(ObjectCreationMode mode);
    virtual ~GlobalGameManager();

    // A manager is named after its class.
    virtual const char* GetName() const override { return GetClassName().c_str(); }
};

// Belongs to the loaded scene (context slots 17 to 25). Managers without
// fields of their own are stored as an empty "Base" node of type
// "GameManager", the name stored files know level managers by.
class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LevelGameManager(ObjectCreationMode mode);
    virtual ~LevelGameManager();

    virtual const char* GetName() const override { return GetClassName().c_str(); }
};

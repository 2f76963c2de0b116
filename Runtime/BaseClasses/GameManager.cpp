/*
 * Implements the manager base classes, whose one piece of real work is clearing context slots on
 * destruction. The global and level variants pass construction and serialization on to their bases
 * and add no fields.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"

GameManager::GameManager(ObjectCreationMode mode)
    : EditorExtension(mode)
{
}

GameManager::~GameManager()
{
    // Also clears slots written directly, so no slot outlives its manager.
    ManagerContext& context = GetManagerContext();
    // The loop does not stop at the first match, because one manager may stand in several slots.
    for (int i = 0; i < ManagerContext::kManagerCount; i++)
    {
        if (context.m_SlotManagers[i] == this)
            context.m_SlotManagers[i] = nullptr;
    }
}

GlobalGameManager::GlobalGameManager(ObjectCreationMode mode)
    : GameManager(mode)
{
}

GlobalGameManager::~GlobalGameManager()
{
}

LevelGameManager::LevelGameManager(ObjectCreationMode mode)
    : GameManager(mode)
{
}

LevelGameManager::~LevelGameManager()
{
}

template<class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Abstract classes are registered too, so that class lookups know them as bases of the concrete
// managers.
IMPLEMENT_ABSTRACT_CLASS(LevelGameManager, nullptr, nullptr)
IMPLEMENT_ABSTRACT_CLASS(GlobalGameManager, nullptr, nullptr)
IMPLEMENT_ABSTRACT_CLASS(GameManager, nullptr, nullptr)

IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(LevelGameManager, "GameManager")

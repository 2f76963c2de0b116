#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Every behaviour manager alive, so that a destroyed behaviour can be dropped
// from managers that are not (or no longer) in the manager context.
std::vector<BaseBehaviourManager*>& GetLiveManagers()
{
    static std::vector<BaseBehaviourManager*>* managers = new std::vector<BaseBehaviourManager*>();
    return *managers;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager(ObjectCreationMode mode)
    : LevelGameManager(mode)
    , m_IsUpdating(false)
{
    GetLiveManagers().push_back(this);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    std::vector<BaseBehaviourManager*>& managers = GetLiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void BaseBehaviourManager::AddBehaviour(PPtr<Behaviour> behaviour)
{
    m_Behaviours.add_delayed(behaviour);
}

void BaseBehaviourManager::RemoveBehaviour(PPtr<Behaviour> behaviour)
{
    m_Behaviours.remove_delayed(behaviour);
}

void BaseBehaviourManager::BehaviourWasDestroyed(int instanceID)
{
    std::vector<BaseBehaviourManager*>& managers = GetLiveManagers();
    for (size_t i = 0; i < managers.size(); i++)
        managers[i]->ForgetBehaviour(instanceID);
}

void BaseBehaviourManager::ForgetBehaviour(int instanceID)
{
    PPtr<Behaviour> behaviour(instanceID);
    if (!m_Behaviours.is_known(behaviour))
        return;
    // The set is being walked: leave it alone until the next pass starts.
    if (m_IsUpdating)
        m_Behaviours.remove_delayed(behaviour);
    else
        m_Behaviours.erase_now(behaviour);
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*operation)())
{
    // A pass started from inside a pass would change the set under the walk.
    AssertIfReturn(m_IsUpdating);

    m_Behaviours.apply_delayed();

    m_IsUpdating = true;
    for (Behaviours::iterator i = m_Behaviours.begin(); i != m_Behaviours.end(); ++i)
    {
        Behaviour* behaviour = *i;
        if (behaviour == nullptr || !behaviour->IsAddedToManager())
            continue;
        (behaviour->*operation)();
    }
    m_IsUpdating = false;
}

IMPLEMENT_ABSTRACT_CLASS(BaseBehaviourManager, nullptr, nullptr)

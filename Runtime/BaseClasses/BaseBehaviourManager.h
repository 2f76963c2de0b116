#pragma once

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class Behaviour;

// An ordered set whose changes are queued and applied together, so that the
// set can be walked while the code it calls asks for changes.
template<class T, class SetType = std::set<T>>
class delayed_set
{
public:
    typedef typename SetType::iterator iterator;
    typedef typename SetType::const_iterator const_iterator;
    typedef std::pair<bool, T> Change; // (add, value)
    typedef std::vector<Change> Changes;

    void add_delayed(const T& value) { m_Pending.push_back(Change(true, value)); }
    void remove_delayed(const T& value) { m_Pending.push_back(Change(false, value)); }

    // Applies the queued changes in the order they were made. Adding a value
    // that is present or removing one that is absent changes nothing.
    void apply_delayed()
    {
        for (size_t i = 0; i < m_Pending.size(); i++)
        {
            if (m_Pending[i].first)
                m_Set.insert(m_Pending[i].second);
            else
                m_Set.erase(m_Pending[i].second);
        }
        m_Pending.clear();
    }

    // Forgets a value at once: out of the set, and out of every queued change.
    void erase_now(const T& value)
    {
        m_Set.erase(value);
        m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(),
                                       [&value](const Change& change) { return change.second == value; }),
                        m_Pending.end());
    }

    // True when the value is in the set or named by a queued change.
    bool is_known(const T& value) const
    {
        if (m_Set.count(value) != 0)
            return true;
        for (size_t i = 0; i < m_Pending.size(); i++)
        {
            if (m_Pending[i].second == value)
                return true;
        }
        return false;
    }

    iterator begin() { return m_Set.begin(); }
    iterator end() { return m_Set.end(); }
    const_iterator begin() const { return m_Set.begin(); }
    const_iterator end() const { return m_Set.end(); }
    size_t size() const { return m_Set.size(); }
    bool empty() const { return m_Set.empty(); }

    const SetType& get_set() const { return m_Set; }
    const Changes& get_pending() const { return m_Pending; }

private:
    SetType m_Set;
    Changes m_Pending;
};

// A scene manager that updates a set of behaviours once per pass. Registrations
// are queued and take effect at the start of the next pass, so the set never
// changes while behaviours run. Entries are references kept in ascending
// instance-ID order: objects created at run time (negative IDs, the newest
// first) come before objects loaded from files.
class BaseBehaviourManager : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(BaseBehaviourManager, LevelGameManager)
public:
    typedef delayed_set<PPtr<Behaviour>> Behaviours;

    explicit BaseBehaviourManager(ObjectCreationMode mode);
    virtual ~BaseBehaviourManager();

    // One pass: called by the player loop.
    virtual void Update() = 0;

    void AddBehaviour(PPtr<Behaviour> behaviour);
    void RemoveBehaviour(PPtr<Behaviour> behaviour);

    // Called as a behaviour is destroyed: every live behaviour manager drops
    // its entries for that instance ID. Outside a pass they go at once; during
    // a pass the removal is queued (the walk skips the missing object) and
    // applied before the next pass walks.
    static void BehaviourWasDestroyed(int instanceID);

    const Behaviours& GetBehavioursInternal() const { return m_Behaviours; }

protected:
    // Applies the queued changes, then calls `operation` on every entry that
    // still exists and is still registered, in ascending instance ID.
    void CommonUpdate(void (Behaviour::*operation)());

private:
    void ForgetBehaviour(int instanceID);

    Behaviours m_Behaviours;
    bool m_IsUpdating;
};

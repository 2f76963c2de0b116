#pragma once

#include <cstdint>
#include <string>

class Object;

// Finds a referenced object: null for ID 0, the live object, or whatever the
// persistent manager can load for that ID (possibly null). An object that is
// not of class `classID` (or derived) gives null: a reference read from a file
// can name anything, and a pointer typed as the wrong class is never safe to use.
Object* ResolveObjectReference(int instanceID, int classID);

// Builds "PPtr<ClassName>" for a type tree; kept for the life of the process.
const char* MakePPtrTypeString(const char* className);

// A persistent reference: only the instance ID is stored, and the object is
// found (or loaded) every time the reference is followed.
template<class T>
class PPtr
{
public:
    PPtr()
        : m_InstanceID(0)
    {
    }
    explicit PPtr(int instanceID)
        : m_InstanceID(instanceID)
    {
    }
    PPtr(const T* object)
        : m_InstanceID(object ? object->GetInstanceID() : 0)
    {
    }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object ? object->GetInstanceID() : 0;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool IsNull() const { return m_InstanceID == 0; }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator!=(const PPtr& a, const PPtr& b) { return a.m_InstanceID != b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const char* typeString = MakePPtrTypeString(T::GetClassStringStatic());
        return typeString;
    }

private:
    T* Resolve() const { return static_cast<T*>(ResolveObjectReference(m_InstanceID, T::GetClassIDStatic())); }

    int m_InstanceID;
};

// A reference that caches its object. The one word holds either the object's
// address (resolved; null for none) or, until first use, the instance ID with
// bit 0 set. Instance IDs are even, so bit 0 tells the two forms apart; the
// word 1 is an unresolved null reference. Once resolution fails (nothing
// found, or an object of another class) the word becomes a plain null and is
// not tried again.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr()
        : m_Target(0)
    {
    }
    ImmediatePtr(T* object)
        : m_Target(reinterpret_cast<uintptr_t>(object))
    {
    }

    ImmediatePtr& operator=(T* object)
    {
        m_Target = reinterpret_cast<uintptr_t>(object);
        return *this;
    }

    // Stores the unresolved form (as a stream reading a reference does), even for 0.
    void SetInstanceID(int instanceID) { m_Target = static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1; }

    int GetInstanceID() const
    {
        if (m_Target & 1)
            return static_cast<int>(static_cast<intptr_t>(m_Target & ~static_cast<uintptr_t>(1)));
        return m_Target ? reinterpret_cast<T*>(m_Target)->GetInstanceID() : 0;
    }

    bool IsResolved() const { return (m_Target & 1) == 0; }

    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    uintptr_t GetTargetWordInternal() const { return m_Target; }

    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }

private:
    T* Resolve() const
    {
        if (m_Target & 1)
        {
            int instanceID = static_cast<int>(static_cast<intptr_t>(m_Target & ~static_cast<uintptr_t>(1)));
            m_Target =
                reinterpret_cast<uintptr_t>(static_cast<T*>(ResolveObjectReference(instanceID, T::GetClassIDStatic())));
        }
        return reinterpret_cast<T*>(m_Target);
    }

    mutable uintptr_t m_Target;
};

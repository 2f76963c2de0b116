#pragma once

#include <cstdint>

// Data shared between native code and scripts without being an Object. Native
// owners hold references through Retain/Release; a managed wrapper holds one
// managed reference. The object dies when neither kind is left.
class RefCounted
{
public:
    RefCounted()
        : m_RefCount(1)
        , m_MonoRefCount(0)
    {
    }
    virtual ~RefCounted() {}

    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // Releases the resources when the last native reference goes, even while a
    // wrapper still keeps the object itself alive.
    virtual void Cleanup() {}

    void Retain() { m_RefCount++; }
    void Release();

    // The managed wrapper's reference.
    void RetainManaged() { m_MonoRefCount++; }
    void ReleaseManaged();

    int GetRefCount() const { return m_RefCount; }
    int GetManagedRefCount() const { return m_MonoRefCount; }

private:
    int32_t m_RefCount;
    int32_t m_MonoRefCount;
};

/*
 * Drops native and managed references, deleting the object once neither count is above zero.
 */
#include "Runtime/BaseClasses/RefCounted.h"

void RefCounted::Release()
{
    m_RefCount--;
    if (m_RefCount <= 0)
    {
        Cleanup();
        if (m_MonoRefCount <= 0)
            delete this;
    }
}

void RefCounted::ReleaseManaged()
{
    m_MonoRefCount--;
    if (m_MonoRefCount <= 0 && m_RefCount <= 0)
        delete this;
}

/*
 * Lends out temporary render textures and reuses them across frames. GetTempBuffer moves a
 * matching texture from the free set to the taken set or creates one, ReleaseTempBuffer moves it
 * back stamped with the current frame, and GarbageCollect advances that frame and destroys
 * textures left free too long. All functions share one static pool, whose IDs are resolved again
 * at each use.
 */
#include "Runtime/Camera/RenderBufferManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The pool holds instance IDs, not pointers: a script may destroy a temporary
// texture it was handed, and the full tear-down deletes the objects before
// the pool is cleaned up.
struct Pool
{
    // IDs handed out and not yet released. An ID is in this set or in the free map, not in both.
    std::set<int> taken;
    // Release frame -> texture, oldest first; equal frames keep release order.
    std::multimap<int64_t, int> free;
    // Counts GarbageCollect calls, so the age of a free texture is measured in those calls.
    int64_t frame = 0;
    int created = 0;
    void (*clearedCallback)() = nullptr;
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

RenderTexture* Resolve(int instanceID)
{
    // An ID whose object is gone, or now belongs to an object of another type, gives null.
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(object)
                                                                              : nullptr;
}

// A viewport side as whole pixels; nothing sensible lies outside an int.
int TruncateSide(float side)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(side > 0.0F))
        return 0;
    // This is the largest float below 2^31; converting anything greater to int would be undefined.
    if (side >= 2147483520.0F)
        return 2147483520;
    return static_cast<int>(side);
}

// For a full side of 1022, half is 511, a third is 341 (from 340.67) and a quarter is 255, since
// the shifts drop the remainder. A value that is no code is returned unchanged.
int ApplySizeCode(int value, int full)
{
    switch (value)
    {
    case RenderBufferManager::kFullSize: return full;
    case RenderBufferManager::kHalfSize: return full >> 1;
    case RenderBufferManager::kThirdSize:
        // A third rounded half away from zero, as the float product gives it.
        return static_cast<int>(std::lround(static_cast<float>(full) * 0.33333334F));
    case RenderBufferManager::kQuarterSize: return full >> 2;
    default: return value;
    }
}

bool Matches(const RenderTexture& texture, int width, int height, int depthFormat, int colorFormat, bool cubeMap,
             bool powerOfTwo)
{
    return texture.GetDepthFormat() == depthFormat && texture.GetColorFormat() == colorFormat &&
           texture.GetIsCubemap() == cubeMap && texture.GetIsPowerOfTwo() == powerOfTwo &&
           texture.GetWidth() == width && texture.GetHeight() == height;
}
} // namespace

namespace RenderBufferManager
{
RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubeMap, bool powerOfTwo)
{
    // Two positive sides are taken as they are. Otherwise the sizes come from the current camera's
    // viewport, so the request fails without a camera, and cube maps must give explicit, equal
    // sides.
    if (width > 0 && height > 0)
    {
        if (cubeMap && (!powerOfTwo || width != height))
            return nullptr;
    }
    else
    {
        if (cubeMap)
            return nullptr;
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return nullptr;
        const Rectf viewport = camera->GetScreenViewportRect();
        width = ApplySizeCode(width, TruncateSide(viewport.width));
        height = ApplySizeCode(height, TruncateSide(viewport.height));
    }

    Pool& pool = GetPool();
    // Searches from the oldest release and takes the first exact match, dropping entries whose
    // texture was destroyed meanwhile.
    for (std::multimap<int64_t, int>::iterator it = pool.free.begin(); it != pool.free.end();)
    {
        RenderTexture* texture = Resolve(it->second);
        if (texture == nullptr)
        {
            it = pool.free.erase(it);
            continue;
        }
        if (Matches(*texture, width, height, depthFormat, colorFormat, cubeMap, powerOfTwo))
        {
            pool.free.erase(it);
            pool.taken.insert(texture->GetInstanceID());
            return texture;
        }
        ++it;
    }

    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->SetIsPowerOfTwo(powerOfTwo);
    texture->SetHideFlags(kDontSave);
    char name[32];
    // The number counts creations, not live textures: the first is "TempBuffer 1", and reuse keeps
    // the old name.
    std::snprintf(name, sizeof(name), "TempBuffer %d", ++pool.created);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetIsCubemap(cubeMap);
    pool.taken.insert(texture->GetInstanceID());
    return texture;
}

void ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    Pool& pool = GetPool();
    // Only a taken texture is accepted, so releasing one twice logs an error instead of adding a
    // second free entry that could be lent to two users.
    std::set<int>::iterator it = pool.taken.find(texture->GetInstanceID());
    if (it == pool.taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    pool.taken.erase(it);
    pool.free.insert(std::make_pair(pool.frame, texture->GetInstanceID()));
}

void GarbageCollect()
{
    Pool& pool = GetPool();
    pool.frame++;
    // A script may destroy a texture it holds instead of releasing it: its
    // entry would stay taken for ever.
    for (std::set<int>::iterator it = pool.taken.begin(); it != pool.taken.end();)
    {
        if (Resolve(*it) == nullptr)
            it = pool.taken.erase(it);
        else
            ++it;
    }
    for (std::multimap<int64_t, int>::iterator it = pool.free.begin(); it != pool.free.end();)
    {
        const int64_t released = it->first;
        // A texture released at frame 10 is kept through frame 15 and destroyed at 16, when the
        // difference is 6.
        if (pool.frame - released > 5 || released > pool.frame)
        {
            // Copied out first, because erasing the entry invalidates the iterator.
            const int instanceID = it->second;
            it = pool.free.erase(it);
            DestroyObject(Resolve(instanceID));
        }
        else
            ++it;
    }
}

void Cleanup()
{
    Pool& pool = GetPool();
    // Emptied first: destroying a texture must find nothing of it here.
    std::set<int> taken;
    taken.swap(pool.taken);
    std::multimap<int64_t, int> free;
    free.swap(pool.free);
    // Textures still lent out are destroyed as well, so a holder's pointer is no longer valid
    // after this.
    for (int instanceID : taken)
        DestroyObject(Resolve(instanceID));
    for (const auto& entry : free)
        DestroyObject(Resolve(entry.second));
    // Runs last, when both sets are already empty. The frame and creation counters carry on from
    // their old values.
    if (pool.clearedCallback != nullptr)
        pool.clearedCallback();
}

void SetTempBuffersClearedCallback(void (*callback)())
{
    // There is one slot: a later callback replaces the earlier one, and null turns the notice off.
    GetPool().clearedCallback = callback;
}

int GetTakenCount()
{
    return static_cast<int>(GetPool().taken.size());
}

// Counts entries, so a texture destroyed elsewhere is included until a search passes it or its
// entry ages out.
int GetFreeCount()
{
    return static_cast<int>(GetPool().free.size());
}
} // namespace RenderBufferManager

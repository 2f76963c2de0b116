// Hand-written internal calls of TorvuEngine.Screen and TorvuEngine.GeometryUtility.

#include "Runtime/Export/Generated/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"

// Plane arrays are read and written in place.
static_assert(sizeof(Plane) == 16 && std::is_trivially_copyable<Plane>::value, "Plane must match the managed Plane");

namespace
{
const int kFrustumPlaneCount = 6;
// Plane masks are 32 bits wide.
const int kMaxTestedPlanes = 32;

// The result points into the managed array's own storage, so writes through it reach the script's
// array and nothing has to be freed. An empty array gives null with count 0.
Plane* PlaneData(MonoArray* planes, int& count)
{
    count = mono_array_length_safe(planes);
    return count > 0 ? reinterpret_cast<Plane*>(mono_array_addr_with_size(planes, sizeof(Plane), 0)) : nullptr;
}
} // namespace

MonoArray* Screen_Get_Custom_PropResolutions()
{
    // The list is held in a local because CreateStructArray reads from its storage; an empty list
    // is passed as null with a length of 0.
    const std::vector<ScreenManager::Resolution> modes = GetScreenManager().GetResolutions();
    return CreateStructArray(modes.empty() ? nullptr : modes.data(), static_cast<int>(modes.size()),
                             GetMonoManagerPtr()->GetCommonClasses().resolution);
}

void GeometryUtility_CUSTOM_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f& worldToProjectionMatrix)
{
    // All six planes are worked out in a local buffer first, since the script's array may be too
    // short to take them directly.
    Plane extracted[kFrustumPlaneCount];
    ExtractProjectionPlanes(worldToProjectionMatrix, extracted);
    // The managed forwarder passes six elements; a shorter array only gets
    // the planes it has room for.
    int count = 0;
    Plane* out = PlaneData(planes, count);
    // Four elements receive the first four planes, ten receive six and keep their last four, and
    // none means nothing is copied.
    std::copy(extracted, extracted + std::min(count, kFrustumPlaneCount), out);
}

ScriptingBoolResult GeometryUtility_CUSTOM_TestPlanesAABB(MonoArray* planes, const AABB& bounds)
{
    int count = 0;
    const Plane* data = PlaneData(planes, count);
    uint32_t mask = 0;
    // Bit i of the mask switches on plane i. 63 is the six lowest bits, the same value the loop
    // below would build for six planes; three planes give 1 + 2 + 4 = 7.
    if (count == kFrustumPlaneCount)
        mask = 63;
    else
    {
        // Shifting a 32-bit value by 32 or more is undefined, so an array of 40 planes is tested
        // against its first 32 only.
        const int tested = std::min(count, kMaxTestedPlanes);
        for (int i = 0; i < tested; i++)
            mask |= 1U << i;
    }
    // Required by the intersection call; its result is not used here.
    uint32_t outMask = 0;
    return IntersectAABBFrustum(bounds, data, mask, outMask) ? 1 : 0;
}

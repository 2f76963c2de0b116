// Hand-written internal calls of TorvuEngine.Random. Every draw comes from the
// one scripting generator, so a script that sets the seed replays the same
// values, vectors and rotations.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Export/ScriptingRandom.h"
#include "Runtime/Math/Random.h"

// The managed side passes its result variable by reference.
void Random_CUSTOM_GetRandomUnitCircle(const Vector2f& output)
{
    const_cast<Vector2f&>(output) = RandomPointInsideUnitCircle(gScriptingRand);
}

// Hand-written internal calls of TorvuEngine.Projector.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Effects/Projector.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

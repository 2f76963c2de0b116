// Hand-written internal calls of TorvuEngine.LineRenderer.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Effects/LineRenderer.h"

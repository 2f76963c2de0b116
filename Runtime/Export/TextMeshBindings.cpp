// Hand-written internal calls of TorvuEngine.TextMesh.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"

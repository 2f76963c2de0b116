/*
 * Turns a managed string into engine text and has SetName intern that as a property name.
 */
#include "Runtime/Export/ScriptingPropertyName.h"

#include <string>

#include "Runtime/Mono/MonoStrings.h"

Facetlang::FastPropertyName MonoStringToProperty(MonoString* name)
{
    Facetlang::FastPropertyName property;
    property.SetName(MonoStringToCpp(name));
    return property;
}

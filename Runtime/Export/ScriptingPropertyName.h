#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Mono/MonoTypes.h"

// A property name from a script: the string's UTF-8 text interned in the
// shader language's name table (a new name gets the next free index).
Facetlang::FastPropertyName MonoStringToProperty(MonoString* name);

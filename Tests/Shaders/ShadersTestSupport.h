#pragma once

#include <memory>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// Run-time objects made by a test and destroyed at the end of it.
struct DestroyingDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Shader, DestroyingDeleter> ShaderHolder;
typedef std::unique_ptr<Torvu::Material, DestroyingDeleter> MaterialHolder;

// A shader made from Facetlang text, as scripts and image filters make them.
ShaderHolder MakeShader(const std::string& text);
MaterialHolder MakeMaterial(Shader& shader);

Facetlang::FastPropertyName Prop(const char* name);

// A shader with a colour, a range, a 2D texture and a cube texture property,
// queued with the transparent objects.
extern const char* const kPropertiesShaderText;

#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Shader;
class Texture2D;
namespace Torvu
{
class Material;
}

// The shaders and default materials of the built-in resource file. Each
// shader's text is a file of the shader source folder (Content/BuiltinShaders
// in the source tree), at the catalogue's name for it unless the entry names
// another file; the builder reads them when it runs, so a changed text needs
// no rebuild of the tool.
struct BuiltinShaderEntry
{
    int fileID;       // the catalogue's file ID
    const char* path; // the catalogue's name
    const char* name; // the name the text declares, under which scripts and fallbacks find it
    // The text's path in the source folder when it differs from the
    // catalogue's name (the source files spell "Specular" out).
    const char* sourceFile = nullptr;

    const char* GetSourceFile() const { return sourceFile != nullptr ? sourceFile : path; }
};

const BuiltinShaderEntry* GetBuiltinShaderEntries(size_t& count);

// The entry whose text declares `name`; null when none does.
const BuiltinShaderEntry* FindBuiltinShaderEntry(const std::string& name);

// One text per entry, in table order. False, with the file that could not be
// read named in the log, when any is missing, unreadable or empty.
bool ReadBuiltinShaderTexts(const std::string& folder, std::vector<std::string>& texts);

// One shader asset per entry, in table order, each holding its text (read
// from `folder` by ReadBuiltinShaderTexts), named
// as the text declares it and carrying the catalogue's name as its path.
// Fallbacks and pass references between them resolve while they parse,
// whatever the order. False, with the text at fault named in the log and
// nothing made, when a text does not parse or declares another name than the
// table. The caller owns the shaders.
bool MakeBuiltinShaders(const std::string& folder, const std::vector<std::string>& texts,
                        std::vector<Shader*>& shaders);

struct BuiltinMaterialRecipe
{
    int fileID;              // the catalogue's file ID
    const char* name;        // the catalogue's name
    const char* shaderName;  // the built-in shader it draws with
    const char* textureName; // texture property set to the texture below; null for none
    int textureFileID;       // the built-in texture's file ID
};

const BuiltinMaterialRecipe* GetBuiltinMaterialRecipes(size_t& count);

// The recipe's material on `shader`, with the shader's defaults saved, a
// white "_Color" where the shader declares one and the recipe's texture.
// Null, with the reason logged, when the texture is missing or the shader
// does not declare the property it goes into. Its owner deletes it.
Torvu::Material* MakeBuiltinMaterial(const BuiltinMaterialRecipe& recipe, Shader& shader, Texture2D* texture);

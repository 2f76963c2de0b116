#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/NameToObjectMap.h"

class Shader;
class TextAsset;
namespace Facetlang
{
class IntShader;
}

// Knows every shader of the project by name, which text assets shader texts
// include, and translates the names of renamed built-in shaders. Its contents
// come from the data alone: shaders made from text at run time have no name
// here.
class ScriptMapper : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef NameToObjectMap<Shader, std::map<PPtr<Shader>, std::string>> ShaderMap;
    typedef NameToObjectMap<TextAsset, std::map<PPtr<TextAsset>, std::string>> TextScriptMap;
    typedef NameToObjectMap<TextAsset, std::multimap<PPtr<TextAsset>, std::string>> ShaderIncludeMap;

    explicit ScriptMapper(ObjectCreationMode mode);
    virtual ~ScriptMapper();

    // By name, then through the table of old built-in names (one step, no
    // further translation); null when neither finds a shader.
    Shader* GetShader(const std::string& name);
    // Forgets every entry of the shader.
    void RemoveShader(Shader& shader);
    // Appends the text assets that the text includes; include names that
    // name no text asset are skipped.
    void GetIncludedScripts(const TextAsset& text, std::vector<PPtr<TextAsset>>& includes);

    ShaderMap& GetShaders() { return m_Shaders; }
    TextScriptMap& GetTextScripts() { return m_TextScripts; }
    ShaderIncludeMap& GetShaderIncludes() { return m_ShaderIncludes; }

private:
    ShaderMap m_Shaders;
    TextScriptMap m_TextScripts;
    ShaderIncludeMap m_ShaderIncludes;
};

// Old built-in shader names and the names they have now.
struct BackwardsCompatShaderName
{
    const char* oldName;
    const char* newName;
};
const int kBackwardsCompatShaderNameCount = 30;
extern const BackwardsCompatShaderName kBackwardsCompatShaderNames[kBackwardsCompatShaderNameCount];

// The manager in slot 4, or null where it may not exist yet or any more.
ScriptMapper* GetScriptMapperPtr();

// The parsed form of the shader of that name, parsed again first when a
// global delete threw it away; null when no shader has the name.
Facetlang::IntShader* FindFacetlangShader(const std::string& name);

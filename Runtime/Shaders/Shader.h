#pragma once

#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Shaders/TorvuPropertySheet.h"
#include "Runtime/Utilities/LinkedList.h"

class ChannelAssigns;
class Texture;
namespace Facetlang
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace Facetlang
namespace Torvu
{
class Material;
}

// The asset that carries one Facetlang shader text. The text is parsed when
// the shader is loaded or its text replaced; a text that does not parse, or
// leaves no subshader the device can run, draws with the built-in "Default"
// shader, so a shader always has a parsed form to draw with (except between
// a global delete and the next parse).
//
// Two saved sheets travel with it: the default values materials merge from
// and the static values every material of the shader shares.
class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef List<ListNode<Torvu::Material>> MaterialUsers;

    explicit Shader(ObjectCreationMode mode);
    virtual ~Shader();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Data older than "2.1a1" names shaders by their asset name; newer data
    // by the name the text declares.
    virtual const char* GetName() const override;
    // Replaces the text (without marking the asset) and parses it again; true
    // when it gave something other than the built-in default.
    virtual bool SetScript(const std::string& text) override;
    virtual std::string GetScriptClassName() const override;

    // Builds the parsed form; the previous one must have been deleted or be
    // the shared default.
    void Parse(const std::string& text);
    // Chooses the subshader, merges the declared properties into the saved
    // sheets and finds the shadow passes.
    void PostLoad();
    // Deletes the parsed form it has (unless shared), parses the script
    // again and runs PostLoad.
    void Reparse();

    bool IsSupported() const;
    // A new sheet with the declared defaults; the caller owns it.
    Facetlang::PropertySheet* MakeProperties() const;
    std::string GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const;
    // Index of the first subshader whose tag has exactly that value; -1.
    int GetSubShaderWithTagValue(const std::string& tag, const std::string& value) const;
    // The channels of the pass applied last; null before any.
    const ChannelAssigns* GetChannels() const;
    int GetSourceChannelsMask(int subShaderIndex) const;
    // Sets up one pass for drawing.
    bool SetPass(int subShaderIndex, int passIndex);
    void BecameVisible();
    void BecameInvisible();
    int GetPassCount(int subShaderIndex) const;

    // Links a material's node into the users, which receive the static
    // property changes; builds the material's live sheet first.
    void AddMaterialUser(Torvu::Material& material, ListNode<Torvu::Material>& node);

    float GetStaticFloat(Facetlang::FastPropertyName name) const;
    ColorRGBAf GetStaticColor(Facetlang::FastPropertyName name) const;
    Texture* GetStaticTexture(Facetlang::FastPropertyName name) const;
    // The saved value changes (and the shader is marked) only when the saved
    // sheet has the name; the users' live sheets always change.
    void SetStaticFloat(Facetlang::FastPropertyName name, float value);
    void SetStaticTexture(Facetlang::FastPropertyName name, Texture* texture);
    // Only a colour the saved sheet has reaches the users.
    void SetStaticColor(Facetlang::FastPropertyName name, const ColorRGBAf& color);

    Facetlang::IntShader* GetFacetlangShader() const { return m_Shader; }
    bool IsParsedFormDeleted() const { return m_ParsedFormDeleted; }
    Facetlang::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Facetlang::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    TorvuPropertySheet& GetDefaultProperties() { return m_DefaultProperties; }
    TorvuPropertySheet& GetStaticProperties() { return m_StaticProperties; }
    const MaterialUsers& GetMaterialUsers() const { return m_Users; }

    // The hidden default shader (hide flags 13), made on the first call.
    static Shader* GetDefault();
    static int GetGlobalMaximumShaderLOD();
    // A change makes every shader choose its subshader again.
    static void SetGLobalMaximumShaderLOD(int lod);
    // Throws away the parsed form of every shader that has its own; `ids`
    // receives every shader's instance ID.
    static void DeleteAllShaders(std::vector<int>& ids);
    // Parses the listed shaders again, except the default shader object.
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();

    // The shader and subshader last set up by SetPass.
    static Shader* s_CurrentShader;
    static int s_CurrentSubshaderIndex;

    // Shut-down only: the shared built-in form is about to be deleted.
    void ForgetSharedParsedForm();

private:
    void DeleteParsedForm();

    bool m_ParsedFormDeleted;
    // Owned, unless it is the shared built-in default.
    Facetlang::IntShader* m_Shader;
    Facetlang::Pass* m_ShadowCasterPass;
    Facetlang::Pass* m_ShadowCollectorPass;
    TorvuPropertySheet m_DefaultProperties;
    TorvuPropertySheet m_StaticProperties;
    MaterialUsers m_Users;
};

// The built-in base-state and "Default" shader texts.
extern const char* const gBaseString;
extern const char* const gDefaultString;

// The first pass, over every subshader in order, whose "LightMode" tag names
// the light mode (without regard to case); null when none does.
Facetlang::Pass* FindLightModePass(Facetlang::IntShader* shader, int lightMode);

// Engine shut-down: the shared built-in parsed shaders and the shader
// language's globals.
void CleanupShaders();

// The name lookup the shader language uses for "Fallback" and "UsePass".
void InstallShaderLookupHooks();

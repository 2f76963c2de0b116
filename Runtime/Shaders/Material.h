#pragma once

#include <cstdint>
#include <string>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/TorvuPropertySheet.h"
#include "Runtime/Utilities/LinkedList.h"

class Shader;
class Texture;
namespace Facetlang
{
class PropertySheet;
}

namespace Torvu
{
// Binds a shader to property values. The values it was saved with stay in
// the saved sheet; on first use it builds the live sheet the passes read
// (the shader's declared defaults, overlaid with the shader's and the
// material's saved values, plus the shader's static values). Setters always
// change the live sheet, and the saved sheet too when it holds the name, so
// only saved names survive a rebuild.
class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef Facetlang::FastPropertyName Name;

    // Bit 31 of the render-queue word: a script chose the queue, so it no
    // longer follows the shader.
    static const uint32_t kCustomRenderQueueBit = 0x80000000U;

    explicit Material(ObjectCreationMode mode);
    virtual ~Material();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;

    float GetFloat(Name name);
    void SetFloat(Name name, float value);
    ColorRGBAf GetColor(Name name);
    void SetColor(Name name, const ColorRGBAf& color);
    // Component 0 to 3 (r, g, b, a); other indices are ignored.
    void SetColorIndexed(Name name, int component, float value);
    // The identity when the sheet has no such matrix.
    const Matrix4x4f& GetMatrix(Name name);
    void SetMatrix(Name name, const Matrix4x4f& matrix);
    bool HasProperty(Name name);

    // From the saved sheet: a texture set only in the live sheet reads null.
    Texture* GetTexture(Name name) const;
    void SetTexture(Name name, Texture* texture);
    Vector2f GetTextureScale(Name name) const;
    Vector2f GetTextureOffset(Name name) const;
    void SetTextureScale(Name name, const Vector2f& scale);
    void SetTextureOffset(Name name, const Vector2f& offset);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y; other indices are ignored.
    void SetTextureScaleAndOffsetIndexed(Name name, int index, float value);
    void SetTextureRotation(Name name, float degrees);

    // The default shader when the reference resolves to nothing.
    Shader* GetShader() const;
    const PPtr<Shader>& GetShaderPPtr() const { return m_Shader; }
    // Merges the shader's saved defaults into the saved sheet and rebuilds;
    // null clears the shader without rebuilding.
    void SetShader(Shader* shader);
    int GetPassCount();
    std::string GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const;
    bool GetRequiresRenderToTexture() const;

    bool SetPass(int passIndex);
    bool SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    static void GetCurrentState(Material*& material, Shader*& shader, int& subShaderIndex, int& passIndex);

    void BecameVisible();
    void BecameInvisible();

    void BuildProperties();
    // Deletes the live sheet and leaves the shader's users.
    void ClearProperties();
    // The live sheet, built when missing.
    Facetlang::PropertySheet& GetProperties();
    Facetlang::PropertySheet* GetPropertiesPtr() const { return m_Properties; }
    // The live sheet becomes a copy of the other material's.
    void CopyPropertiesFromMaterial(Material& other);

    // Without bit 31.
    int GetRenderQueue() const { return static_cast<int>(m_RenderQueue & ~kCustomRenderQueueBit); }
    uint32_t GetRenderQueueWord() const { return m_RenderQueue; }
    // What scripts set: the queue stops following the shader.
    void SetCustomRenderQueue(int queue) { m_RenderQueue = static_cast<uint32_t>(queue) | kCustomRenderQueueBit; }
    bool HasCustomRenderQueue() const { return (m_RenderQueue & kCustomRenderQueueBit) != 0; }

    // Instance ID of the object this material is a private copy for; 0 for
    // a shared material.
    int GetOwner() const { return m_Owner; }
    bool GetWantsVisibilityEvents() const { return m_WantsVisibilityEvents; }
    TorvuPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TorvuPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    bool IsShaderUser() const { return m_ShaderUserNode.IsInList(); }

    static Material* CreateMaterial(Shader& shader, int hideFlags);
    // A new shader made from the text (with the same hide flags), and a
    // material on it. The shader has no name in the shader lookup.
    static Material* CreateMaterial(const char* shaderText, int hideFlags);
    // Name, shader and saved values of the source; the queue follows the shader.
    static Material* CreateMaterial(const Material& source, int hideFlags);
    // The hidden default material (no shader, hide flags 13).
    static Material* GetDefault();
    // The owner's private copy of the material (named with " (Instance)"
    // appended), or the material itself when it already is that copy. Null
    // stands for the built-in "Default-Diffuse.mat".
    static Material* GetInstantiatedMaterial(Material* material, const Object& owner);

private:
    Shader* GetEffectiveShader() const;
    void DeleteProperties();

    PPtr<Shader> m_Shader;
    Facetlang::PropertySheet* m_Properties;
    uint32_t m_RenderQueue;
    int m_Owner;
    TorvuPropertySheet m_SavedProperties;
    bool m_WantsVisibilityEvents;
    ListNode<Material> m_ShaderUserNode;
};

// The material, shader, subshader and pass last set up for drawing.
extern Material* s_CurrentMaterial;
extern Shader* s_CurrentShader;
extern int s_CurrentSubshaderIndex;
extern int s_CurrentPassIndex;
} // namespace Torvu

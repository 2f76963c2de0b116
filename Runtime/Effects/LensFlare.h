#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Math/Color.h"

// Puts a flare at its game object: at its position, or when directional
// infinitely far away against its forward axis. While enabled and active it
// keeps an entry in the flare manager up to date.
class LensFlare : public Behaviour
{
    REGISTER_DERIVED_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit LensFlare(ObjectCreationMode mode);
    // Leaves the flare manager if still registered.
    virtual ~LensFlare();

    static void InitializeClass();
    static void CleanupClass() {}

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Each setter stores the value and refreshes the registered entry.
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional);

    // Pushes the component's state into its manager entry.
    void UpdateFlare();
    // 0 while not registered.
    int GetHandle() const { return m_Handle; }

private:
    void TransformChanged(int changeMask);

    PPtr<Flare> m_Flare; // "m_Flare"
    ColorRGBAf m_Color;  // "m_Color"
    float m_Brightness;  // "m_Brightness"
    bool m_Directional;  // "m_Directional"
    int m_Handle;
};

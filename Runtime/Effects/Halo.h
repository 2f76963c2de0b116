#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/RenderLayers/RenderLayer.h"
#include "Runtime/Math/Color.h"

// A soft glowing disc around its game object, in its own colour and size.
// While enabled it keeps one record in the level's halo manager, which draws
// every halo of the level in one batch for each camera.
class Halo : public Behaviour
{
    REGISTER_DERIVED_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Halo(ObjectCreationMode mode);
    // A halo destroyed without being disabled first must not leave its record
    // behind.
    virtual ~Halo();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    const ColorRGBA32& GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }
    // The record's handle in the halo manager; 0 while not registered.
    int GetHandle() const { return m_Handle; }

private:
    void TransformChanged(int changeMask);
    // Position, colour, size and layer into the record.
    void UpdateHalo();

    ColorRGBA32 m_Color; // "m_Color"
    float m_Size;        // "m_Size"
    int m_Handle;
};

// A camera layer kept for the stored files that list it: halos draw for every
// camera whose culling mask includes their layer, with or without it.
class HaloLayer : public RenderLayer
{
    REGISTER_DERIVED_CLASS(HaloLayer, RenderLayer)
public:
    explicit HaloLayer(ObjectCreationMode mode);
    virtual ~HaloLayer();

    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag) override {}
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag) override {}
};

/*
 * Mirrors the component's settings into one entry of the flare manager, addressed by m_Handle.
 * AddToManager obtains the handle and RemoveFromManager gives it up. In between, the setters,
 * transform messages and in-place changes go through UpdateFlare, which sends the whole state
 * again. Those callers test the handle first, because 0 means there is no entry to write to.
 */
#include "Runtime/Effects/LensFlare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Graphics/Transform/Transform.h"

// The handle is not stored: it belongs to the running manager, and AddToManager obtains a new one.
template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kSettingFieldMask);
    transfer.Transfer(m_Color, "m_Color", kSettingFieldMask);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_Directional, "m_Directional");
}

LensFlare::LensFlare(ObjectCreationMode mode)
    : Super(mode)
    , m_Color(1.0F, 1.0F, 1.0F, 0.0F)
    , m_Brightness(1.0F)
    , m_Directional(false)
    , m_Handle(0)
{
}

LensFlare::~LensFlare()
{
    // Destroyed without being disabled first: the entry must not outlive it.
    if (m_Handle != 0)
        FlareManager::Get().DeleteFlare(m_Handle);
}

void LensFlare::InitializeClass()
{
    REGISTER_MESSAGE(LensFlare, kTransformChanged, TransformChanged, int);
}

// Repeats the constructor's defaults, so the two must change together. The handle stays, since a
// reset does not end the registration.
void LensFlare::Reset()
{
    Super::Reset();
    m_Flare = PPtr<Flare>();
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 0.0F);
    m_Brightness = 1.0F;
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A copy or a change made in place must reach the entry; a loaded one
    // registered with its values just now.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != 0)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The handle must be stored before UpdateFlare runs, because that is how the new entry is
    // addressed.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    FlareManager::Get().DeleteFlare(m_Handle);
    // Zero stops later setters, transform messages and the destructor from using the deleted
    // entry.
    m_Handle = 0;
}

void LensFlare::TransformChanged(int changeMask)
{
    if (m_Handle != 0)
        UpdateFlare();
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare;
}

void LensFlare::SetFlare(Flare* flare)
{
    // A null flare is stored as instance ID 0.
    m_Flare = PPtr<Flare>(flare != nullptr ? flare->GetInstanceID() : 0);
    SetDirty();
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    SetDirty();
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SetDirty();
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    SetDirty();
    if (m_Handle != 0)
        UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    const Transform* transform = QueryComponent<Transform>();
    Vector3f position(0.0F, 0.0F, 0.0F);
    // A directional flare sends the world direction of its local +z axis in place of a position.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)) : transform->GetPosition();
    uint32_t layers = 0;
    if (const Torvu::GameObject* gameObject = GetGameObjectPtr())
    {
        const int layer = gameObject->GetLayer();
        // Layer 5 gives 1 << 5 = 32. Outside 0 to 31 the shift would be undefined or miss the
        // mask, so the result is 0.
        layers = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    }
    FlareManager::Get().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness, layers, m_Color);
}

IMPLEMENT_CLASS(LensFlare, &LensFlare::InitializeClass, &LensFlare::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

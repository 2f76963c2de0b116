/*
 * Keeps one record in the halo manager in step with this component. Registering stores a handle,
 * and later moves or changed values are copied through it as position, colour, size and layer bit.
 * Handle 0 means there is no record to update.
 */
#include "Runtime/Effects/Halo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
const ColorRGBA32 kDefaultColor(128, 128, 128, 255);
const float kDefaultSize = 5.0F;
} // namespace

Halo::Halo(ObjectCreationMode mode)
    : Super(mode)
    , m_Color(kDefaultColor)
    , m_Size(kDefaultSize)
    , m_Handle(0)
{
}

Halo::~Halo()
{
    if (m_Handle != 0)
    {
        if (HaloManager* manager = GetHaloManager())
            manager->DeleteHalo(m_Handle);
        m_Handle = 0;
    }
}

void Halo::InitializeClass()
{
    REGISTER_MESSAGE(Halo, kTransformChanged, TransformChanged, int);
}

void Halo::CleanupClass()
{
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kSettingFieldMask);
    transfer.Transfer(m_Size, "m_Size", kSettingFieldMask);
}

void Halo::Reset()
{
    Super::Reset();
    // Only the fields change here; the record keeps its old values until the next UpdateHalo.
    m_Color = kDefaultColor;
    m_Size = kDefaultSize;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A loaded halo was registered with its stored values just now; a created
    // or copied one may have been changed in place since it registered.
    if ((mode & kDidLoadFromDisk) == 0 && m_Handle != 0)
        UpdateHalo();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    // AddHalo returns 0 once the last handle is INT_MAX; UpdateHalo then does nothing and the halo
    // is not drawn.
    m_Handle = manager->AddHalo();
    UpdateHalo();
}

void Halo::RemoveFromManager()
{
    // No test for 0 is needed: handles start at 1, so 0 matches no record.
    if (HaloManager* manager = GetHaloManager())
        manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

void Halo::TransformChanged(int)
{
    // Moves while unregistered can be skipped, since AddToManager reads the current position.
    if (m_Handle != 0)
        UpdateHalo();
}

void Halo::UpdateHalo()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr || m_Handle == 0)
        return;
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Torvu::GameObject* gameObject = GetGameObjectPtr();
    const int layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    // Layer 5 gives 1u << 5 = 32. Outside 0 to 31 the shift would be undefined, so the mask is 0,
    // which matches no culling mask and hides the halo.
    const uint32_t layers = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    manager->UpdateHalo(m_Handle, position, m_Color, m_Size, layers);
}

IMPLEMENT_CLASS(Halo, &Halo::InitializeClass, &Halo::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

HaloLayer::HaloLayer(ObjectCreationMode mode)
    : Super(mode)
{
}

HaloLayer::~HaloLayer()
{
}

IMPLEMENT_CLASS(HaloLayer, nullptr, nullptr)

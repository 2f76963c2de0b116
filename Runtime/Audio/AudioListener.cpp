/*
 * Drives the single OpenAL listener from a game object's transform. Once per update of the chosen
 * kind, it derives a velocity from the distance moved since the last one and sends position,
 * velocity and orientation to OpenAL. Update and FixedUpdate share DoUpdate, and the update mode
 * lets one of them through. Positions and directions have z negated on the way, because OpenAL's
 * axes are right-handed.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Moves above 1000 units per second are jumps and get no velocity.
const float kMaxVelocitySquared = 1000000.0F;
} // namespace

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

AudioListener::AudioListener(ObjectCreationMode mode)
    : Super(mode)
    , m_VelocityUpdateMode(0)
    , m_Node(this)
    , m_LastPosition(0.0F, 0.0F, 0.0F)
{
    m_Enabled = true;
}

AudioListener::~AudioListener()
{
    m_Node.RemoveFromList();
}

void AudioListener::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) != 0)
        m_LastPosition = GetOpenALPosition();
}

void AudioListener::AddToManager()
{
    // The manager may not exist, in which case there is no list to join.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this, m_Node);
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this, m_Node);
}

// Returns the world position with z negated, or the origin without a transform. m_LastPosition is
// kept in these same coordinates, so the two can be subtracted directly.
Vector3f AudioListener::GetOpenALPosition() const
{
    Transform* transform = QueryComponent<Transform>();
    Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    position.z = -position.z;
    return position;
}

void AudioListener::DoUpdate()
{
    const Vector3f position = GetOpenALPosition();
    TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0F;
    Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    // Written as a negated <= so that a NaN velocity is zeroed too. At 900 units per second the
    // square is 810000 and the velocity stays; at 1200 it is 1440000 and becomes zero.
    if (!(Dot(velocity, velocity) <= kMaxVelocitySquared))
        velocity = Vector3f(0.0F, 0.0F, 0.0F);

    const OpenALTable& al = GetOpenAL();
    al.alListenerfv(AL_POSITION, position.GetPtr());
    al.alListenerfv(AL_VELOCITY, velocity.GetPtr());

    Vector3f forward(0.0F, 0.0F, 1.0F);
    Vector3f up(0.0F, 1.0F, 0.0F);
    if (Transform* transform = QueryComponent<Transform>())
    {
        forward = transform->TransformDirection(forward);
        up = transform->TransformDirection(up);
    }
    // OpenAL takes the forward vector followed by the up vector. An unrotated object gives 0, 0,
    // -1 and 0, 1, 0.
    const float orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    al.alListenerfv(AL_ORIENTATION, orientation);
}

void AudioListener::Update()
{
    // The resolved mode is stored, so the parents are searched only while the mode is still
    // automatic.
    m_VelocityUpdateMode = AudioManager::ResolveUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr());
    if (AudioManager::RunsInUpdate(m_VelocityUpdateMode, AudioManager::kUpdateModePerFrame))
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    m_VelocityUpdateMode = AudioManager::ResolveUpdateMode(m_VelocityUpdateMode, GetGameObjectPtr());
    if (AudioManager::RunsInUpdate(m_VelocityUpdateMode, AudioManager::kUpdateModeFixedStep))
        DoUpdate();
}

IMPLEMENT_CLASS(AudioListener, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

/*
 * Records an object's recent world positions and draws them as a ribbon. A transform message only
 * sets m_Moved; UpdateRenderer then drops aged points, samples the position, grows the bounds and
 * sets visibility, and Render builds the strip and refits the bounds. m_Points and m_Times run in
 * parallel, newest first, and must change together. With autodestruct on, a trail that reaches
 * three points becomes armed, and its object is destroyed once it has shrunk again.
 */
#include "Runtime/Effects/TrailRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"

namespace
{
// The point copy while a trail is drawn, newest first; keeps its capacity.
std::vector<Vector3f> s_InVerts;

// Scheduled at once: the delayed-call pass that follows destroys the object.
const float kDestroyAtNextPass = -100.0F;

// Without a time manager the clock stands at 0, so points stamped 0 do not expire while m_Time is
// zero or more.
float CurrentGameTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0F;
}
} // namespace

TrailRenderer::TrailRenderer(ObjectCreationMode mode)
    : Super(mode)
    , m_Moved(false)
    , m_Time(0.0F)
    , m_MinVertexDistance(0.0F)
    , m_Bounds(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F))
    , m_Autodestruct(kAutodestructOff)
    , m_DestroyScheduled(false)
{
    m_LineParameters.startWidth = 1.0F;
    m_LineParameters.endWidth = 1.0F;
    SetVisible(false);
}

TrailRenderer::~TrailRenderer()
{
}

void TrailRenderer::InitializeClass()
{
    // Replaces the renderer's handler: a move only marks the trail for the
    // next sample, and the sample moves the bounds.
    REGISTER_MESSAGE(TrailRenderer, kTransformChanged, TransformChangedMessage, int);
}

void TrailRenderer::CleanupClass()
{
}

void TrailRenderer::Reset()
{
    Super::Reset();
    // Makes the next update take a sample even if no transform message arrives.
    m_Moved = true;
    m_Time = 5.0F;
    m_MinVertexDistance = 0.1F;
    for (int i = 0; i < 4; i++)
        m_Colors.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
    // The last of the five keys has zero alpha, so the gradient ends transparent.
    m_Colors.m_Color[4] = ColorRGBA32(255, 255, 255, 0);
    m_Points.clear();
    m_Times.clear();
}

void TrailRenderer::TransformChangedMessage(int /*changeMask*/)
{
    m_Moved = true;
}

void TrailRenderer::SetTime(float time)
{
    m_Time = time;
    SetDirty();
}

void TrailRenderer::SetStartWidth(float width)
{
    m_LineParameters.startWidth = width;
    SetDirty();
}

void TrailRenderer::SetEndWidth(float width)
{
    m_LineParameters.endWidth = width;
    SetDirty();
}

void TrailRenderer::SetMinVertexDistance(float distance)
{
    m_MinVertexDistance = distance;
    SetDirty();
}

// Turns the two-state flag into the three-state field. True raises only the off state, so setting
// it again leaves an armed trail armed. It does not mark the object dirty, which lets Transfer use
// it while reading; SetAutodestruct adds that.
void TrailRenderer::SetAutodestructFromStoredFlag(bool autodestruct)
{
    if (!autodestruct)
        m_Autodestruct = kAutodestructOff;
    else if (m_Autodestruct == kAutodestructOff)
        m_Autodestruct = kAutodestructOn;
}

void TrailRenderer::SetAutodestruct(bool autodestruct)
{
    SetAutodestructFromStoredFlag(autodestruct);
    SetDirty();
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();

    const float now = CurrentGameTime();
    // New points enter at the front, so the oldest is at the back and the loop can stop at the
    // first one still alive. With m_Time 5, a point stamped 2 stays at time 7 and goes at the
    // first update after it.
    while (!m_Times.empty() && m_Times.back() + m_Time < now)
    {
        m_Points.pop_back();
        m_Times.pop_back();
    }

    if (m_Moved)
    {
        Transform* transform = QueryComponent<Transform>();
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        // Compares squares to avoid a root: a minimum distance of 0.1 needs more than 0.01. The
        // distance runs from the last stored point, not from the last update, so small moves add
        // up until one is stored.
        if (m_Points.empty() || SqrMagnitude(position - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_Times.push_front(now);
        }
        // The list cannot be empty here, because an empty one has just received a point. The
        // bounds only grow in this step; a successful Render replaces them.
        MinMaxAABB grown(m_Bounds);
        grown.Encapsulate(m_Points.front());
        m_Bounds = AABB(grown);
    }

    // Needed without a move too, since Render may have replaced m_Bounds after the last update.
    BoundsChanged();

    // Arming waits for three points, so a trail that has not formed yet does not destroy its
    // object.
    if (m_Points.size() > 2)
    {
        SetVisible(true);
        if (m_Autodestruct != kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
    else
    {
        // Asked for once: the trail is updated again every frame until the
        // delayed-call pass gets to the object.
        if (m_Autodestruct == kAutodestructArmed && IsWorldPlaying() && !m_DestroyScheduled)
        {
            DestroyObjectDelayed(GetGameObjectPtr(), kDestroyAtNextPass);
            m_DestroyScheduled = true;
        }
        SetVisible(false);
    }

    // At the front of the queue: the pass running now does not come back to it.
    UpdateManagerState(true);
    m_Moved = false;
}

void TrailRenderer::Render(int /*subsetIndex*/)
{
    const int count = static_cast<int>(m_Points.size());
    if (count < 2)
        return;

    // The copy gives DrawLineStrip one contiguous array and lets the first point be moved without
    // changing the stored sample.
    s_InVerts.assign(m_Points.begin(), m_Points.end());
    // The ribbon starts exactly at the object, wherever it is by now.
    if (Transform* transform = QueryComponent<Transform>())
        s_InVerts[0] = transform->GetPosition();

    // The gradient pointer is lent for this one draw and cleared right after it, on success and
    // failure alike.
    m_LineParameters.gradient = m_Colors.m_Color;
    MinMaxAABB built;
    const bool drawn = DrawLineStrip(m_LineParameters, s_InVerts.data(), count, built);
    m_LineParameters.gradient = nullptr;
    if (!drawn)
        return;

    // Adds the larger width to the extent on each axis: widths 1 and 0.5 add 1. A draw that failed
    // has already returned and keeps the earlier bounds.
    const float grow = std::max(m_LineParameters.startWidth, m_LineParameters.endWidth);
    m_Bounds = AABB(built);
    m_Bounds.m_Extent += Vector3f(grow, grow, grow);
}

void TrailRenderer::GetWorldAABB(AABB& result)
{
    result = m_Bounds;
}

// m_Bounds is kept in world space, so the local box is derived through the inverse of the
// transform's rotation and position; scale is not passed. Without a transform the world box is
// returned unchanged.
void TrailRenderer::GetLocalAABB(AABB& result)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        result = m_Bounds;
        return;
    }
    InverseTransformAABB(m_Bounds, transform->GetRotation(), transform->GetPosition(), result);
}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kSettingFieldMask);
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth", kSettingFieldMask);
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth", kSettingFieldMask);
    transfer.Transfer(m_Colors, "m_Colors", kSettingFieldMask);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    // The stored form is a single flag, so an armed trail is written as true and the armed state
    // itself is not saved.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "m_Autodestruct");
    if (transfer.IsReading())
        SetAutodestructFromStoredFlag(autodestruct);
}

IMPLEMENT_CLASS(TrailRenderer, &TrailRenderer::InitializeClass, &TrailRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

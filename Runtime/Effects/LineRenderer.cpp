/*
 * Keeps a list of points and turns it into a strip at each draw. Changes to the points raise
 * m_LineBoundsDirty, which UpdateRenderer later answers with BoundsChanged. m_UseWorldSpace says
 * which space the points are in, so the two box methods and Render convert them only when they
 * need the other one. The world-space copy goes through a static buffer shared by all line
 * renderers, so two of them must not be drawn at the same time.
 */
#include "Runtime/Effects/LineRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The world-space copy of the points while a line is drawn; keeps its capacity.
std::vector<Vector3f> s_InVerts;
} // namespace

LineRenderer::LineRenderer(ObjectCreationMode mode)
    : Super(mode)
    , m_LineBoundsDirty(false)
    , m_UseWorldSpace(false)
{
    m_Parameters.startWidth = 1.0F;
    m_Parameters.endWidth = 1.0F;
    // There are no points yet, and a line needs two.
    SetVisible(false);
}

LineRenderer::~LineRenderer()
{
}

void LineRenderer::InitializeClass()
{
    // Older data calls the flag "m_WorldSpace".
    SafeBinaryRead::RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::CleanupClass()
{
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading fills m_Positions without going through SetVertexCount, so visibility is worked out
    // again here.
    SetVisible(m_Positions.size() > 1);
    if ((mode & kDidLoadFromDisk) == 0)
        m_LineBoundsDirty = true;
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0.0F, 0.0F, 0.0F));
    m_Positions.push_back(Vector3f(0.0F, 0.0F, 1.0F));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::LineChanged()
{
    m_LineBoundsDirty = true;
    UpdateManagerState(true);
}

void LineRenderer::SetVertexCount(int count)
{
    LineChanged();
    // Existing points survive: going from 2 to 4 keeps both and adds two at the origin. A negative
    // count empties the list.
    m_Positions.resize(count > 0 ? static_cast<size_t>(count) : 0, Vector3f(0.0F, 0.0F, 0.0F));
    SetVisible(count > 1);
    SetDirty();
}

// Only overwrites a point that exists; SetVertexCount has to make room first. With 3 points the
// valid indices are 0 to 2.
void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetDirty();
    LineChanged();
    if (index < 0 || index >= GetVertexCount())
    {
        DebugStringToFile("LineRenderer.SetPosition index out of bounds!", 0, "Runtime/Filters/Misc/LineRenderer", 55,
                          kError, this);
        return;
    }
    m_Positions[static_cast<size_t>(index)] = position;
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    m_UseWorldSpace = useWorldSpace;
    SetDirty();
    LineChanged();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    m_LineBoundsDirty = true;
    SetDirty();
}

// Colours cannot move the box, so the bounds flag is left alone.
void LineRenderer::SetColors(const ColorRGBA32& startColor, const ColorRGBA32& endColor)
{
    m_Parameters.m_StartColor = startColor;
    m_Parameters.m_EndColor = endColor;
    SetDirty();
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (m_LineBoundsDirty)
    {
        // However many points changed since the last update, the bounds are announced once.
        BoundsChanged();
        m_LineBoundsDirty = false;
    }
}

void LineRenderer::GetLocalAABB(AABB& result)
{
    MinMaxAABB box;
    Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace && transform != nullptr)
    {
        // World-space points have to be brought back through the inverse transform. Local ones, or
        // those of a line without a transform, are used as they stand.
        const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
        for (const Vector3f& point : m_Positions)
            box.Encapsulate(worldToLocal.MultiplyPoint3(point));
    }
    else
    {
        for (const Vector3f& point : m_Positions)
            box.Encapsulate(point);
    }
    // No points: the zero box rather than one turned inside out.
    result = box.IsValid() ? AABB(box) : AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

void LineRenderer::GetWorldAABB(AABB& result)
{
    MinMaxAABB box;
    Transform* transform = QueryComponent<Transform>();
    if (!m_UseWorldSpace && transform != nullptr)
    {
        // Each point is converted before it is added; turning a finished local box would give a
        // looser one under rotation.
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
        for (const Vector3f& point : m_Positions)
            box.Encapsulate(localToWorld.MultiplyPoint3(point));
    }
    else
    {
        for (const Vector3f& point : m_Positions)
            box.Encapsulate(point);
    }
    result = box.IsValid() ? AABB(box) : AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

void LineRenderer::Render(int /*subsetIndex*/)
{
    const int count = GetVertexCount();
    if (count < 2)
        return;

    s_InVerts.clear();
    Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace || transform == nullptr)
    {
        s_InVerts.assign(m_Positions.begin(), m_Positions.end());
    }
    else
    {
        // DrawLineStrip applies only the world-to-camera matrix, so the object's own transform
        // must already be in the points.
        for (const Vector3f& point : m_Positions)
            s_InVerts.push_back(transform->TransformPoint(point));
    }

    // The box the build fills is not the line's: its bounds come from the points.
    MinMaxAABB built;
    // m_Parameters also carries the camera matrix and output pointers during the build. Its
    // gradient stays null here, so the start and end colours are used. A false result just means
    // no line in this draw, as nothing is kept for the next one.
    DrawLineStrip(m_Parameters, s_InVerts.data(), count, built);
}

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kSettingFieldMask);
    transfer.Transfer(m_Parameters, "m_Parameters", kSettingFieldMask);
    // This name is the target of the conversion registered in InitializeClass; renaming one means
    // renaming the other.
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

IMPLEMENT_CLASS(LineRenderer, &LineRenderer::InitializeClass, &LineRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

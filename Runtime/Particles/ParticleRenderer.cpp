/*
 * Draws the particles of the emitter on the same game object as camera-dependent quads, built anew
 * in each render call. The emitter's frame update queues the renderer, UpdateRenderer then settles
 * visibility and bounds from the particle store, and Render turns each particle into four
 * view-space vertices in the device's dynamic buffer. The emitter owns the particles, but the
 * sorted mode reorders its arrays in place. The texture-sheet rectangles are derived from the tile
 * settings on load and activation, so they must be rebuilt before new tile counts show in the
 * drawing.
 */
#include "Runtime/Particles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"
#include "Runtime/Shaders/Shader.h"

// "UV Animation": "x Tile", "y Tile", "cycles".
template<>
struct SerializeTraits<UVAnimation> : SerializeTraitsBase<UVAnimation>
{
    static const char* GetTypeString(const void* = nullptr) { return "UVAnimation"; }
    static bool MightContainPPtr() { return false; }

    template<class TransferFunction>
    static void Transfer(UVAnimation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.xTile, "x Tile", kSettingFieldMask);
        transfer.Transfer(data.yTile, "y Tile", kSettingFieldMask);
        transfer.Transfer(data.cycles, "cycles", kSettingFieldMask);
    }
};

namespace
{
// One particle corner as written into the dynamic buffer (channel mask 15).
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
// 12 + 12 + 4 + 8 bytes. Render writes these structs straight into the mapped chunk, so padding or
// an extra field would shift each vertex after the first.
static_assert(sizeof(ParticleVertex) == 36, "a particle vertex is 36 bytes");

enum
{
    kParticleVertexChannels = (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelColor) |
                              (1 << kShaderChannelTexCoord0)
};
static_assert(kParticleVertexChannels == 15, "position, normal, colour and first texture coordinate");
static_assert(DynamicVBO::kDrawQuads == 2, "four vertices per quad");

// Below this squared speed a particle has no direction to stretch along.
const float kMinStretchSqrVelocity = 0.00001F;
// Below this squared length the forward-stretched quad's screen direction is
// replaced by (1, 0).
const float kMinForwardSqrLength = 0.00001F;
// Frame timing runs in 1/1026 s rather than the energy unit of 1/1024 s, so
// that a particle at full life stays in the first frame.
const float kFrameEnergyUnitsPerSecond = 1026.0F;
// The frame position is clamped into this range before it becomes an int.
const float kMaxFramePosition = 1073741824.0F;

// The sorted mode's view depths, shared by every particle renderer: grown to
// the largest system sorted, never shrunk, freed at clean-up.
std::vector<float> s_SortDepths;

float ClampFramePosition(float position)
{
    // The negated comparison also catches NaN, which a plain less-than would let through to
    // std::min and on to an undefined conversion to int.
    if (!(position > -kMaxFramePosition))
        return position != position ? 0.0F : -kMaxFramePosition;
    return std::min(position, kMaxFramePosition);
}

// The x and y of a x b scaled to `width`; zero where the cross product has no
// x and y.
Vector2f Calculate2DLineExtrusion(const Vector3f& a, const Vector3f& b, float width)
{
    // Render passes the streak's head as `a` and head minus tail as `b`. In view space the camera
    // sits at the origin, so the cross product is perpendicular to both the line of sight and the
    // streak. With a head at (0, 0, -10), a direction of (1, 0, 0) and a width of 0.5, the cross
    // product is (0, -10, 0) and the result about (0, -0.5).
    const Vector3f cross = Cross(a, b);
    const float scale = width * FastInvSqrt(cross.x * cross.x + cross.y * cross.y);
    return Vector2f(cross.x * scale, cross.y * scale);
}

float EvaluateCurve(const AnimationCurve& curve, float time)
{
    return curve.Evaluate(time);
}

// The billboard square of side `size` (already limited) around p.
void SquareCorners(const Vector3f& p, float size, Vector3f corners[4])
{
    // The order is upper left, upper right, lower right, lower left. It must match the order of
    // the texture coordinates in Render, or the image appears turned or mirrored.
    const float h = size * 0.5F;
    corners[0] = Vector3f(p.x - h, p.y + h, p.z);
    corners[1] = Vector3f(p.x + h, p.y + h, p.z);
    corners[2] = Vector3f(p.x + h, p.y - h, p.z);
    corners[3] = Vector3f(p.x - h, p.y - h, p.z);
}

// Mode and curve use are folded into one value before the particle loop. The two stretched rules
// have no curve variant, so the width, height and rotation curves have no effect on them.
enum CornerRule
{
    kRuleBillboard,
    kRuleBillboardCurves,
    kRuleOriented,
    kRuleOrientedCurves,
    kRuleStretched,
    kRuleStretchedForward
};
} // namespace

ParticleRenderer::ParticleRenderer(ObjectCreationMode mode)
    : Super(mode)
    , m_StretchParticles(kBillboard)
    , m_LengthScale(2.0F)
    , m_VelocityScale(0.0F)
    , m_MaxParticleSize(0.25F)
    , m_CameraVelocityScale(0.0F)
    , m_NumUVFrames(0)
{
    // Hidden until UpdateRenderer finds particles in the emitter.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
}

void ParticleRenderer::InitializeClass()
{
}

void ParticleRenderer::CleanupClass()
{
    // Swapping with an empty temporary gives the storage back; clear() would keep the capacity.
    std::vector<float>().swap(s_SortDepths);
}

// Restores the same defaults as the constructor and empties the curves. The rectangle table is
// left as it is until GenerateUVFrames runs again.
void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0F;
    m_VelocityScale = 0.0F;
    m_MaxParticleSize = 0.25F;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0F;
    m_HeightCurve = AnimationCurve();
    m_WidthCurve = AnimationCurve();
    m_RotationCurve = AnimationCurve();
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the tile counts are serialized, not the rectangles, so the table has to be derived
    // again after the settings have arrived.
    GenerateUVFrames();
}

void ParticleRenderer::Activate()
{
    // The emitter's frame update queues the renderer; activation does not.
    GenerateUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MaxParticleSize <= 0.0F)
        m_MaxParticleSize = 0.0F;
    m_UVAnimation.xTile = std::clamp(m_UVAnimation.xTile, 1, kMaxUVTiles);
    m_UVAnimation.yTile = std::clamp(m_UVAnimation.yTile, 1, kMaxUVTiles);
    if (m_UVAnimation.cycles <= 0.0F)
        m_UVAnimation.cycles = 0.0F;
}

void ParticleRenderer::GenerateUVFrames()
{
    // The lower limit of 1 keeps the divisions by columns and rows defined. The clamped counts are
    // written back to the settings, so they are also what is saved later.
    m_UVAnimation.xTile = std::clamp(m_UVAnimation.xTile, 1, kMaxUVTiles);
    m_UVAnimation.yTile = std::clamp(m_UVAnimation.yTile, 1, kMaxUVTiles);
    const int columns = m_UVAnimation.xTile;
    const int rows = m_UVAnimation.yTile;
    const int count = columns * rows;
    if (count == 1)
    {
        // One frame is the whole texture.
        m_NumUVFrames = 0;
        // A frame count of 0 makes Render skip the frame arithmetic and use the rectangle from 0
        // to 1.
        m_UVFrames.clear();
        return;
    }

    const float width = 1.0F / static_cast<float>(columns);
    const float height = 1.0F / static_cast<float>(rows);
    m_UVFrames.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
    {
        // Frames run left to right from the top row down, while v grows upwards, hence the row is
        // subtracted from the top. With 4 columns and 2 rows, frame 0 starts at (0, 0.5), and
        // frame 5 is row 1, column 1 and starts at (0.25, 0), each 0.25 wide and 0.5 high.
        const int row = i / columns;
        const int column = i - row * columns;
        m_UVFrames[static_cast<size_t>(i)] =
            Rectf(static_cast<float>(column) / static_cast<float>(columns),
                  (1.0F - height) - static_cast<float>(row) / static_cast<float>(rows), width, height);
    }
    m_NumUVFrames = count;
}

// Replaces the generated table with the caller's rectangles, without touching the tile settings.
// They last until the next load or activation, when GenerateUVFrames overwrites them. A null
// pointer or a negative count empties the table, which means the whole texture.
void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    if (frames == nullptr || count < 0)
        count = 0;
    m_UVFrames.assign(frames, frames + count);
    m_NumUVFrames = count;
}

void ParticleRenderer::SetWidthCurve(const AnimationCurve& curve)
{
    m_WidthCurve = curve;
    // Invalidating comes after the copy, so it acts on the curve just stored and not on the one it
    // replaces. The height and rotation setters keep the same order.
    m_WidthCurve.InvalidateCache();
    SetDirty();
}

void ParticleRenderer::SetHeightCurve(const AnimationCurve& curve)
{
    m_HeightCurve = curve;
    m_HeightCurve.InvalidateCache();
    SetDirty();
}

void ParticleRenderer::SetRotationCurve(const AnimationCurve& curve)
{
    m_RotationCurve = curve;
    m_RotationCurve.InvalidateCache();
    SetDirty();
}

// The emitter calls this as the last step of its frame, after the animator and the collider have
// worked on the particles. It only queues the renderer; the particle store is first read in
// UpdateRenderer.
void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

void ParticleRenderer::UpdateRenderer()
{
    // The bounds are refreshed only while there are particles, since an empty system is hidden
    // anyway. Without an emitter the renderer undoes the manager state that UpdateParticleRenderer
    // set.
    if (ParticleEmitter* emitter = QueryComponent<ParticleEmitter>())
    {
        const bool hasParticles = emitter->GetParticleCount() > 0;
        SetVisible(hasParticles);
        if (hasParticles)
            BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const
{
    const ParticleArray& particles = emitter.GetParticles();
    const ParticlePositions& positions = emitter.GetPositions();
    const size_t count = std::min(particles.size(), positions.size());
    for (size_t i = 0; i < count; i++)
    {
        const Particle& particle = particles[i];
        const float sqrVelocity = SqrMagnitude(particle.velocity);
        if (sqrVelocity > kMinStretchSqrVelocity)
        {
            // A factor on the velocity, not a distance: the tail lies speed * m_VelocityScale +
            // m_LengthScale * size behind the particle. At speed 4, size 0.5, length scale 2 and
            // velocity scale 0.1 the factor is about 0.35 and the tail 1.4 units long. Render uses
            // the same formula, so a change to one needs the same change in the other.
            const float length = m_VelocityScale + m_LengthScale * particle.size * FastInvSqrt(sqrVelocity);
            bounds.Encapsulate(positions[i] - particle.velocity * length);
        }
    }
}

// Returns false without an emitter or without a single position, and the callers then use an empty
// box at the origin. The box is in the space that `worldSpace` reports.
bool ParticleRenderer::CalculateParticleBounds(MinMaxAABB& bounds, bool& worldSpace) const
{
    const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    if (emitter == nullptr)
        return false;
    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    // This is the copy taken at the emitter's last frame update, not the current setting, so it
    // agrees with the frame that last moved the particles.
    worldSpace = info.useWorldSpace;
    bounds = info.aabb;
    // Particles added one by one by scripts leave the box as it was, which
    // may still be empty: the positions themselves then bound the system.
    // This comes before the tails are added, which alone would make the box
    // valid without holding a single particle.
    if (!bounds.IsValid())
    {
        for (const Vector3f& position : emitter->GetPositions())
            bounds.Encapsulate(position);
        if (!bounds.IsValid())
            return false;
    }
    if (m_StretchParticles == kStretched)
        AdjustBoundsForStretch(*emitter, bounds);
    // Positions are particle centres, so each face moves out by half the largest size: a size of 2
    // adds 1 on each side.
    const float grow = info.maxParticleSize * 0.5F;
    const Vector3f expand(grow, grow, grow);
    bounds.m_Min -= expand;
    bounds.m_Max += expand;
    return true;
}

void ParticleRenderer::GetWorldAABB(AABB& result)
{
    MinMaxAABB bounds;
    bool worldSpace = true;
    if (!CalculateParticleBounds(bounds, worldSpace))
    {
        result.SetCenterAndExtent(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    const AABB box(bounds);
    const Transform* transform = QueryComponent<Transform>();
    // Locally simulated particles are placed by rotation and position only. Render leaves the
    // transform's scale out as well, and the two must agree for the box to lie where the quads are
    // drawn.
    if (worldSpace || transform == nullptr)
        result = box;
    else
        TransformAABB(box, transform->GetRotation(), transform->GetPosition(), result);
}

void ParticleRenderer::GetLocalAABB(AABB& result)
{
    MinMaxAABB bounds;
    bool worldSpace = true;
    if (!CalculateParticleBounds(bounds, worldSpace))
    {
        result.SetCenterAndExtent(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    const AABB box(bounds);
    const Transform* transform = QueryComponent<Transform>();
    // The mirror case of GetWorldAABB: here it is the world-space simulation that needs
    // converting, again without scale.
    if (!worldSpace || transform == nullptr)
        result = box;
    else
        InverseTransformAABB(box, transform->GetRotation(), transform->GetPosition(), result);
}

void ParticleRenderer::Render(int /*subsetIndex*/)
{
    ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    if (emitter == nullptr)
        return;
    // References to the emitter's own arrays, because the sorted mode swaps entries in them. Index
    // i ties a position to its particle, so both arrays have to be reordered together.
    ParticleArray& particles = emitter->GetParticles();
    ParticlePositions& positions = emitter->GetPositions();
    const int count = static_cast<int>(std::min(particles.size(), positions.size()));
    if (count == 0)
        return;
    // A mode read from data or set by a script may be anything: only the six
    // known modes have corners.
    if (m_StretchParticles < kBillboard || m_StretchParticles > kVerticalBillboard)
        return;

    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;

    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    const int mode = m_StretchParticles;

    // The axes of the oriented modes, in the particles' space.
    Vector3f up(0.0F, 0.0F, 1.0F);
    Vector3f right(1.0F, 0.0F, 0.0F);
    // The horizontal mode keeps the fixed axes and lies flat in the xz plane. The vertical mode
    // stays upright along y and turns only about that axis to follow the camera.
    if (mode == kVerticalBillboard)
    {
        up = Vector3f(0.0F, 1.0F, 0.0F);
        const Transform* cameraTransform = camera->QueryComponent<Transform>();
        const Quaternionf cameraRotation =
            cameraTransform != nullptr ? cameraTransform->GetRotation() : Quaternionf::identity();
        // A camera looking along (0, 0, 1) gives a right axis of (1, 0, 0). Looking straight up or
        // down makes the cross product zero, which is why the normalization is the safe one.
        const Vector3f forward = cameraRotation * Vector3f(0.0F, 0.0F, 1.0F);
        right = NormalizeSafe(Cross(up, forward));
    }

    // From the particles' space into view space, and the camera's velocity in
    // the particles' space.
    Matrix4x4f view = camera->GetWorldToCameraMatrix();
    Vector3f cameraVelocity = camera->GetVelocity();
    if (!info.useWorldSpace)
    {
        if (const Transform* transform = QueryComponent<Transform>())
        {
            // The product applies its right-hand matrix first: particle space to world, then world
            // to view. Vertices can then be computed from the stored positions in one step in
            // either simulation space.
            view = view * transform->GetLocalToWorldMatrixNoScale();
            cameraVelocity = transform->InverseTransformDirection(cameraVelocity);
        }
    }

    // A quad at view depth z is at most k * z wide.
    float k = -camera->CalculateFarPlaneWorldSpaceLength() * m_MaxParticleSize;
    // View depth is negative in front of the camera, so the minus sign in k makes the limit
    // positive there. For a perspective camera with a far plane length of 200 at distance 100 and
    // a maximum size of 0.25, k is -0.5. A particle at z = -10 is then at most 5 wide, a quarter
    // of the 20 units visible at that depth.
    if (!camera->GetOrthographic())
        k /= camera->GetFar();

    if (mode == kSortedBillboard)
    {
        if (s_SortDepths.size() < static_cast<size_t>(count))
            s_SortDepths.resize(static_cast<size_t>(count));
        float* depth = s_SortDepths.data();
        // The view matrix's z row without its translation, which would add the same amount to each
        // depth and so cannot change the order.
        const Vector3f depthRow(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
        for (int i = 0; i < count; i++)
            depth[i] = Dot(depthRow, positions[static_cast<size_t>(i)]);
        // Adjacent swaps, kept in the store: the next frame starts nearly sorted.
        int j = 0;
        while (j < count - 1)
        {
            // Ascending depth puts the farthest particle first, since -20 comes before -5, so
            // quads are drawn back to front as blending needs.
            if (depth[j] > depth[j + 1])
            {
                std::swap(depth[j], depth[j + 1]);
                std::swap(positions[static_cast<size_t>(j)], positions[static_cast<size_t>(j + 1)]);
                std::swap(particles[static_cast<size_t>(j)], particles[static_cast<size_t>(j + 1)]);
                // After a swap the walk steps back to compare the moved entry with its new
                // neighbour, and at the start it goes forward instead. Depths -5, -8, -20 become
                // -8, -5, -20, then -8, -20, -5, then -20, -8, -5. An ordered store costs one
                // pass, a reversed one a quadratic number of swaps.
                j = j > 0 ? j - 1 : j + 1;
            }
            else
                j++;
        }
    }

    // Texture-sheet timing.
    const int numFrames = std::min(m_NumUVFrames, static_cast<int>(m_UVFrames.size()));
    const float cycles = m_UVAnimation.cycles;
    const int totalFrames = static_cast<int>(ClampFramePosition(cycles * static_cast<float>(numFrames)));
    // Frames per energy unit. With 4 frames, 1 cycle and a maxEnergy of 3 s, a full life of 3072
    // units gives 3072 * 4 / 3078, just under 4, which truncates to 3. Counting 1024 units per
    // second would give exactly 4 and push a new particle one frame before the first.
    const float frameRate = static_cast<float>(numFrames) * cycles / (info.maxEnergy * kFrameEnergyUnitsPerSecond);
    // Without a life to measure (maxEnergy 0) every particle shows frame 0.
    const bool frameRateDefined = std::isfinite(frameRate);

    // The sort above keeps the store ordered whatever happens from here on:
    // without a device or a shader to draw with, only the drawing is skipped.
    GfxDevice* device = GetGfxDevicePtr();
    Shader* shader = Shader::s_CurrentShader;
    const ChannelAssigns* channels = shader != nullptr ? shader->GetChannels() : nullptr;
    if (device == nullptr || channels == nullptr)
        return;
    DynamicVBO& vbo = device->GetDynamicVBO();
    const uint32_t vertexCount = static_cast<uint32_t>(count) * 4;
    void* chunk = nullptr;
    // A refused chunk skips this draw only; the particles and their sorted order are kept for the
    // next one.
    if (!vbo.GetChunk(kParticleVertexChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &chunk, nullptr))
        return;
    ParticleVertex* out = static_cast<ParticleVertex*>(chunk);

    const bool anyCurve = m_HeightCurve.IsValid() || m_WidthCurve.IsValid() || m_RotationCurve.IsValid();
    CornerRule rule;
    switch (mode)
    {
    case kBillboard:
    case kSortedBillboard: rule = anyCurve ? kRuleBillboardCurves : kRuleBillboard; break;
    case kHorizontalBillboard:
    case kVerticalBillboard: rule = anyCurve ? kRuleOrientedCurves : kRuleOriented; break;
    case kStretchedForward: rule = kRuleStretchedForward; break;
    // Only kStretched arrives here, as values outside the known modes have already returned above.
    default: rule = kRuleStretched; break;
    }

    const bool hasHeightCurve = m_HeightCurve.IsValid();
    const bool hasWidthCurve = m_WidthCurve.IsValid();
    const bool hasRotationCurve = m_RotationCurve.IsValid();
    const bool swapRedBlue = gGraphicsCaps.needsColorSwap;
    const float inverseMaxEnergy = 1.0F / info.maxEnergy;
    const Vector3f normal(0.0F, 0.0F, 1.0F);

    // Each pass must write exactly four vertices. Skipping a particle here would leave unwritten
    // vertices in the chunk, because vertexCount was fixed from the full count.
    for (int i = 0; i < count; i++)
    {
        const Particle& particle = particles[static_cast<size_t>(i)];
        const Vector3f& position = positions[static_cast<size_t>(i)];
        const Vector3f p = view.MultiplyPoint3(position);
        const float size = particle.size;
        Vector3f corners[4];

        if (rule == kRuleBillboard)
            SquareCorners(p, std::min(size, k * p.z), corners);
        else if (rule == kRuleOriented)
        {
            // The limit is taken at the centre's depth and shared by all four corners, so a tilted
            // quad keeps its square shape in space.
            const float h = std::min(size, k * p.z) * 0.5F;
            const Vector3f r = right * h;
            const Vector3f u = up * h;
            corners[0] = view.MultiplyPoint3(position - r + u);
            corners[1] = view.MultiplyPoint3(position + r + u);
            corners[2] = view.MultiplyPoint3(position + r - u);
            corners[3] = view.MultiplyPoint3(position - r - u);
        }
        else if (rule == kRuleBillboardCurves || rule == kRuleOrientedCurves)
        {
            // The age: 0 at a full life, 1 at death.
            float age = 1.0F - static_cast<float>(particle.energy) * kSecondsPerEnergyUnit * inverseMaxEnergy;
            // A maxEnergy of 0 makes the inverse infinite and the age infinite or NaN; the curves
            // are then read at their start.
            if (!std::isfinite(age))
                age = 0.0F;
            // The curve holds degrees: a value of 90 becomes 90 / 360 * 2 * pi, a quarter turn.
            const float angle = hasRotationCurve ? EvaluateCurve(m_RotationCurve, age) / 360.0F * 2.0F * kPI : 0.0F;
            const bool billboard = rule == kRuleBillboardCurves;
            // Without a width curve the neutral value is used, 1 where the curve multiplies the
            // size and 0 where it is added.
            const float widthValue = hasWidthCurve ? EvaluateCurve(m_WidthCurve, age) : (billboard ? 1.0F : 0.0F);
            // Without a curve of its own the height follows the width, so a width curve alone
            // scales the quad evenly.
            const float heightValue = hasHeightCurve ? EvaluateCurve(m_HeightCurve, age) : widthValue;
            const float limit = k * p.z;
            // Billboards scale the size by the curves; oriented quads add them to it.
            const float w = std::min(billboard ? widthValue * size : widthValue + size, limit) * 0.5F;
            const float h = std::min(billboard ? heightValue * size : heightValue + size, limit) * 0.5F;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // The four corners of a w by h half-extent rectangle, rotated clockwise for a positive
            // angle. With w = h = 1 and 90 degrees, the upper left corner (-1, 1) moves to (1, 1).
            const Vector2f offsets[4] = {
                Vector2f(-w * c + h * s, w * s + h * c), Vector2f(w * c + h * s, -w * s + h * c),
                Vector2f(w * c - h * s, -w * s - h * c), Vector2f(-w * c - h * s, w * s - h * c)};
            for (int corner = 0; corner < 4; corner++)
            {
                if (billboard)
                    corners[corner] = Vector3f(p.x + offsets[corner].x, p.y + offsets[corner].y, p.z);
                else
                    corners[corner] =
                        view.MultiplyPoint3(position + right * offsets[corner].x + up * offsets[corner].y);
            }
        }
        else
        {
            // Taking away a share of the camera's motion makes the streak follow the movement seen
            // from the camera: a scale of 0 uses the particle's own velocity, 1 the velocity
            // relative to the camera.
            const Vector3f velocity = particle.velocity - cameraVelocity * m_CameraVelocityScale;
            const float sqrVelocity = SqrMagnitude(velocity);
            if (sqrVelocity <= kMinStretchSqrVelocity)
            {
                // Nothing to stretch along: the particle is a square of its size.
                SquareCorners(p, std::min(size, k * p.z), corners);
            }
            else
            {
                const float length = m_VelocityScale + m_LengthScale * size * FastInvSqrt(sqrVelocity);
                const Vector3f& head = p;
                if (rule == kRuleStretched)
                {
                    const Vector3f tail = view.MultiplyPoint3(position - velocity * length);
                    // The stretched quad is limited by the depth of its tail, the forward one
                    // below by the depth of the particle itself.
                    const float width = std::min(size, k * tail.z);
                    const Vector2f e = Calculate2DLineExtrusion(head, head - tail, width * 0.5F);
                    // The leading end gets the smaller u and the trailing end the larger one. The
                    // forward variant keeps this, with `fore` as the leading end and the particle
                    // as the trailing one.
                    corners[0] = Vector3f(head.x + e.x, head.y + e.y, head.z);
                    corners[1] = Vector3f(tail.x + e.x, tail.y + e.y, tail.z);
                    corners[2] = Vector3f(tail.x - e.x, tail.y - e.y, tail.z);
                    corners[3] = Vector3f(head.x - e.x, head.y - e.y, head.z);
                }
                else
                {
                    const Vector3f fore = view.MultiplyPoint3(position + velocity * length);
                    Vector2f d(head.x - fore.x, head.y - fore.y);
                    float sqrLength = d.x * d.x + d.y * d.y;
                    if (sqrLength < kMinForwardSqrLength)
                    {
                        // A streak seen end on has almost no extent on screen. The fixed direction
                        // avoids dividing by a length near zero and still gives the quad its
                        // width.
                        d = Vector2f(1.0F, 0.0F);
                        sqrLength = 1.0F;
                    }
                    const float width = std::min(size, k * head.z);
                    const float scale = width * 0.5F / std::sqrt(sqrLength);
                    // The direction turned by 90 degrees and scaled to half the width. For d = (3,
                    // 4) and a width of 2 the scale is 0.2 and e is (-0.8, 0.6), which has length
                    // 1.
                    const Vector2f e(-d.y * scale, d.x * scale);
                    corners[0] = Vector3f(fore.x + e.x, fore.y + e.y, fore.z);
                    corners[1] = Vector3f(head.x + e.x, head.y + e.y, head.z);
                    corners[2] = Vector3f(head.x - e.x, head.y - e.y, head.z);
                    corners[3] = Vector3f(fore.x - e.x, fore.y - e.y, fore.z);
                }
            }
        }

        // The texture rectangle: the whole texture, or the frame of the
        // particle's remaining life.
        float uMin = 0.0F;
        float vMin = 0.0F;
        float uMax = 1.0F;
        float vMax = 1.0F;
        if (numFrames > 0)
        {
            uint32_t frame = 0;
            if (frameRateDefined)
            {
                const int elapsed =
                    static_cast<int>(ClampFramePosition(static_cast<float>(particle.energy) * frameRate));
                // Despite its name, `elapsed` counts the frames still to come, as it is taken from
                // the remaining energy. With 4 frames, 2 cycles and a maxEnergy of 3 s,
                // totalFrames is 8. A full life gives 8 - 7 - 1 = 0, and half a life gives 8 - 3 -
                // 1 = 4, the first frame of the second cycle.
                const int64_t index = static_cast<int64_t>(totalFrames) - elapsed - 1;
                // A particle with more life than maxEnergy can make the index negative. The
                // unsigned remainder still lands within the table, where a signed one would not:
                // with 4 frames, -1 becomes frame 3.
                frame = static_cast<uint32_t>(index) % static_cast<uint32_t>(numFrames);
            }
            // numFrames is never larger than the table, so the remainder is a valid index even if
            // the stored count and the table differ.
            const Rectf& rect = m_UVFrames[frame];
            uMin = rect.x;
            vMin = rect.y;
            uMax = rect.x + rect.width;
            vMax = rect.y + rect.height;
        }

        // A copy, so that the red and blue swap for the device does not reach the stored particle
        // and flip its colour again at each draw.
        ColorRGBA32 color = particle.color;
        if (swapRedBlue)
            std::swap(color.r, color.b);

        const Vector2f uvs[4] = {Vector2f(uMin, vMax), Vector2f(uMax, vMax), Vector2f(uMax, vMin),
                                 Vector2f(uMin, vMin)};
        for (int corner = 0; corner < 4; corner++)
        {
            out->position = corners[corner];
            out->normal = normal;
            out->color = color;
            out->uv = uvs[corner];
            out++;
        }
    }

    // The chunk is given back after the last write and before the draw, with the vertex count it
    // was requested for. `out` must not be used from here on.
    vbo.ReleaseChunk(vertexCount, 0);
    // The vertices are in view space already.
    device->SetIdentityMatrix();
    vbo.DrawChunk(*channels);
}

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    // Stored as a plain value without a range check, which is why Render tests the mode before
    // using it.
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kSettingFieldMask);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kSettingFieldMask);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_HeightCurve, "m_HeightCurve", kHideInEditorMask);
    transfer.Transfer(m_WidthCurve, "m_WidthCurve", kHideInEditorMask);
    transfer.Transfer(m_RotationCurve, "m_RotationCurve", kHideInEditorMask);
    // Version 1 data holds a single tile count, which goes into xTile; yTile and cycles keep the
    // values they had.
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(m_UVAnimation, "UV Animation");
}

IMPLEMENT_CLASS(ParticleRenderer, &ParticleRenderer::InitializeClass, &ParticleRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

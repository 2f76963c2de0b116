/*
 * Exercises how a list of points becomes a camera-facing triangle strip, first by calling the
 * strip builder directly, then through the line and trail renderers, and last through the GL calls
 * they record. The builder tests pass hand-made points and a camera matrix and compare vertices,
 * colours and bounds. The renderer tests work on live game objects, where changes to the scene
 * show up after an update pass, and send objects through the serialized form and back. Trail tests
 * also depend on a game clock, a playing flag and a hooked delayed-call manager, which their
 * fixture sets up before the object and takes down after it. The drawing tests need a current
 * camera and an active shader pass before Render is called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Effects/LineBuilder.h"
#include "Runtime/Effects/LineRenderer.h"
#include "Runtime/Effects/TrailRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Effects/DrawnVertexCapture.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// ---------------------------------------------------------------------------
// The strip builder

struct BuiltLine
{
    // Two per input point, in strip order, once Build has taken the guard off.
    std::vector<LineVertex> vertices;
    // Starts as a default box and is grown by the builder through the pointer Build hands it.
    MinMaxAABB bounds;
};

// Builds the points' strip under the camera matrix into a buffer of its own,
// with a guard vertex past the end that must stay untouched.
BuiltLine Build(LineParameters parameters, const std::vector<Vector3f>& points, const Matrix4x4f& camera)
{
    BuiltLine built;
    // Each point yields two vertices, and the one extra is the guard: 5 points give 11 slots, of
    // which the builder may fill 0 to 9.
    built.vertices.resize(points.size() * 2 + 1);
    LineVertex& guard = built.vertices.back();
    guard.position = Vector3f(-7.0F, -7.0F, -7.0F);
    // The parameters came in by value, so pointing them at this call's buffer and bounds leaves
    // the caller's copy without pointers to locals.
    parameters.outVertices = built.vertices.data();
    parameters.bounds = &built.bounds;
    parameters.cameraMatrix = camera;
    Build3DLine(&parameters, points.data(), static_cast<int>(points.size()));
    // Non-fatal, so the strip is still returned and the caller's own checks run as well. Only the
    // guard's x is compared, which is enough as long as no test builds a vertex at x = -7.
    EXPECT_EQ(-7.0F, built.vertices.back().position.x) << "written past 2 x n vertices";
    // Drops the guard so that size() is exactly twice the point count, which callers rely on when
    // they use back() as the last real vertex. The guard reference above is dead from here on.
    built.vertices.pop_back();
    return built;
}

// Stands in for a camera matrix that moves points without turning them, so expected camera-space
// positions can be worked out by adding the offset.
Matrix4x4f Translation(const Vector3f& offset)
{
    Matrix4x4f m;
    m.SetTranslate(offset);
    return m;
}

void ExpectVertex(const LineVertex& v, const Vector3f& position, float u, float texV, const char* what)
{
    // The checks below report this helper's lines, so the trace is what tells which vertex of the
    // calling test failed.
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(position.x, v.position.x);
    EXPECT_FLOAT_EQ(position.y, v.position.y);
    EXPECT_FLOAT_EQ(position.z, v.position.z);
    EXPECT_FLOAT_EQ(u, v.uv.x);
    EXPECT_FLOAT_EQ(texV, v.uv.y);
}

// Colours are compared as text so that a failure prints all four channels as numbers, for instance
// "0,0,254,255". std::to_string takes the channels as integers, whereas streaming an unsigned char
// would print a character.
std::string Text(const ColorRGBA32& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// Points one unit apart from the origin on, so n points end at x = n - 1. With the camera offset
// along z, such a line is widened purely along y.
std::vector<Vector3f> PointsAlongX(int count)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; i++)
        points.push_back(Vector3f(static_cast<float>(i), 0.0F, 0.0F));
    return points;
}

TEST(LineBuilder, TwoPointsGiveTheWidthsTexCoordsAndOrderOfTheStrip)
{
    LineParameters parameters;
    // Different widths at the ends show the taper: half of 1 gives y = 0.5 and -0.5 at the first
    // point, half of 3 gives 1.5 and -1.5 at the last.
    parameters.startWidth = 1.0F;
    parameters.endWidth = 3.0F;
    parameters.m_StartColor = ColorRGBA32(255, 0, 0, 255);
    parameters.m_EndColor = ColorRGBA32(0, 0, 255, 255);
    // The camera sits 5 in front of the line: in camera space it runs from
    // (0, 0, 5) to (2, 0, 5), so the strip is widened along y.
    const BuiltLine line = Build(parameters, {Vector3f(0, 0, 0), Vector3f(2, 0, 0)}, Translation(Vector3f(0, 0, 5)));
    ASSERT_EQ(4u, line.vertices.size());
    ExpectVertex(line.vertices[0], Vector3f(0, 0.5F, 5), 0, 1, "first point, minus side");
    ExpectVertex(line.vertices[1], Vector3f(0, -0.5F, 5), 0, 0, "first point, plus side");
    ExpectVertex(line.vertices[2], Vector3f(2, 1.5F, 5), 1, 1, "last point, minus side");
    ExpectVertex(line.vertices[3], Vector3f(2, -1.5F, 5), 1, 0, "last point, plus side");

    EXPECT_EQ(Text(parameters.m_StartColor), Text(line.vertices[0].color));
    EXPECT_EQ(Text(line.vertices[0].color), Text(line.vertices[1].color));
    // The last point stays just inside the pair of keys: 255/256 of the way.
    EXPECT_EQ(Text(Lerp(parameters.m_StartColor, parameters.m_EndColor, 255)), Text(line.vertices[3].color));
    // The same value written out, so the check doesn't rest on Lerp alone: blue is 255 * 255 /
    // 256, which truncates to 254, and what is left of red falls below 1 and becomes 0.
    EXPECT_EQ(Text(ColorRGBA32(0, 0, 254, 255)), Text(line.vertices[3].color));

    // The bounds grow by the input points, not the camera-space ones.
    EXPECT_EQ(Vector3f(0, 0, 0), line.bounds.GetMin());
    // The y range stays at 0 although the strip reaches 1.5 to each side, so the builder leaves
    // the width out of the bounds.
    EXPECT_EQ(Vector3f(2, 0, 0), line.bounds.GetMax());
}

TEST(LineBuilder, OneColourAtBothEndsColoursEveryVertexExactly)
{
    LineParameters parameters;
    // Four different channel values, so swapped channels would show, and an interpolation that
    // rounds away from equal ends would show as an off-by-one.
    const ColorRGBA32 colour(10, 200, 30, 77);
    parameters.m_StartColor = colour;
    parameters.m_EndColor = colour;
    const BuiltLine line = Build(parameters, PointsAlongX(7), Translation(Vector3f(0, 0, 5)));
    for (size_t i = 0; i < line.vertices.size(); i++)
        EXPECT_EQ(Text(colour), Text(line.vertices[i].color)) << "vertex " << i;
}

TEST(LineBuilder, GradientKeysAreSpacedFromFirstPointToLast)
{
    // Five keys for five points put each point on a key. The last key also drops alpha to 0, so
    // alpha has to be interpolated together with the colour.
    const ColorRGBA32 keys[5] = {ColorRGBA32(0, 0, 0, 255), ColorRGBA32(64, 0, 0, 255), ColorRGBA32(128, 0, 0, 255),
                                 ColorRGBA32(192, 0, 0, 255), ColorRGBA32(255, 0, 0, 0)};
    LineParameters parameters;
    // The line's own colours give way to the keys.
    parameters.m_StartColor = ColorRGBA32(0, 255, 0, 255);
    parameters.m_EndColor = ColorRGBA32(0, 255, 0, 255);
    // A non-null gradient is what switches the builder from the start and end colours to the keys.
    // It is a plain pointer, so the array has to outlive the call to Build.
    parameters.gradient = keys;
    const BuiltLine line = Build(parameters, PointsAlongX(5), Translation(Vector3f(0, 0, 5)));
    ASSERT_EQ(10u, line.vertices.size());
    // Point i (i > 0) lies just short of key i.
    const unsigned char expectedRed[5] = {0, 63, 127, 191, 254};
    for (int i = 0; i < 5; i++)
    {
        // Weight 255 of 256 between the previous key and this one. For point 1 that is 64 * 255 /
        // 256 = 63.75, cut to 63; for point 4 it is 192 + 63 * 255 / 256 = 254.75, cut to 254.
        const ColorRGBA32 expected = i == 0 ? keys[0] : Lerp(keys[i - 1], keys[i], 255);
        EXPECT_EQ(Text(expected), Text(line.vertices[2 * i].color)) << "point " << i;
        EXPECT_EQ(expectedRed[i], line.vertices[2 * i + 1].color.r) << "point " << i;
    }
}

// Past about 21,846 points (87,382 with five keys) the colour step would go
// negative and read keys before the first: such lines keep the first key.
TEST(LineBuilder, VeryLongLinesStayWithinTheirKeys)
{
    const ColorRGBA32 keys[5] = {ColorRGBA32(9, 8, 7, 255), ColorRGBA32(1, 1, 1, 1), ColorRGBA32(2, 2, 2, 2),
                                 ColorRGBA32(3, 3, 3, 3), ColorRGBA32(4, 4, 4, 4)};
    struct Case
    {
        int points;
        bool gradient;
    };
    // One case on the far side of each limit: 30000 points without keys and 100000 with them.
    for (const Case& c : {Case{30000, false}, Case{100000, true}})
    {
        SCOPED_TRACE(c.points);
        LineParameters parameters;
        // Equal to the first key, so both cases can expect the same colour. The end colour is far
        // from it, so any interpolation at all would be noticed.
        parameters.m_StartColor = keys[0];
        parameters.m_EndColor = ColorRGBA32(250, 250, 250, 250);
        parameters.gradient = c.gradient ? keys : nullptr;
        parameters.startWidth = 2.0F;
        parameters.endWidth = 4.0F;
        const BuiltLine line = Build(parameters, PointsAlongX(c.points), Translation(Vector3f(0, 0, 5)));
        // Counted first and checked once, because the strips have 60000 and 200000 vertices and a
        // check for each could flood the output.
        int offKey = 0;
        for (const LineVertex& v : line.vertices)
            offKey += v.color != keys[0] ? 1 : 0;
        // The colour is pinned to the first key for the whole line, not just for the part past the
        // limit.
        EXPECT_EQ(0, offKey);
        // Width and u still run to the end.
        const LineVertex& last = line.vertices.back();
        // The last vertex is on the plus side, so its y is minus half the end width: -4 / 2 = -2.
        // The loose tolerance leaves room for rounding over so many points.
        EXPECT_NEAR(1.0F, last.uv.x, 1e-2F);
        EXPECT_NEAR(-2.0F, last.position.y, 1e-2F);
    }
}

TEST(LineBuilder, SwapsRedAndBlueWhereTheDeviceAsks)
{
    LineParameters parameters;
    parameters.m_StartColor = ColorRGBA32(1, 2, 3, 4);
    parameters.m_EndColor = ColorRGBA32(1, 2, 3, 4);
    // The flag is global, so it is put back right after the build and before the check, and later
    // tests see the device as it was.
    const bool saved = gGraphicsCaps.needsColorSwap;
    gGraphicsCaps.needsColorSwap = true;
    const BuiltLine line = Build(parameters, PointsAlongX(2), Translation(Vector3f(0, 0, 5)));
    gGraphicsCaps.needsColorSwap = saved;
    // Red and blue trade places while green and alpha stay: (1, 2, 3, 4) comes out as (3, 2, 1,
    // 4).
    EXPECT_EQ(Text(ColorRGBA32(3, 2, 1, 4)), Text(line.vertices[0].color));
}

TEST(LineBuilder, ExtrusionIsFiniteWhereTheLineHasNoSideways)
{
    // Equal consecutive points, and a line running along the view ray.
    const Vector2f same = Calculate2DLineExtrusion(Vector3f(1, 2, 5), Vector3f(0, 0, 0), 0.5F);
    EXPECT_EQ(0.0F, same.x);
    EXPECT_EQ(0.0F, same.y);
    const Vector2f alongRay = Calculate2DLineExtrusion(Vector3f(0, 0, 5), Vector3f(0, 0, -3), 0.5F);
    EXPECT_EQ(0.0F, alongRay.x);
    EXPECT_EQ(0.0F, alongRay.y);
    // The ordinary case for contrast. A step along x seen straight ahead is pushed out along y by
    // the full third argument, 2, so that argument is the distance to one side and not the whole
    // width.
    const Vector2f sideways = Calculate2DLineExtrusion(Vector3f(0, 0, 5), Vector3f(3, 0, 0), 2.0F);
    EXPECT_FLOAT_EQ(0.0F, sideways.x);
    EXPECT_FLOAT_EQ(2.0F, sideways.y);

    LineParameters parameters;
    const BuiltLine line =
        Build(parameters, {Vector3f(1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 0)}, Translation(Vector3f(0, 0, 5)));
    // With no extrusion both vertices of a point fall together on it, at (1, 1, 0) moved by the
    // camera to (1, 1, 5). A division by a zero length would show here as NaN, which compares
    // unequal to everything.
    for (const LineVertex& v : line.vertices)
        EXPECT_EQ(Vector3f(1, 1, 5), v.position);
}

// ---------------------------------------------------------------------------
// The line renderer

class LineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks go in before the object is made, so the renderer is created and updated with
        // them in place.
        InstallRendererHooks();
        m_Object = &MakeGameObject("line", "LineRenderer");
        m_Line = m_Object->QueryComponent<LineRenderer>();
        ASSERT_NE(nullptr, m_Line);
    }

    void TearDown() override
    {
        DestroyGameObject(*m_Object);
        // An update after the object is gone lets the renderer pass run once without it before the
        // next test makes its own.
        Renderer::UpdateAllRenderers();
    }

    Torvu::GameObject* m_Object = nullptr;
    LineRenderer* m_Line = nullptr;
};

TEST_F(LineRendererTest, ANewLineHasTwoWhiteWorldSpacePoints)
{
    EXPECT_TRUE(m_Line->GetUseWorldSpace());
    // Fatal, because the next line reads the second point.
    ASSERT_EQ(2, m_Line->GetVertexCount());
    EXPECT_EQ(Vector3f(0, 0, 1), m_Line->GetPositions()[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), m_Line->GetParameters().m_StartColor);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), m_Line->GetParameters().m_EndColor);
    EXPECT_EQ(1.0F, m_Line->GetParameters().startWidth);
    EXPECT_TRUE(m_Line->GetVisible());
}

TEST_F(LineRendererTest, VisibleOnlyWithMoreThanOnePoint)
{
    // A new line already has two points, so one update is enough to put it into the scene.
    // Entering the scene takes that update, while leaving it, as checked below, does not.
    Renderer::UpdateAllRenderers();
    EXPECT_TRUE((m_Line->GetSceneNode() != nullptr));

    // Hiding takes the line out of the scene at once.
    m_Line->SetVertexCount(1);
    EXPECT_FALSE(m_Line->GetVisible());
    EXPECT_EQ(nullptr, m_Line->GetSceneNode());
    // A second look after an update, to show that a hidden line isn't put back into the scene by
    // the pass.
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(nullptr, m_Line->GetSceneNode());

    m_Line->SetVertexCount(3);
    EXPECT_TRUE(m_Line->GetVisible());
    EXPECT_EQ(Vector3f(0, 0, 0), m_Line->GetPositions()[2]) << "new points at the origin";
    Renderer::UpdateAllRenderers();
    EXPECT_TRUE((m_Line->GetSceneNode() != nullptr));
    // The update that adds the line to the scene also settles its bounds, which the new points had
    // changed.
    EXPECT_FALSE(m_Line->IsLineBoundsDirty());

    // A negative count is treated as 0 instead of being passed on as a size.
    m_Line->SetVertexCount(-4);
    EXPECT_EQ(0, m_Line->GetVertexCount());
    EXPECT_FALSE(m_Line->GetVisible());
}

TEST_F(LineRendererTest, SetPositionOutsideThePointsLogsAndChangesNothing)
{
    // Just below the range, just past the end of the two points, and far outside.
    for (int index : {-1, 2, 50})
    {
        LogCapture log;
        // Both marks are cleared in each round, so a mark found afterwards comes from this
        // SetPosition call.
        m_Object->ClearDirtyMarksInternal();
        m_Line->ClearDirtyMarksInternal();
        m_Line->SetPosition(index, Vector3f(9, 9, 9));
        ASSERT_EQ(1u, log.Count()) << index;
        const LogCapture::Entry& entry = log.Entries()[0];
        EXPECT_EQ("LineRenderer.SetPosition index out of bounds!", entry.message);
        // The reported path and line are part of the expected message and are fixed here. They
        // don't follow from where the call sits in the source tree.
        EXPECT_EQ("Runtime/Filters/Misc/LineRenderer", entry.file);
        EXPECT_EQ(55, entry.line);
        EXPECT_EQ(kError, entry.mode & kError);
        EXPECT_EQ(Vector3f(0, 0, 0), m_Line->GetPositions()[0]);
        EXPECT_EQ(Vector3f(0, 0, 1), m_Line->GetPositions()[1]);
        EXPECT_NE(0, m_Line->GetDirtyMarks()) << "marked before the check";
    }

    // A fresh capture for the accepted index, so the count covers this call alone.
    LogCapture log;
    m_Line->SetPosition(1, Vector3f(1, 2, 3));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(Vector3f(1, 2, 3), m_Line->GetPositions()[1]);
}

TEST_F(LineRendererTest, BoundsFollowTheSpaceOfThePoints)
{
    Transform* transform = m_Object->QueryComponent<Transform>();
    // In world space the points ignore this move, and it is the local box that shifts; in local
    // space it is the other way round.
    transform->SetPosition(Vector3f(10, 0, 0));
    m_Line->SetPosition(0, Vector3f(-1, 0, 0));
    m_Line->SetPosition(1, Vector3f(1, 2, 0));

    AABB world;
    AABB local;
    m_Line->GetWorldAABB(world);
    m_Line->GetLocalAABB(local);
    // The points (-1, 0, 0) and (1, 2, 0) give a box centred on (0, 1, 0) with half sizes (1, 1,
    // 0). Seen from the object at x = 10, the centre lies at x = -10.
    EXPECT_EQ(Vector3f(0, 1, 0), world.GetCenter());
    EXPECT_EQ(Vector3f(1, 1, 0), world.GetExtent());
    EXPECT_EQ(Vector3f(-10, 1, 0), local.GetCenter());

    // The same numbers now mean something else, so the cached bounds have to be dropped: the local
    // centre becomes (0, 1, 0) and the world one moves to (10, 1, 0).
    m_Line->SetUseWorldSpace(false);
    EXPECT_TRUE(m_Line->IsLineBoundsDirty());
    m_Line->GetWorldAABB(world);
    m_Line->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(10, 1, 0), world.GetCenter());
    EXPECT_EQ(Vector3f(0, 1, 0), local.GetCenter());
    EXPECT_EQ(Vector3f(1, 1, 0), local.GetExtent());
}

TEST_F(LineRendererTest, AwakeFromLoadMarksTheBoundsDirtyOnlyWhenNotLoadedFromDisk)
{
    // Starts from clean bounds, since otherwise the first check below couldn't tell whether
    // AwakeFromLoad had marked them.
    Renderer::UpdateAllRenderers();
    ASSERT_FALSE(m_Line->IsLineBoundsDirty());
    // Loaded: the scene learns its bounds when the renderer is added to it.
    m_Line->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(m_Line->IsLineBoundsDirty());
    // Made or changed in place: the points may have moved.
    m_Line->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(m_Line->IsLineBoundsDirty());
}

// The stored form as our writer writes it, with the older name of the flag.
struct StoredLineWithOldFlagName
{
    // The type is named after the real component, so the data passes for a stored line renderer.
    static const char* GetTypeString() { return "LineRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The member is a pointer to a plain Object, so the type string is given by hand to make
        // the stored field look like a game object reference.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_Positions, "m_Positions");
        transfer.Transfer(m_Parameters, "m_Parameters");
        // The one name that differs from the current "m_UseWorldSpace". The order of these calls
        // is the order of the fields in the stored data.
        transfer.Transfer(m_WorldSpace, "m_WorldSpace");
    }
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
    std::vector<Vector3f> m_Positions = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    LineParameters m_Parameters;
    bool m_WorldSpace = false;
};

// Gives each object read back its own instance ID, so several read in one run don't clash. The
// value is raised before it is returned, so the first one is 520002.
int NextInstanceID()
{
    static int next = 520000;
    next += 2;
    return next;
}

// Reads the object stored under ID 1 and hands over ownership. The pointer is null when the object
// isn't a T, so callers check it first. The file is local and gone on return, while the object
// lives on.
template<class T>
std::unique_ptr<T, void (*)(T*)> ReadStored(const std::vector<std::uint8_t>& bytes)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("stored", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    Object* object = file.ReadObject(1, NextInstanceID(), kCreateObjectDefault);
    // The deleter goes through DestroyObject, the way these tests dispose of the other objects
    // they own, since a plain delete would bypass the engine's own teardown.
    return std::unique_ptr<T, void (*)(T*)>(dynamic_cast<T*>(object), [](T* read) { DestroyObject(read); });
}

TEST_F(LineRendererTest, StoredFormReadsBackInBothByteOrders)
{
    m_Line->SetVertexCount(3);
    m_Line->SetPosition(0, Vector3f(1, 2, 3));
    m_Line->SetPosition(2, Vector3f(-4, 5, -6));
    // 0.25 and 8 are exact in binary, so the values read back can be compared with plain equality.
    m_Line->SetWidth(0.25F, 8.0F);
    m_Line->SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 251, 252, 253));
    m_Line->SetUseWorldSpace(false);
    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        std::vector<std::uint8_t> bytes;
        {
            // Takes whatever the writer logs in a scope of its own, so the capture below counts
            // the messages of the read alone.
            LogCapture writeLog;
            SerializedFileWriter writer;
            // The returned 1 is the ID that ReadStored asks for.
            ASSERT_EQ(1, writer.AddObject(*m_Line));
            ASSERT_TRUE(writer.WriteToMemory(bytes, order));
        }
        LogCapture log;
        auto read = ReadStored<LineRenderer>(bytes);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(m_Line->GetPositions(), read->GetPositions());
        EXPECT_EQ(0.25F, read->GetParameters().startWidth);
        EXPECT_EQ(8.0F, read->GetParameters().endWidth);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read->GetParameters().m_StartColor);
        EXPECT_EQ(ColorRGBA32(250, 251, 252, 253), read->GetParameters().m_EndColor);
        EXPECT_FALSE(read->GetUseWorldSpace());
        // Reading fills in the fields, and waking the object is a separate step. With three points
        // the line is expected to be visible after it.
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(read->GetVisible());
    }
}

TEST_F(LineRendererTest, OldNameOfTheWorldSpaceFlagStillReads)
{
    // A new line uses world space, so the false round is the one that fails if the old name is
    // ignored; the true round catches a flag that is read the wrong way round.
    for (bool stored : {false, true})
    {
        StoredLineWithOldFlagName old;
        old.m_WorldSpace = stored;
        old.m_Parameters.startWidth = 3.0F;
        old.m_Parameters.m_EndColor = ColorRGBA32(5, 6, 7, 8);
        LogCapture log;
        auto read = ReadStored<LineRenderer>(WriteStoredObject(old, "LineRenderer", ClassID(LineRenderer)));
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(stored, read->GetUseWorldSpace());
        EXPECT_EQ(old.m_Positions, read->GetPositions());
        EXPECT_EQ(3.0F, read->GetParameters().startWidth);
        EXPECT_EQ(ColorRGBA32(5, 6, 7, 8), read->GetParameters().m_EndColor);
    }
}

TEST_F(LineRendererTest, StoredFieldsHaveTheirNamesTypesAndOrder)
{
    TypeTree tree;
    GenerateTypeTreeForData(*m_Line, "LineRenderer", tree, kSerializedFileTypeTree);
    std::vector<std::string> names;
    std::string parameters;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
        if (child.m_FieldName == "m_Parameters")
            for (const TypeTree& field : child.m_Children)
                parameters += field.m_FieldName + ":" + field.m_TypeName + " ";
    }
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(names.size(), 3u);
    // Only the last three fields are compared, as those of the base classes come before them.
    // Stored data depends on these names, types and order, so a rename here has to be matched by
    // reading the old name.
    EXPECT_EQ((std::vector<std::string>{"m_Positions:vector", "m_Parameters:LineParameters", "m_UseWorldSpace:bool"}),
              std::vector<std::string>(names.end() - 3, names.end()));
    // The builder's run-time members, such as the gradient and the output pointers, must not turn
    // up in this list. The trailing space comes from the way the string is put together.
    EXPECT_EQ("startWidth:float endWidth:float m_StartColor:ColorRGBA m_EndColor:ColorRGBA ", parameters);
}

// ---------------------------------------------------------------------------
// The trail renderer

// Records what the trail schedules through the delayed-call manager.
struct DelayedCall
{
    DelayedFunctionCall* callback;
    int instanceID;
    float delay;
};
// Shared by the recording function and the tests. The fixture clears it, so entries don't carry
// over from one test to the next.
std::vector<DelayedCall> gDelayedCalls;

void RecordCallDelayed(DelayedFunctionCall* callback, PPtr<Object> object, float delay, void*, float, CleanupUserData*,
                       int)
{
    // The call is noted down and not run, so the object survives until a test invokes the callback
    // itself. The game object is kept as an instance ID, which stays comparable after the object
    // is gone.
    gDelayedCalls.push_back({callback, object.GetInstanceID(), delay});
}

const CallDelayedHooks kRecordingCallDelayed = {&RecordCallDelayed};

class TrailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRendererHooks();
        gDelayedCalls.clear();
        // The trail reads game time through the manager context, so a clock with a known time has
        // to be there before the trail is made and updated.
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetTime(10.0);
        // The flag is global and decides whether autodestruct acts, so the old value is kept for
        // TearDown.
        m_WasPlaying = gIsWorldPlaying;
        gIsWorldPlaying = true;
        m_Object = &MakeGameObject("trail", "TrailRenderer");
        m_Trail = m_Object->QueryComponent<TrailRenderer>();
        m_Transform = m_Object->QueryComponent<Transform>();
        ASSERT_NE(nullptr, m_Trail);
    }

    void TearDown() override
    {
        // The autodestruct test destroys the object itself and clears the pointer; destroying it
        // again here would touch freed memory.
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        Renderer::UpdateAllRenderers();
        gIsWorldPlaying = m_WasPlaying;
        // The clock is still in place for the update above. It leaves the context before it is
        // destroyed, so the context isn't left with a dangling pointer.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_Time);
    }

    // One frame at the given game time, the object moved to `position` first
    // (or left alone).
    void Frame(double time, const Vector3f* position = nullptr)
    {
        // Time and position are both set before the update, because the update samples them
        // together into one point.
        m_Time->SetTime(time);
        if (position != nullptr)
            m_Transform->SetPosition(*position);
        Renderer::UpdateAllRenderers();
    }

    TimeManager* m_Time = nullptr;
    bool m_WasPlaying = true;
    Torvu::GameObject* m_Object = nullptr;
    TrailRenderer* m_Trail = nullptr;
    Transform* m_Transform = nullptr;
    // As a member it is in place before SetUp runs and lasts until after TearDown, so calls
    // scheduled while the object is torn down are recorded too.
    ScopedHooks<CallDelayedHooks> m_CallDelayed{&kRecordingCallDelayed};
};

TEST_F(TrailRendererTest, ResetGivesTheDefaults)
{
    EXPECT_EQ(5.0F, m_Trail->GetTime());
    EXPECT_FLOAT_EQ(0.1F, m_Trail->GetMinVertexDistance());
    EXPECT_EQ(1.0F, m_Trail->GetStartWidth());
    EXPECT_EQ(1.0F, m_Trail->GetEndWidth());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), m_Trail->GetColors().m_Color[3]);
    // The last key is white with alpha 0 while the one before is opaque, so by default a trail
    // fades out over its oldest part.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), m_Trail->GetColors().m_Color[4]);
    EXPECT_FALSE(m_Trail->GetAutodestruct());
    EXPECT_FALSE(m_Trail->GetVisible());
}

TEST_F(TrailRendererTest, AnObjectThatNeverMovesKeepsOnePointAndIsNeverShown)
{
    for (int frame = 0; frame < 5; frame++)
    {
        Frame(10.0 + frame * 0.1);
        // Points age even when the object stands still, so the trail has to ask for the next
        // update itself instead of waiting for a move.
        EXPECT_TRUE(m_Trail->IsInUpdateQueue()) << "keeps itself queued";
    }
    EXPECT_EQ(1u, m_Trail->GetPoints().size());
    EXPECT_FALSE(m_Trail->GetVisible());
    EXPECT_FALSE((m_Trail->GetSceneNode() != nullptr));
}

TEST_F(TrailRendererTest, EveryMovingFrameAddsAPointWithoutAMinimumDistance)
{
    // The steps below are 0.001 long and would be swallowed by the default minimum distance of
    // 0.1.
    m_Trail->SetMinVertexDistance(0.0F);
    Frame(10.0);
    for (int frame = 1; frame <= 4; frame++)
    {
        const Vector3f position(0.001F * frame, 0, 0);
        Frame(10.0 + frame * 0.1, &position);
    }
    ASSERT_EQ(5u, m_Trail->GetPoints().size());
    EXPECT_EQ(Vector3f(0.004F, 0, 0), m_Trail->GetPoints().front()) << "newest first";
    // Game time is a double, but the trail keeps its times as floats, hence the float comparison.
    EXPECT_FLOAT_EQ(10.4F, m_Trail->GetTimes().front());
    EXPECT_TRUE(m_Trail->GetVisible());

    // A frame without movement adds nothing.
    Frame(10.5);
    EXPECT_EQ(5u, m_Trail->GetPoints().size());
    // Nor does a move shorter than the minimum distance.
    m_Trail->SetMinVertexDistance(1.0F);
    // Measured from the last point at 0.004 this is a move of 0.496, which is under the minimum of
    // 1.
    const Vector3f near(0.5F, 0, 0);
    Frame(10.6, &near);
    EXPECT_EQ(5u, m_Trail->GetPoints().size());
}

TEST_F(TrailRendererTest, PointsExpireWithGameTimeAndTheTrailHides)
{
    m_Trail->SetTime(1.0F);
    Frame(10.0);
    for (int frame = 1; frame <= 3; frame++)
    {
        const Vector3f position(static_cast<float>(frame), 0, 0);
        Frame(10.0 + frame * 0.25, &position);
    }
    // The first frame lays a point at the origin and the three moves add one each, at 10.0, 10.25,
    // 10.5 and 10.75.
    ASSERT_EQ(4u, m_Trail->GetPoints().size());
    EXPECT_TRUE(m_Trail->GetVisible());
    // The trail becomes visible in the course of an update, so another one, at the same time, is
    // run before the scene node is looked for.
    Renderer::UpdateAllRenderers();
    EXPECT_TRUE((m_Trail->GetSceneNode() != nullptr));

    // Points recorded at 10.0 and 10.25 are older than a second at 11.3.
    Frame(11.3);
    // With a lifetime of 1 the limit at 11.3 is 10.3, so the points from 10.5 and 10.75 stay. Two
    // points are too few for the trail to be shown.
    ASSERT_EQ(2u, m_Trail->GetPoints().size());
    EXPECT_FLOAT_EQ(10.5F, m_Trail->GetTimes().back());
    EXPECT_FALSE(m_Trail->GetVisible());
    Frame(11.4);
    EXPECT_FALSE((m_Trail->GetSceneNode() != nullptr));
    // Once they are all too old the list empties completely; the object hasn't moved, so no new
    // point is laid.
    Frame(20.0);
    EXPECT_TRUE(m_Trail->GetPoints().empty());
}

TEST_F(TrailRendererTest, AutodestructOnATrailNeverShownDoesNothing)
{
    m_Trail->SetAutodestruct(true);
    EXPECT_EQ(TrailRenderer::kAutodestructOn, m_Trail->GetAutodestructState());
    const Vector3f position(3, 0, 0);
    Frame(10.0);
    // This gives two points, one short of what it takes to show the trail, so it isn't armed and
    // their expiry by 30.0 sets nothing off.
    Frame(10.1, &position);
    Frame(30.0);
    EXPECT_TRUE(gDelayedCalls.empty());
    EXPECT_EQ(TrailRenderer::kAutodestructOn, m_Trail->GetAutodestructState());
}

TEST_F(TrailRendererTest, AutodestructAfterShownDestroysTheGameObjectOnlyWhilePlaying)
{
    // The stopped round comes first because the playing round ends with the object destroyed.
    for (bool playing : {false, true})
    {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        gDelayedCalls.clear();
        gIsWorldPlaying = playing;
        m_Trail->SetTime(1.0F);
        // Off and then on brings the state back to plain "on", whatever the round before left, so
        // the armed state checked below is reached by being shown in this round.
        m_Trail->SetAutodestruct(false);
        m_Trail->SetAutodestruct(true);
        Frame(10.0);
        for (int frame = 1; frame <= 3; frame++)
        {
            // The y value is 0 in the first round and 1 in the second, so the second round's moves
            // go to places the first one didn't visit.
            const Vector3f position(static_cast<float>(frame), static_cast<float>(playing), 0);
            Frame(10.0 + frame * 0.1, &position);
        }
        EXPECT_EQ(TrailRenderer::kAutodestructArmed, m_Trail->GetAutodestructState());
        EXPECT_TRUE(gDelayedCalls.empty());

        // All points are older than the lifetime of 1 by now, so the trail hides. This is the
        // moment at which an armed trail asks for its object's destruction.
        Frame(20.0);
        EXPECT_FALSE(m_Trail->GetVisible());
        if (!playing)
        {
            EXPECT_TRUE(gDelayedCalls.empty());
            continue;
        }
        ASSERT_EQ(1u, gDelayedCalls.size());
        // The call is made for the whole game object, not for the trail component.
        EXPECT_EQ(m_Object->GetInstanceID(), gDelayedCalls[0].instanceID);
        EXPECT_EQ(-100.0F, gDelayedCalls[0].delay);
        // Still short and armed in the frames before the pass gets to it:
        // asked for once only.
        Frame(20.1);
        Frame(20.2);
        EXPECT_EQ(1u, gDelayedCalls.size());

        // What the delayed-call pass then does.
        const int id = m_Object->GetInstanceID();
        gDelayedCalls[0].callback(m_Object, nullptr);
        // Tells TearDown that there is nothing left to destroy.
        m_Object = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    }
}

TEST_F(TrailRendererTest, UpdatesGrowTheBoundsByEachSampleAndTheLocalBoxIsSeenFromTheObject)
{
    // Widths well above 0, to show that they don't enter the box while the trail is merely being
    // updated.
    m_Trail->SetStartWidth(0.5F);
    m_Trail->SetEndWidth(2.0F);
    m_Trail->SetMinVertexDistance(0.0F);
    Frame(10.0);
    const Vector3f a(4, 0, 0);
    const Vector3f b(4, 3, 0);
    Frame(10.1, &a);
    Frame(10.2, &b);
    AABB bounds;
    m_Trail->GetWorldAABB(bounds);
    // Grown while updated: the origin, where the box started, is still in it.
    EXPECT_EQ(Vector3f(0, 0, 0), MinMaxAABB(bounds).GetMin());
    // Samples at the origin, (4, 0, 0) and (4, 3, 0) span exactly this box, with no margin for the
    // width.
    EXPECT_EQ(Vector3f(4, 3, 0), MinMaxAABB(bounds).GetMax());

    // The local box is the world box seen from the object.
    AABB local;
    m_Trail->GetLocalAABB(local);
    // The object is at b, so the world centre (2, 1.5, 0) becomes (-2, -1.5, 0).
    EXPECT_EQ(bounds.GetCenter() - b, local.GetCenter());
}

// The stored form as our writer writes it; the autodestruct flag of a file
// arms nothing that is already armed.
TEST_F(TrailRendererTest, StoredFormReadsBackAndKeepsAnArmedAutodestruct)
{
    // These values are exact in binary and differ from the defaults, so a field that isn't read
    // shows up in a plain comparison.
    m_Trail->SetTime(2.5F);
    m_Trail->SetStartWidth(0.75F);
    m_Trail->SetEndWidth(0.125F);
    m_Trail->SetMinVertexDistance(0.5F);
    m_Trail->GetColors().m_Color[2] = ColorRGBA32(7, 8, 9, 10);
    m_Trail->SetAutodestruct(true);

    std::vector<std::uint8_t> bytes;
    {
        LogCapture writeLog;
        SerializedFileWriter writer;
        ASSERT_EQ(1, writer.AddObject(*m_Trail));
        ASSERT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kBigEndian));
    }
    auto read = ReadStored<TrailRenderer>(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2.5F, read->GetTime());
    EXPECT_EQ(0.75F, read->GetStartWidth());
    EXPECT_EQ(0.125F, read->GetEndWidth());
    EXPECT_EQ(0.5F, read->GetMinVertexDistance());
    EXPECT_EQ(ColorRGBA32(7, 8, 9, 10), read->GetColors().m_Color[2]);
    // The flag is stored as a bool, so a set one comes back as "on" and not as armed.
    EXPECT_EQ(TrailRenderer::kAutodestructOn, read->GetAutodestructState());

    TypeTree tree;
    GenerateTypeTreeForData(*m_Trail, "TrailRenderer", tree, kSerializedFileTypeTree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_FieldName + ":" + child.m_TypeName);
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"m_Time:float", "m_StartWidth:float", "m_EndWidth:float", "m_Colors:Gradient",
                                        "m_MinVertexDistance:float", "m_Autodestruct:bool"}),
              std::vector<std::string>(names.end() - 6, names.end()));
    std::string keys;
    for (const TypeTree& child : tree.m_Children)
        if (child.m_FieldName == "m_Colors")
            for (const TypeTree& key : child.m_Children)
                keys += key.m_FieldName + " ";
    // The five colours are stored as separately named fields and not as an array, so the index is
    // part of each name.
    EXPECT_EQ("m_Color[0] m_Color[1] m_Color[2] m_Color[3] m_Color[4] ", keys);

    // Reading "on" into a trail that is armed keeps it armed; "off" disarms.
    struct Case
    {
        // The states appear here as numbers: 0 is off, 1 is on and 2 is armed, as the checks below
        // compare them with the trail's state directly.
        int before;
        bool stored;
        int after;
    };
    const Case cases[] = {{2, true, 2}, {0, true, 1}, {1, true, 1}, {2, false, 0}};
    double time = 40.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        // The trail read back earlier serves as the source: it gets the flag of this case and is
        // written out as plain data without the game object reference.
        read->SetAutodestruct(c.stored);
        // The trail's own game object stays as it is.
        std::vector<std::uint8_t> data;
        WriteDataToVector(*read, data, kSkipGameObjectReference);
        // Bring the trail into the state before reading: well after its
        // last points, off, then armed by being shown.
        time += 10.0;
        // Each read brings back the stored lifetime of 2.5, so it is set anew in every round.
        m_Trail->SetTime(1.0F);
        // Switched off before the frame in which old points expire. A trail still armed from an
        // earlier case would otherwise ask for its object to be destroyed there.
        m_Trail->SetAutodestruct(false);
        m_Trail->SetAutodestruct(c.before != 0);
        Frame(time);
        // Runs only when the armed state is wanted. Steps of 10 are well clear of the stored
        // minimum distance of 0.5, so every move adds a point.
        for (int frame = 1; frame <= 3 && c.before == 2; frame++)
        {
            const Vector3f position(static_cast<float>(frame) * 10.0F, 5, 0);
            Frame(time + frame * 0.1, &position);
        }
        ASSERT_EQ(c.before, m_Trail->GetAutodestructState());
        ReadDataFromBuffer(*m_Trail, data.data(), static_cast<int>(data.size()), kSkipGameObjectReference);
        EXPECT_EQ(c.after, m_Trail->GetAutodestructState());
        EXPECT_EQ(m_Object, m_Trail->GetGameObjectPtr());
    }
}

// ---------------------------------------------------------------------------
// Drawing, over the recording GL table

class LineTrailDrawTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        // Has to follow the base SetUp, which prepares the recorded device, and come before
        // anything is drawn.
        capture.Install();
        InstallRendererHooks();
        ASSERT_TRUE(Shader::GetDefault()->SetPass(0, 0));
        m_Camera = &MakeGameObject("camera", "Camera");
        GetRenderManager().SetCurrentCamera(m_Camera->QueryComponent<Camera>());
        m_Object = &MakeGameObject("drawn", "LineRenderer");
        // Forgets the calls made while setting up, so the tests count those of their own drawing.
        gl.Clear();
    }

    void TearDown() override
    {
        // Done before the camera is destroyed, so the render manager doesn't hold on to a dead
        // one.
        GetRenderManager().SetCurrentCamera(nullptr);
        if (m_Material != nullptr)
        {
            // The shader is reached through the material, so it has to go first.
            DestroyObject(m_Material->GetShader());
            DestroyObject(m_Material);
        }
        DestroyGameObject(*m_Object);
        DestroyGameObject(*m_Camera);
        Renderer::UpdateAllRenderers();
        RecordedDeviceTest::TearDown();
    }

    std::vector<std::string> Draws() const { return gl.CallsNamed("glDrawArrays"); }

    // Sets up a pass that takes colour and texture coordinates too (the
    // default one takes positions only), so that all of a vertex is drawn.
    void UseFullVertexPass()
    {
        // The shader text below is compiled at run time, so the shader language has to be
        // initialised before the material is created.
        Facetlang::InitFacetlang();
        m_Material = Torvu::Material::CreateMaterial(
            "Shader \"Test/Strip\" { SubShader { BindChannels { Bind \"vertex\", vertex Bind \"color\", color "
            "Bind \"texcoord\", texcoord0 } Pass { } } }",
            kHideAndDontSave);
        // A failed assertion here leaves just this helper, and the calling test carries on. The
        // material belongs to the fixture, which destroys it in TearDown.
        ASSERT_TRUE(m_Material->SetPass(0));
    }

    DrawnVertexCapture capture;
    Torvu::Material* m_Material = nullptr;
    Torvu::GameObject* m_Camera = nullptr;
    Torvu::GameObject* m_Object = nullptr;
};

TEST_F(LineTrailDrawTest, ALineIsOneStripOfTwoVerticesPerPoint)
{
    LineRenderer* line = m_Object->QueryComponent<LineRenderer>();
    line->SetVertexCount(5);
    for (int i = 0; i < 5; i++)
        line->SetPosition(i, Vector3f(static_cast<float>(i), 0, 10));
    line->Render(0);
    // Five points make ten vertices, sent in a single call.
    EXPECT_EQ((std::vector<std::string>{GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 10)}), Draws()) << gl.Dump();
    EXPECT_EQ(1, gl.Count(GLCall("glLoadIdentity"))) << "the vertices are in camera space";
    EXPECT_EQ(kLineVertexChannels, static_cast<int>(device->GetDynamicVBO().GetLastChunkShaderChannelMask()));

    gl.Clear();
    // One point has no direction to widen, so nothing is drawn.
    line->SetVertexCount(1);
    line->Render(0);
    EXPECT_TRUE(Draws().empty());

    // Without a camera being rendered there is no view to face.
    line->SetVertexCount(2);
    GetRenderManager().SetCurrentCamera(nullptr);
    line->Render(0);
    EXPECT_TRUE(Draws().empty());
}

// The camera sits at the origin looking along +z: camera space is world space
// with z negated.
TEST_F(LineTrailDrawTest, ALocalLineIsTakenThroughItsTransformIntoCameraSpace)
{
    LineRenderer* line = m_Object->QueryComponent<LineRenderer>();
    Transform* transform = m_Object->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(10, 1, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    line->SetUseWorldSpace(false);
    // The width isn't scaled by the transform: 0.5 gives 0.25 to each side in the expected values,
    // although the scale is 2.
    line->SetWidth(0.5F, 0.5F);
    line->SetPosition(0, Vector3f(1, 0, 5));
    line->SetPosition(1, Vector3f(1, 3, 5));
    line->Render(0);
    ASSERT_EQ(1u, capture.draws.size()) << gl.Dump();
    const DrawnVertices& drawn = capture.draws[0];
    ASSERT_EQ(4u, drawn.size());
    // World (12, 1, 10) and (12, 7, 10); the strip runs along y, so it is
    // widened along x, a quarter to each side.
    const Vector3f expected[4] = {Vector3f(12.25F, 1, -10), Vector3f(11.75F, 1, -10), Vector3f(12.25F, 7, -10),
                                  Vector3f(11.75F, 7, -10)};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, drawn[i].position.x, 1e-4F);
        EXPECT_NEAR(expected[i].y, drawn[i].position.y, 1e-4F);
        EXPECT_NEAR(expected[i].z, drawn[i].position.z, 1e-4F);
    }
}

TEST_F(LineTrailDrawTest, ATrailStartsAtTheObjectAndRecomputesItsBounds)
{
    // Made by this test next to the fixture's own object, so it has to be destroyed at the end of
    // the test.
    Torvu::GameObject& trailObject = MakeGameObject("trail", "TrailRenderer");
    TrailRenderer* trail = trailObject.QueryComponent<TrailRenderer>();
    Transform* transform = trailObject.QueryComponent<Transform>();
    trail->SetStartWidth(1.0F);
    trail->SetEndWidth(0.5F);
    // Lets each of the three frames below lay a point, at x = 0, 1 and 2.
    trail->SetMinVertexDistance(0.0F);
    for (int frame = 0; frame < 3; frame++)
    {
        transform->SetPosition(Vector3f(static_cast<float>(frame), 0, 10));
        Renderer::UpdateAllRenderers();
    }
    // Moved since the last sample: the strip starts where the object is now.
    transform->SetPosition(Vector3f(5, 0, 10));
    const ColorRGBA32 newest(10, 20, 30, 40);
    trail->GetColors().m_Color[0] = newest;
    UseFullVertexPass();
    // Selecting the pass makes GL calls of its own, so the record is cleared again before the
    // draw.
    gl.Clear();
    trail->Render(0);
    // Six vertices stand for three points: the newest sample, at x = 2, is replaced by the current
    // position and no fourth point is added.
    EXPECT_EQ((std::vector<std::string>{GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 6)}), Draws()) << gl.Dump();

    // Newest first: the object's position now, key 0, half the start width,
    // u = 0; the oldest point (0, 0, 10) has half the end width and u = 1.
    ASSERT_EQ(1u, capture.draws.size());
    const DrawnVertices& drawn = capture.draws[0];
    ASSERT_EQ(6u, drawn.size());
    struct Expected
    {
        Vector3f position;
        float u, v;
    };
    const Expected expected[4] = {{Vector3f(5, 0.5F, -10), 0, 1},
                                  {Vector3f(5, -0.5F, -10), 0, 0},
                                  {Vector3f(0, 0.25F, -10), 1, 1},
                                  {Vector3f(0, -0.25F, -10), 1, 0}};
    // Both vertices of the newest point and both of the oldest; the middle point's pair, 2 and 3,
    // is left out.
    const int index[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(index[i]);
        const DrawnVertex& vertex = drawn[static_cast<size_t>(index[i])];
        EXPECT_NEAR(expected[i].position.x, vertex.position.x, 1e-5F);
        EXPECT_NEAR(expected[i].position.y, vertex.position.y, 1e-5F);
        EXPECT_NEAR(expected[i].position.z, vertex.position.z, 1e-5F);
        EXPECT_FLOAT_EQ(expected[i].u, vertex.uv.x);
        EXPECT_FLOAT_EQ(expected[i].v, vertex.uv.y);
    }
    EXPECT_EQ(Text(newest), Text(drawn[0].color));
    EXPECT_EQ(Text(newest), Text(drawn[1].color));

    AABB bounds;
    trail->GetWorldAABB(bounds);
    // Rendering replaces the box grown during updates with one around the drawn points, x from 0
    // to 5 at z = 10, widened by 1 in every direction. That margin equals the start width, the
    // larger of the two.
    EXPECT_EQ(Vector3f(-1, -1, 9), MinMaxAABB(bounds).GetMin());
    EXPECT_EQ(Vector3f(6, 1, 11), MinMaxAABB(bounds).GetMax());
    DestroyGameObject(trailObject);
}
} // namespace

/*
 * Drives a camera's image filters over a recording graphics device and checks what each filter was
 * given to read and to write. A chain sorts its filters, Prepare takes the temporary buffers,
 * DoRender passes the picture from step to step into the target, and Cleanup hands the buffers
 * back. ProbeFilter and ProbeBehaviour stand in for real filters and log their calls by instance
 * ID. The render-to-texture flag, the current camera and the screenshot queue are global, so the
 * fixture sets them to a known state before a test and resets them after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeBuffer.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

// A camera's image-filter chain (order, ping-pong buffers, the copy filter
// and the render-to-texture flag), script behaviours as filters, and the
// end-of-frame screenshot, over the recording GL table.

namespace image_filter_tests
{
namespace
{
typedef std::vector<std::string> Log;

// What a filter saw: source and destination by instance ID (0: none).
struct FilterCall
{
    std::string filter;
    int source;
    int destination;
};

// Lets EXPECT_EQ compare whole call logs; the stream operator below makes a mismatch readable.
bool operator==(const FilterCall& a, const FilterCall& b)
{
    return a.filter == b.filter && a.source == b.source && a.destination == b.destination;
}

std::ostream& operator<<(std::ostream& out, const FilterCall& call)
{
    return out << call.filter << "(" << call.source << " -> " << call.destination << ")";
}

// Null becomes 0. As a destination that is the screen, as a source it means that the filter got no
// texture.
int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Filter that writes down its calls and can run a hook in the middle of the chain. The log belongs
// to the test and must outlive the probe; it may be null when only the order matters.
class ProbeFilter : public ImageFilter
{
public:
    ProbeFilter(const char* name, int sortIndex, std::vector<FilterCall>* calls = nullptr)
        : name(name)
        , sortIndex(sortIndex)
        , m_Calls(calls)
    {
    }
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override
    {
        // Logged before the hook runs, because a hook may take filters out of the chain or destroy
        // the camera that owns it.
        if (m_Calls != nullptr)
            m_Calls->push_back({name, IDOf(source), IDOf(destination)});
        if (onRender)
            onRender();
    }
    int GetImageFilterSortIndex() override { return sortIndex; }

    std::string name;
    int sortIndex;
    std::function<void()> onRender;

private:
    std::vector<FilterCall>* m_Calls;
};

// Whatever is not the copy filter is cast to ProbeFilter unchecked. Do not call this on a chain
// that holds a script behaviour's adapter; compare sort indices there instead.
std::vector<std::string> Names(const ImageFilters& filters)
{
    std::vector<std::string> names;
    for (ImageFilter* filter : filters.GetFilters())
    {
        if (filter == &CameraCopyFilter::Get())
            names.push_back("copy");
        else
            names.push_back(static_cast<ProbeFilter*>(filter)->name);
    }
    return names;
}

// Saves the global switches that the tests change and restores them, and checks that no temporary
// buffer stays taken. Tests hand over what they create through m_GameObjects and m_Objects. An
// object that a test destroys itself must not be in these lists, or it would be destroyed twice.
class ImageFilterTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Facetlang::InitFacetlang();
        m_ImageEffects = gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects];
        m_Required = ImageFilters::GetRender2TextureRequired();
        // Starts clear, so that a chain gets the copy filter only where a test asks for it.
        ImageFilters::SetRender2TextureRequired(false);
        m_TakenBefore = RenderBufferManager::GetTakenCount();
        // An empty path empties the queue, so no request from an earlier test is left to be
        // captured.
        QueueScreenshot(std::string());
    }

    void TearDown() override
    {
        // Game objects go first, since their renderers and cameras may still refer to the
        // materials and textures in m_Objects.
        for (size_t i = m_GameObjects.size(); i-- > 0;)
            DestroyGameObject(*m_GameObjects[i]);
        for (Object* object : m_Objects)
            DestroyObject(object);
        // The current camera may have been one of those just destroyed.
        GetRenderManager().SetCurrentCamera(nullptr);
        gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects] = m_ImageEffects;
        ImageFilters::SetRender2TextureRequired(m_Required);
        QueueScreenshot(std::string());
        // A test that calls Prepare directly has to call Cleanup as well, or this count stays too
        // high.
        EXPECT_EQ(RenderBufferManager::GetTakenCount(), m_TakenBefore) << "every temporary buffer is handed back";
        RecordedDeviceTest::TearDown();
    }

    Camera& MakeCamera()
    {
        Torvu::GameObject& go = MakeGameObject("Camera", "Camera");
        m_GameObjects.push_back(&go);
        return *go.QueryComponent<Camera>();
    }

    // Full-window camera made current, so the temporary buffers have a size.
    Camera& MakeCurrentCamera()
    {
        // Needed by tests that call Prepare themselves instead of going through RenderCamera:
        // without a current camera no buffers are taken.
        Camera& camera = MakeCamera();
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    // The flag decides the kind of texture: true gives a 2D texture, false a rectangle one. The
    // chain treats the two differently as targets.
    RenderTexture* MakeTarget(bool powerOfTwo)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
        texture->Reset();
        texture->SetIsPowerOfTwo(powerOfTwo);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Objects.push_back(texture);
        return texture;
    }

    void SetImageEffects(bool supported) { gGraphicsCaps.supports[GraphicsCaps::kSupportImageEffects] = supported; }

    std::vector<Torvu::GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
    LogCapture m_Log;

private:
    bool m_ImageEffects = false;
    bool m_Required = false;
    int m_TakenBefore = 0;
};
} // namespace

// --- Order

TEST(ImageFilterOrder, EqualIndicesKeepTheirOrderOfAddition)
{
    ProbeFilter a("5a", 5), b("1", 1), c("5b", 5), d("3", 3);
    ImageFilters filters;
    // Insertion goes behind equal indices: 5a; then 1, 5a; then 1, 5a, 5b; then 1, 3, 5a, 5b.
    for (ProbeFilter* filter : {&a, &b, &c, &d})
        filters.AddImageFilter(filter);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"1", "3", "5a", "5b"}));

    // Below everything goes to the front; removing takes the first
    // occurrence only.
    ProbeFilter low("-1", -1);
    filters.AddImageFilter(&low);
    // The same filter may be in the chain twice. Removing it once leaves the other entry.
    filters.AddImageFilter(&b);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"-1", "1", "1", "3", "5a", "5b"}));
    filters.RemoveImageFilter(&b);
    filters.RemoveImageFilter(&c);
    // The second removal finds nothing and must leave the chain as it is.
    filters.RemoveImageFilter(&c);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"-1", "1", "3", "5a"}));
}

TEST(ImageFilterOrder, CopyFilterGoesBehindScriptFilters)
{
    // The copy filter's index is 100000. An index of 3 sorts before it, while 200000 stays behind
    // it even though it was added first.
    ProbeFilter late("late", 200000), early("early", 3);
    ImageFilters filters;
    filters.AddImageFilter(&late);
    filters.AddImageFilter(&CameraCopyFilter::Get());
    filters.AddImageFilter(&early);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"early", "copy", "late"}));
    EXPECT_EQ(CameraCopyFilter::Get().GetImageFilterSortIndex(), 100000);
}

// --- Buffers

TEST_F(ImageFilterTest, SourceTexturesPingPongBetweenTheBuffersIntoTheTarget)
{
    MakeCurrentCamera();
    RenderTexture* screenTarget = nullptr;
    RenderTexture* squareTarget = MakeTarget(true);
    RenderTexture* rectangleTarget = MakeTarget(false);
    ASSERT_EQ(rectangleTarget->GetDimension(), kTexDimRect);
    ASSERT_EQ(squareTarget->GetDimension(), kTexDim2D);

    // Expected texture per step: "b0", "b1" (the buffers) or "T" (the target).
    struct Case
    {
        // Step i is what filter i reads and step i + 1 is what it writes, so n filters have n + 1
        // steps. The camera draws into step 0.
        int filterCount;
        RenderTexture* target;
        std::vector<std::string> steps;
        int buffer0Depth;
        int buffer1Depth; // -1: not taken
    };
    // Counted from the end, the last filter reads buffer 0 and the one before it buffer 1. With
    // two filters that gives b1 -> b0 -> T, with three b0 -> b1 -> b0 -> T. The temporary buffer
    // at step 0 gets the depth format because the camera draws there; the other goes without. In
    // the rectangle row the camera draws into the target, yet buffer 0 still has depth.
    const Case cases[] = {
        {1, screenTarget, {"b0", "T"}, kDepthFormat24, -1},
        {1, squareTarget, {"b0", "T"}, kDepthFormat24, -1},
        {2, screenTarget, {"b1", "b0", "T"}, kDepthFormatNone, kDepthFormat24},
        {2, squareTarget, {"b1", "b0", "T"}, kDepthFormatNone, kDepthFormat24},
        {3, screenTarget, {"b0", "b1", "b0", "T"}, kDepthFormat24, kDepthFormatNone},
        // A rectangle target stands in for buffer 1 and only buffer 0 is taken.
        {2, rectangleTarget, {"T", "b0", "T"}, kDepthFormat24, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.filterCount << " filters, target " << IDOf(c.target));
        // Sized up front, because the chain keeps pointers to the elements; a vector that grew
        // later would move them.
        std::vector<ProbeFilter> probes(c.filterCount, ProbeFilter("f", 0));
        ImageFilters filters;
        for (ProbeFilter& probe : probes)
            filters.AddImageFilter(&probe);
        filters.Prepare(c.target);

        RenderTexture* buffer0 = filters.GetBuffer(0);
        RenderTexture* buffer1 = filters.GetBuffer(1);
        ASSERT_NE(buffer0, nullptr);
        EXPECT_EQ(buffer0->GetDepthFormat(), c.buffer0Depth);
        // The buffers take the size of the current camera's picture and need not be powers of two.
        EXPECT_EQ(buffer0->GetWidth(), 480);
        EXPECT_EQ(buffer0->GetHeight(), 320);
        EXPECT_FALSE(buffer0->GetIsPowerOfTwo());
        if (c.buffer1Depth < 0)
            EXPECT_EQ(buffer1, nullptr);
        else
        {
            ASSERT_NE(buffer1, nullptr);
            EXPECT_NE(buffer1, buffer0);
            EXPECT_EQ(buffer1->GetDepthFormat(), c.buffer1Depth);
        }
        ASSERT_EQ(c.steps.size(), static_cast<size_t>(c.filterCount + 1));
        for (int step = 0; step <= c.filterCount; step++)
        {
            const std::string& name = c.steps[step];
            // For the screen c.target is null, so a step named T expects a null texture there.
            RenderTexture* expected = name == "b0" ? buffer0 : name == "b1" ? buffer1 : c.target;
            EXPECT_EQ(filters.CalcSourceTexture(step, c.target), expected) << "step " << step;
        }
        // Steps past the chain are the target.
        EXPECT_EQ(filters.CalcSourceTexture(c.filterCount + 1, c.target), c.target);
        // A step before the chain is answered with the target too, so an index out of range never
        // reads past the buffers.
        EXPECT_EQ(filters.CalcSourceTexture(-1, c.target), c.target);

        filters.Cleanup();
        EXPECT_EQ(filters.GetBuffer(0), nullptr);
        EXPECT_EQ(filters.GetBuffer(1), nullptr);
    }
}

TEST_F(ImageFilterTest, PrepareHandsThePreviousBuffersBack)
{
    MakeCurrentCamera();
    ProbeFilter a("a", 0), b("b", 1);
    ImageFilters filters;
    filters.AddImageFilter(&a);
    filters.AddImageFilter(&b);
    // Other code may hold buffers as well, so the test counts from here.
    const int taken = RenderBufferManager::GetTakenCount();
    filters.Prepare(nullptr);
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), taken + 2);
    RenderTexture* first = filters.GetBuffer(1);
    // A second Prepare without a Cleanup in between must give the first pair back. If it did not,
    // the count would rise to taken + 4 and two more buffers would leak with each frame.
    filters.Prepare(nullptr);
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), taken + 2);
    EXPECT_EQ(filters.GetBuffer(1), first) << "the released buffer is handed out again for the same request";
    filters.Cleanup();
    EXPECT_EQ(RenderBufferManager::GetTakenCount(), taken);
}

TEST_F(ImageFilterTest, WithoutACurrentCameraTheFiltersGetNoBuffers)
{
    std::vector<FilterCall> calls;
    ProbeFilter a("a", 0, &calls);
    ImageFilters filters;
    filters.AddImageFilter(&a);
    // The buffer size comes from the current camera. With none set, nothing is taken.
    filters.Prepare(nullptr);
    EXPECT_EQ(filters.GetBuffer(0), nullptr);
    filters.DoRender(nullptr);
    // The filter still runs, with no source and the screen as destination. An image filter
    // therefore has to cope with a null source.
    EXPECT_EQ(calls, (std::vector<FilterCall>{{"a", 0, 0}}));
}

// --- The copy filter and the render-to-texture flag

TEST_F(ImageFilterTest, RequiredFlagAddsTheCopyFilterUntilATargetIsGiven)
{
    MakeCurrentCamera();
    ImageFilters filters;
    filters.Prepare(nullptr);
    EXPECT_TRUE(filters.GetFilters().empty()) << "flag clear: nothing to copy";

    ImageFilters::SetRender2TextureRequired(true);
    // The copy filter is added by Prepare, not by setting the flag, so a change of the flag takes
    // effect at the next Prepare.
    filters.Prepare(nullptr);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"copy"}));
    EXPECT_NE(filters.CalcSourceTexture(0, nullptr), nullptr) << "the camera draws into a texture";
    filters.Prepare(nullptr);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"copy"})) << "added once";

    RenderTexture* target = MakeTarget(true);
    // A camera with a target already draws into a texture, so a copy filter that stands alone is
    // taken out again although the flag is still set.
    filters.Prepare(target);
    EXPECT_TRUE(filters.GetFilters().empty());
    EXPECT_EQ(filters.CalcSourceTexture(0, target), target);

    // Other filters put the picture into a texture anyway.
    ProbeFilter script("script", 2);
    filters.AddImageFilter(&script);
    // The flag is still set, but the script filter makes the camera draw into a buffer, so no copy
    // is needed.
    filters.Prepare(nullptr);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"script"}));
    // Once there with others, the copy filter stays even when not needed.
    filters.AddImageFilter(&CameraCopyFilter::Get());
    ImageFilters::SetRender2TextureRequired(false);
    filters.Prepare(nullptr);
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"script", "copy"}));
    filters.Cleanup();
}

TEST_F(ImageFilterTest, WithoutImageEffectsTheChainIsLeftAlone)
{
    MakeCurrentCamera();
    ImageFilters::SetRender2TextureRequired(true);
    std::vector<FilterCall> calls;
    ProbeFilter a("a", 0, &calls);
    ImageFilters filters;
    // First round: image effects unsupported, render textures on. Second round: the other way
    // round. Either one missing is enough to turn the chain off.
    for (bool imageEffects : {false, true})
    {
        SCOPED_TRACE(imageEffects ? "render textures off" : "image effects off");
        SetImageEffects(imageEffects);
        RenderTexture::SetEnabled(!imageEffects);
        filters.Prepare(nullptr);
        EXPECT_TRUE(filters.GetFilters().empty()) << "no copy filter";
        // Even a filter that was added explicitly gets no buffer and is not called.
        filters.AddImageFilter(&a);
        filters.Prepare(nullptr);
        EXPECT_EQ(filters.GetBuffer(0), nullptr);
        filters.DoRender(nullptr);
        EXPECT_TRUE(calls.empty());
        // The next round expects an empty chain again.
        filters.RemoveImageFilter(&a);
    }
    // TearDown does not restore this switch, so the test has to turn it back on for those that
    // follow.
    RenderTexture::SetEnabled(true);
}

TEST_F(ImageFilterTest, CopyFilterPublishesTheSourceAndRestoresTheMatrices)
{
    MakeCurrentCamera();
    RenderTexture* source = MakeTarget(false);
    // A matrix other than identity, so that restoring the old one can be told apart from merely
    // resetting it.
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(1.0F, 2.0F, 3.0F));
    device->SetMatrix(placed.GetPtr());
    float modelView[16];
    device->GetMatrix(modelView);

    CameraCopyFilter::Get().RenderImageFilter(source, nullptr);

    // The copy is drawn with pass 0 of the shared material.
    Torvu::Material* setMaterial = nullptr;
    Shader* setShader = nullptr;
    // Starts at -1, so that pass 0 below is known to have been set.
    int setSubShader = -1;
    int setPass = -1;
    Torvu::Material::GetCurrentState(setMaterial, setShader, setSubShader, setPass);
    EXPECT_EQ(setMaterial, CameraCopyFilter::GetCopyMaterial());
    EXPECT_EQ(setPass, 0);

    static Facetlang::FastPropertyName kCopyTex("_CopyTex");
    Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(props, nullptr);
    Facetlang::TexEnv* copyTex = props->GetTexEnv(kCopyTex);
    ASSERT_NE(copyTex, nullptr);
    // The source is published as a global property, since the shared material's shader looks it up
    // by name.
    EXPECT_EQ(copyTex->GetTextureID(), source->GetTextureID());

    float modelViewAfter[16];
    device->GetMatrix(modelViewAfter);
    // Compared byte for byte: the saved matrix must come back exactly, not recomputed.
    EXPECT_EQ(0, std::memcmp(modelView, modelViewAfter, sizeof(modelView)));

    // One shared material from the built-in text.
    Torvu::Material* material = CameraCopyFilter::GetCopyMaterial();
    ASSERT_NE(material, nullptr);
    // A second call returns the same object rather than building another material.
    EXPECT_EQ(CameraCopyFilter::GetCopyMaterial(), material);
    ASSERT_NE(material->GetShader(), nullptr);
    // Pins the built-in text down to its tabs and spaces, so any edit to it has to be repeated
    // here.
    EXPECT_EQ(material->GetShader()->GetScript(),
              "Shader \"Hidden/BlitCopy\" {\n\tSubShader { Pass {\n \t\tZTest Always "
              "Cull Off ZWrite Off\n\t\tSetTexture [_CopyTex] { combine texture "
              "}\t}}\n}");
    EXPECT_EQ(material->GetHideFlags(), kHideAndDontSave);

    // No source: the property is cleared rather than left on the old one.
    CameraCopyFilter::Get().RenderImageFilter(nullptr, nullptr);
    // The property stays in the sheet with texture 0. Left on the old ID, it could point at a
    // texture that has been destroyed since.
    EXPECT_EQ(props->GetTexEnv(kCopyTex)->GetTextureID(), 0);
}

namespace
{
// The renderers' and materials' hook tables as InstallRendererHooks fills
// them, for the test's length.
class RendererHooksInstalled
{
public:
    // Installing null returns the table that was there before, which is kept for the destructor.
    // Only then may InstallRendererHooks put in its own tables, otherwise the saved pointers would
    // be the new ones.
    RendererHooksInstalled()
        : m_Material(InstallService<MaterialRendering>(nullptr))
        , m_Mesh(InstallService<MeshRenderers>(nullptr))
    {
        InstallRendererHooks();
    }
    ~RendererHooksInstalled()
    {
        InstallService(m_Material);
        InstallService(m_Mesh);
    }
    // A copy would put the saved tables back a second time, possibly over hooks installed in
    // between.
    RendererHooksInstalled(const RendererHooksInstalled&) = delete;
    RendererHooksInstalled& operator=(const RendererHooksInstalled&) = delete;

private:
    MaterialRendering* m_Material;
    MeshRenderers* m_Mesh;
};
} // namespace

TEST_F(ImageFilterTest, MaterialThatGrabsThePictureSetsTheFlagWhenARendererTakesIt)
{
    RendererHooksInstalled hooks;
    Torvu::Material* plain = Torvu::Material::CreateMaterial("Shader \"Plain\" { SubShader { Pass { } } }", 0);
    Shader* plainShader = plain->GetShader();
    Torvu::Material* grabbing =
        Torvu::Material::CreateMaterial("Shader \"Grabbing\" { SubShader { GrabPass { } Pass { } } }", 0);
    // The shaders are listed next to their materials so that TearDown destroys them as well.
    for (Object* object : std::initializer_list<Object*>{plain, grabbing, plainShader, grabbing->GetShader()})
        m_Objects.push_back(object);
    ASSERT_FALSE(plain->GetRequiresRenderToTexture());
    ASSERT_TRUE(grabbing->GetRequiresRenderToTexture());
    // Cleared after the materials are made, so that only what the renderer does from here on can
    // set it.
    ImageFilters::SetRender2TextureRequired(false);
    Torvu::GameObject& drawn = MakeGameObject("Drawn", "MeshFilter", "MeshRenderer");
    m_GameObjects.push_back(&drawn);
    Renderer* renderer = drawn.QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    // Two places, so that the plain and the grabbing material can be set one after the other.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(PPtr<Torvu::Material>(plain), 0);
    EXPECT_FALSE(ImageFilters::GetRender2TextureRequired()) << "a plain material needs no picture";
    renderer->SetMaterial(PPtr<Torvu::Material>(grabbing), 1);
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired());

    ImageFilters::SetRender2TextureRequired(false);
    renderer->SetMaterialArray({PPtr<Torvu::Material>(grabbing)});
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired()) << "the whole array";

    // A plain material given the grabbing shader.
    ImageFilters::SetRender2TextureRequired(false);
    // The array set above no longer contains this material, so the flag comes from the change of
    // shader itself and not from the renderer.
    plain->SetShader(grabbing->GetShader());
    EXPECT_TRUE(ImageFilters::GetRender2TextureRequired());
}

// --- Running the chain

TEST_F(ImageFilterTest, DoRenderRunsEachFilterFromItsSourceToTheNextStep)
{
    MakeCurrentCamera();
    std::vector<FilterCall> calls;
    ProbeFilter a("a", 1, &calls), b("b", 2, &calls), c("c", 3, &calls);
    ImageFilters filters;
    // Added out of order on purpose: the run follows the sort index, not the order of addition.
    filters.AddImageFilter(&c);
    filters.AddImageFilter(&a);
    filters.AddImageFilter(&b);
    RenderTexture* target = MakeTarget(true);
    filters.Prepare(target);
    // Buffers exist only between Prepare and Cleanup, so their IDs are read here.
    const int b0 = IDOf(filters.GetBuffer(0));
    const int b1 = IDOf(filters.GetBuffer(1));
    filters.DoRender(target);
    // Each destination is the next filter's source: b0 -> b1 -> b0 -> target.
    EXPECT_EQ(calls, (std::vector<FilterCall>{{"a", b0, b1}, {"b", b1, b0}, {"c", b0, target->GetInstanceID()}}));
    filters.Cleanup();
}

TEST_F(ImageFilterTest, FiltersRemovedDuringTheRunAreSkipped)
{
    MakeCurrentCamera();
    std::vector<FilterCall> calls;
    ProbeFilter a("a", 1, &calls), b("b", 2, &calls), c("c", 3, &calls), late("late", 0, &calls);
    ImageFilters filters;
    for (ProbeFilter* filter : {&a, &b, &c})
        filters.AddImageFilter(filter);
    // Three filters are laid out as b0 -> b1 -> b0 -> screen before the run starts.
    filters.Prepare(nullptr);
    const int b0 = IDOf(filters.GetBuffer(0));
    const int b1 = IDOf(filters.GetBuffer(1));
    // a takes itself and b out and adds a filter in front: that one waits for
    // the next frame, and c still writes the screen.
    a.onRender = [&]
    {
        filters.RemoveImageFilter(&a);
        filters.RemoveImageFilter(&b);
        filters.AddImageFilter(&late);
    };
    filters.DoRender(nullptr);
    // c keeps the source and destination of its place in the original chain. Had the steps been
    // counted anew after the removal, c would no longer be the third of three and could miss the
    // screen.
    EXPECT_EQ(calls, (std::vector<FilterCall>{{"a", b0, b1}, {"c", b0, 0}}));
    // The changes made during the run show up in the chain itself straight away; just the running
    // pass works from the old order.
    EXPECT_EQ(Names(filters), (std::vector<std::string>{"late", "c"}));
    filters.Cleanup();
}

// --- Cameras

TEST_F(ImageFilterTest, CameraDrawsIntoTheFirstBufferAndTheFiltersWriteItsTarget)
{
    Camera& camera = MakeCamera();
    std::vector<FilterCall> calls;
    ProbeFilter filter("f", 0, &calls);
    // -1 is neither a texture nor the screen, so a hook that did not run cannot pass for a result.
    int drawnInto = -1;
    filter.onRender = [&] { drawnInto = IDOf(camera.GetCurrentTargetTexture()); };
    camera.GetImageFilters().AddImageFilter(&filter);

    // The complete path: the camera prepares its chain, draws into step 0, runs the filters and
    // cleans up by itself.
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].source, 0) << "a full-screen temporary buffer";
    // While the filter runs, the camera's current target is still the buffer it drew into.
    EXPECT_EQ(drawnInto, calls[0].source);
    EXPECT_EQ(calls[0].destination, 0) << "the screen";
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr) << "back to the target after the render";
    EXPECT_EQ(camera.GetImageFilters().GetBuffer(0), nullptr) << "handed back";

    // A render with a replacement shader (a script's) does not run the
    // filters; neither does a disabled camera unless forced.
    calls.clear();
    Shader* shader = Shader::GetDefault();
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, shader, "RenderType");
    camera.SetEnabled(false);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_TRUE(calls.empty());
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagForcePostLayers, nullptr,
                        std::string());
    EXPECT_EQ(calls.size(), 1u);
    // The filter is a local while the camera lives until TearDown, so the camera must not keep the
    // pointer.
    camera.GetImageFilters().RemoveImageFilter(&filter);
}

TEST_F(ImageFilterTest, CameraWithTheFlagSetCopiesItsPictureToTheScreen)
{
    Camera& camera = MakeCamera();
    ImageFilters::SetRender2TextureRequired(true);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    // The copy filter stays in the chain after the render and is looked at again by the next one.
    EXPECT_EQ(Names(camera.GetImageFilters()), (std::vector<std::string>{"copy"}));
    RenderTexture* target = MakeTarget(true);
    camera.SetTargetTexture(target);
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    // The same camera loses the copy filter at the next render, because Prepare is now given a
    // target.
    EXPECT_TRUE(camera.GetImageFilters().GetFilters().empty()) << "a camera with a target already makes a texture";
}

TEST_F(ImageFilterTest, FilterThatDestroysItsCameraEndsTheRun)
{
    // Through the frame's render and through a script's render of the camera
    // (which restores the previous state afterwards).
    for (bool standalone : {false, true})
    {
        SCOPED_TRACE(standalone ? "script render" : "frame render");
        // Not entered in m_GameObjects, since the filter destroys it during the render.
        Torvu::GameObject& go = MakeGameObject("Doomed", "Camera");
        Camera& camera = *go.QueryComponent<Camera>();
        // Taken beforehand: after the render the camera reference is dead, and only the ID can
        // still be asked about.
        const int cameraID = camera.GetInstanceID();
        std::vector<FilterCall> calls;
        ProbeFilter destroyer("destroyer", 0, &calls), after("after", 1, &calls);
        destroyer.onRender = [&] { DestroyGameObject(go); };
        camera.GetImageFilters().AddImageFilter(&destroyer);
        camera.GetImageFilters().AddImageFilter(&after);
        if (standalone)
            camera.StandaloneRender(0, nullptr, std::string());
        else
            camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
        EXPECT_EQ(Object::IDToPointer(cameraID), nullptr);
        // The second filter must not run, because the chain that held it went away with the
        // camera. That is also why neither probe is removed here.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].filter, "destroyer");
        // The destroyed camera must not remain current, not even when a script's render restores
        // the earlier state afterwards.
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
    }
}

// --- Script behaviours

namespace
{
// A script behaviour that logs its calls just as ProbeFilter does. It joins a chain through an
// adapter instead of being a filter itself. It is created with new and handed to DestroyObject,
// and the log it refers to must outlive it.
class ProbeBehaviour : public MonoBehaviour
{
public:
    ProbeBehaviour(std::vector<FilterCall>& calls, int sortIndex)
        : MonoBehaviour(kCreateObjectDefault)
        , m_Calls(calls)
        , m_SortIndex(sortIndex)
    {
    }
    void RenderImageFilter(Object* source, Object* destination) override
    {
        m_Calls.push_back({"script", IDOf(source), IDOf(destination)});
        if (onRender)
            onRender();
    }
    int GetImageFilterSortIndex() override { return m_SortIndex; }

    std::function<void()> onRender;

private:
    std::vector<FilterCall>& m_Calls;
    int m_SortIndex;
};

// The camera module's service, as far as image filters go.
struct ScriptFilters : ScriptRenderRegistration
{
    void AddImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override
    {
        AddScriptImageFilter(behaviour, camera);
    }
    void RemoveImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override
    {
        RemoveScriptImageFilter(behaviour, camera);
    }
    void BehaviourDestroyed(MonoBehaviour& behaviour) override { ScriptImageFilterDestroyed(behaviour); }
} gScriptFilters;
} // namespace

TEST_F(ImageFilterTest, ScriptBehaviourJoinsTheCamerasChainByItsSortIndex)
{
    Camera& camera = MakeCurrentCamera();
    std::vector<FilterCall> calls;
    ProbeFilter early("early", 0, &calls);
    camera.GetImageFilters().AddImageFilter(&early);
    ProbeBehaviour* behaviour = new ProbeBehaviour(calls, 3);
    AddScriptImageFilter(*behaviour, camera);
    AddScriptImageFilter(*behaviour, camera); // once only
    // Adding the same behaviour to the same camera again creates no second adapter; otherwise the
    // script would run twice per frame.
    EXPECT_EQ(GetScriptImageFilterCount(), 1);
    ASSERT_EQ(camera.GetImageFilters().GetFilters().size(), 2u);
    // Read through the filter interface, because this entry is an adapter and Names would cast it
    // wrongly.
    EXPECT_EQ(camera.GetImageFilters().GetFilters()[1]->GetImageFilterSortIndex(), 3);

    RenderTexture* target = MakeTarget(true);
    camera.GetImageFilters().Prepare(target);
    const int b0 = IDOf(camera.GetImageFilters().GetBuffer(0));
    const int b1 = IDOf(camera.GetImageFilters().GetBuffer(1));
    camera.GetImageFilters().DoRender(target);
    camera.GetImageFilters().Cleanup();
    // Two filters give b1 -> b0 -> target. The script comes second, as its index 3 is above 0.
    EXPECT_EQ(calls, (std::vector<FilterCall>{{"early", b1, b0}, {"script", b0, target->GetInstanceID()}}));

    RemoveScriptImageFilter(*behaviour, camera);
    EXPECT_EQ(GetScriptImageFilterCount(), 0);
    // Names can be used again now that the adapter has left the chain.
    EXPECT_EQ(Names(camera.GetImageFilters()), (std::vector<std::string>{"early"}));
    RemoveScriptImageFilter(*behaviour, camera); // nothing left: no effect
    camera.GetImageFilters().RemoveImageFilter(&early);
    // The service is not installed in this test, so the adapter had to be gone before this line.
    DestroyObject(behaviour);
}

TEST_F(ImageFilterTest, ScriptDisablingItselfInItsFilterLeavesTheChain)
{
    ScopedService<ScriptRenderRegistration> hooks(&gScriptFilters);
    Camera& camera = MakeCurrentCamera();
    std::vector<FilterCall> calls;
    ProbeBehaviour* behaviour = new ProbeBehaviour(calls, 1);
    // Its adapter is freed while the chain is still inside it.
    behaviour->onRender = [&] { RemoveScriptImageFilter(*behaviour, camera); };
    AddScriptImageFilter(*behaviour, camera);
    // The first render calls the script, which removes itself. The second shows that the chain
    // holds no trace of it: the log still has one entry.
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    camera.RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(camera.GetImageFilters().GetFilters().empty());
    DestroyObject(behaviour);
}

TEST_F(ImageFilterTest, DestroyedBehaviourLeavesTheChain)
{
    ScopedService<ScriptRenderRegistration> hooks(&gScriptFilters);
    Camera& camera = MakeCamera();
    std::vector<FilterCall> calls;
    ProbeBehaviour* behaviour = new ProbeBehaviour(calls, 1);
    AddScriptImageFilter(*behaviour, camera);
    // Nothing was removed by hand: the installed service hears of the destruction and takes the
    // adapter out of the chain.
    DestroyObject(behaviour);
    EXPECT_TRUE(camera.GetImageFilters().GetFilters().empty());
    EXPECT_EQ(GetScriptImageFilterCount(), 0);

    // The camera may go first; the behaviour's removal then only frees the
    // adapter. Anything but a camera is not joined.
    Torvu::GameObject& other = MakeGameObject("Other", "Camera");
    ProbeBehaviour* survivor = new ProbeBehaviour(calls, 1);
    AddScriptImageFilter(*survivor, *other.QueryComponent<Camera>());
    DestroyGameObject(other);
    // The adapter outlives its camera and is counted until the behaviour itself is removed or
    // destroyed.
    EXPECT_EQ(GetScriptImageFilterCount(), 1);
    AddScriptImageFilter(*survivor, *camera.GetGameObject().QueryComponent<Transform>());
    EXPECT_EQ(GetScriptImageFilterCount(), 1) << "a transform is no camera: the old adapter stays as it was";
    // Frees the adapter although its camera no longer exists, so the removal must not go through
    // the camera.
    DestroyObject(survivor);
    EXPECT_EQ(GetScriptImageFilterCount(), 0);
}

// --- Screenshots

TEST_F(ImageFilterTest, LatestQueuedScreenshotIsTriedOnceAndDropped)
{
    // The queue has room for one path, so the second request replaces the first.
    QueueScreenshot("first.png");
    QueueScreenshot("second.png");
    EXPECT_EQ(GetQueuedScreenshotPath(), "second.png");
    UpdateCaptureScreenshot();
    // This device reads nothing back.
    EXPECT_EQ(m_Log.CountExact("Failed to capture screen shot", kError), 1) << m_Log.Dump();
    EXPECT_EQ(m_Log.Count(), 1u) << m_Log.Dump();
    // Cleared although the capture failed. Otherwise the same error would be logged again with
    // each update.
    EXPECT_EQ(GetQueuedScreenshotPath(), "");
    UpdateCaptureScreenshot();
    EXPECT_EQ(m_Log.Count(), 1u) << "nothing queued: nothing happens";

    // An empty name takes an earlier request back.
    QueueScreenshot("third.png");
    QueueScreenshot("");
    UpdateCaptureScreenshot();
    // Still the one message from before: the third request was withdrawn and not attempted.
    EXPECT_EQ(m_Log.Count(), 1u);
}

TEST_F(ImageFilterTest, WithoutADeviceTheScreenshotFails)
{
    GfxDevice* saved = GetGfxDevicePtr();
    // Taken away just for the update. It is put back before the checks, since TearDown works with
    // the device again.
    SetGfxDevice(nullptr);
    QueueScreenshot("shot.png");
    UpdateCaptureScreenshot();
    SetGfxDevice(saved);
    EXPECT_EQ(m_Log.CountExact("Failed to capture screen shot", kError), 1) << m_Log.Dump();
    EXPECT_EQ(GetQueuedScreenshotPath(), "");
}

TEST_F(ImageFilterTest, ScreenshotOfAnEmptyOrAbsurdWindowFails)
{
    // The window rectangle belongs to the global render manager and is restored at the end for the
    // other tests.
    const Rectf window = GetRenderManager().GetWindowRect();
    // Empty, no height, negative width, and a width that would need 3.2e11 pixels, more than a
    // 32-bit count can hold. Each has to fail before a picture of that size is allocated.
    const Rectf cases[] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 480, 0), Rectf(0, 0, -480, 320), Rectf(0, 0, 1e9F, 320)};
    for (const Rectf& rect : cases)
    {
        SCOPED_TRACE(testing::Message() << rect.width << " x " << rect.height);
        GetRenderManager().SetWindowRect(rect);
        // Starts each case at zero, so that the single message expected below belongs to this
        // rectangle.
        m_Log.Clear();
        QueueScreenshot("shot.png");
        UpdateCaptureScreenshot();
        EXPECT_EQ(m_Log.CountExact("Failed to capture screen shot", kError), 1) << m_Log.Dump();
        EXPECT_EQ(GetQueuedScreenshotPath(), "");
    }
    GetRenderManager().SetWindowRect(window);
}

TEST(Screenshot, CapturedPictureIsWrittenAsAnRGBPng)
{
    TempFolder folder("torvu-screenshot");
    Image rgba(2, 2, kTexFormatRGBA32);
    // Every byte is different, so swapped channels, pixels or rows would show up in the
    // comparison.
    const uint8_t pixels[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    std::memcpy(rgba.GetImageData(), pixels, sizeof(pixels));
    const std::string path = folder / "shot.png";
    ASSERT_TRUE(WriteScreenshotPNG(rgba, path));

    const std::string file = TempFolder::ReadFile(path);
    ImageDecodeBuffer decoded;
    ASSERT_TRUE(LoadPngIntoTexture(decoded, file.data(), file.size()));
    ASSERT_EQ(decoded.GetImage().GetWidth(), 2);
    ASSERT_EQ(decoded.GetImage().GetHeight(), 2);
    // ARGB32 back, alpha opaque: the file has no alpha channel.
    const uint8_t expected[16] = {255, 10, 20, 30, 255, 50, 60, 70, 255, 90, 100, 110, 255, 130, 140, 150};
    EXPECT_EQ(0, std::memcmp(decoded.GetImage().GetImageData(), expected, sizeof(expected)));

    // An empty path and an image without pixels are both refused by the return value.
    EXPECT_FALSE(WriteScreenshotPNG(rgba, std::string()));
    EXPECT_FALSE(WriteScreenshotPNG(ImageReference(), folder / "empty.png"));
    // The refused picture must not leave an empty.png behind.
    EXPECT_EQ(TempFolder::ListFolder(folder.Path()), "shot.png");
}

} // namespace image_filter_tests

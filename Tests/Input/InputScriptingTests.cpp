/*
 * The tests call the script classes Input and iPhoneInput by name through Mono and compare the
 * answers with native state they set up first. Input enters either straight through the input
 * manager or as platform touches, which iphone::InputProcess works through before the manager's
 * ProcessInput turns them into buttons and axes. Manager and touch state outlive a single test, so
 * the fixture resets them around each one. A managed exception comes back through an out pointer
 * that the tests inspect after the call.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchEntryPoints.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Input/ScriptingTestSupport.h"

// TorvuEngine.Input and TorvuEngine.iPhoneInput through the engine assembly.

namespace
{
class InputScripting : public ::testing::Test
{
protected:
    // Clears axes and key edges that an earlier test may have left in the manager, then restarts
    // touch input. Multi-touch is set explicitly because one of the tests switches it off.
    void SetUp() override
    {
        GetInputManager()->ResetInputAxes();
        GetInputManager()->InputEndFrame();
        iphone::InputInit();
        ResetTouchEntryPoints();
        iphone::SetMultiTouchEnabled(true);
    }

    // Runs even when a test stops early at a failed ASSERT, so multi-touch is back on for whatever
    // follows.
    void TearDown() override
    {
        iphone::SetMultiTouchEnabled(true);
        iphone::InputShutdown();
        ResetTouchEntryPoints();
    }

    // Mono takes value-type arguments as a pointer to the value and strings as the object itself.
    // That is why KeyByCode passes &code while KeyByName passes the result of NewString directly.
    static MonoObject* Call1(const char* className, const char* method, void* argument, MonoObject** exception)
    {
        void* arguments[1] = {argument};
        return CallStatic(className, method, 1, arguments, exception);
    }

    // Tests that expect an exception ignore the returned bool and look only at the exception
    // pointer.
    static bool CallBool(const char* className, const char* method, void* argument, MonoObject** exception)
    {
        return Unbox<bool>(Call1(className, method, argument, exception));
    }

    static bool KeyByCode(const char* method, int code, MonoObject** exception)
    {
        return CallBool("Input", method, &code, exception);
    }

    static bool KeyByName(const char* method, const char* name, MonoObject** exception)
    {
        return CallBool("Input", method, NewString(name), exception);
    }

    // Compares the full class name and the exact message, so a change of wording in the engine
    // fails here.
    static void ExpectTorvuException(MonoObject* exception, const std::string& message)
    {
        EXPECT_EQ("TorvuEngine.TorvuException", ExceptionClassName(exception));
        EXPECT_EQ(message, ExceptionMessage(exception));
    }
};

// Builds a finger that has not moved: the previous position equals the current one. The fixed
// timestamp of 1.0 is the base for time deltas, so a later report at 1.5 gives 0.5.
TorvuPlatformTouch Touch(uint64_t id, int phase, float x, float y)
{
    TorvuPlatformTouch touch = {};
    touch.id = id;
    touch.phase = phase;
    touch.x = touch.previousX = x;
    touch.y = touch.previousY = y;
    touch.tapCount = 1;
    touch.timestamp = 1.0;
    return touch;
}

// The managed touch record, field by field as the script sees it.
struct ManagedTouch
{
    // mono_array_get reads array elements directly as this struct, without conversion. Order and
    // size of the fields must match the managed type, or later fields and the second element are
    // read from the wrong place.
    int32_t fingerId;
    Vector2f position;
    Vector2f frameMovement;
    float timeDelta;
    int32_t tapCount;
    int32_t stage;
};
} // namespace

// Valid codes run from 1 to 529. The values 0 and 530 lie just outside the two ends, and -1 stands
// for negative input.
TEST_F(InputScripting, KeyCodesOutsideTheTableRaise)
{
    const int invalid[] = {0, 530, -1};
    for (int code : invalid)
    {
        SCOPED_TRACE(code);
        const char* methods[] = {"GetKeyInt", "GetKeyDownInt", "GetKeyUpInt"};
        for (const char* method : methods)
        {
            // A fresh pointer for each call, so an exception from the previous method can't
            // satisfy the check.
            MonoObject* exception = nullptr;
            KeyByCode(method, code, &exception);
            ExpectTorvuException(exception, "Invalid KeyCode enum.");
        }
    }
    // The two end values are accepted. Code 1 has no name in the key table and still doesn't
    // raise: the check is on the range, not on the name.
    MonoObject* exception = nullptr;
    EXPECT_FALSE(KeyByCode("GetKeyInt", 1, &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_FALSE(KeyByCode("GetKeyInt", 529, &exception));
    EXPECT_EQ(nullptr, exception);
}

// Names are case-sensitive, so "Space" is unknown while "space" is key 32. The message quotes the
// name as given, which for an empty name leaves two blanks in a row.
TEST_F(InputScripting, KeysByNameAndUnknownNames)
{
    MonoObject* exception = nullptr;
    KeyByName("GetKey", "Space", &exception);
    ExpectTorvuException(exception, "Input Key named: Space is unknown");
    KeyByName("GetKeyDown", "", &exception);
    ExpectTorvuException(exception, "Input Key named:  is unknown");

    // One state change sets both the held state and the down edge, and the name and code 32 read
    // the same key.
    GetInputManager()->SetKeyState(StringToKey("space"), true);
    EXPECT_TRUE(KeyByName("GetKey", "space", &exception));
    EXPECT_TRUE(KeyByName("GetKeyDown", "space", &exception));
    EXPECT_FALSE(KeyByName("GetKeyUp", "space", &exception));
    EXPECT_TRUE(KeyByCode("GetKeyInt", 32, &exception));

    // The next frame: held only; then released.
    GetInputManager()->InputEndFrame();
    // InputEndFrame drops the down edge but keeps the key held.
    EXPECT_TRUE(KeyByCode("GetKeyInt", 32, &exception));
    EXPECT_FALSE(KeyByCode("GetKeyDownInt", 32, &exception));
    // A release shows at once, without another frame: held turns false and the up edge turns true.
    GetInputManager()->SetKeyState(32, false);
    EXPECT_FALSE(KeyByCode("GetKeyInt", 32, &exception));
    EXPECT_TRUE(KeyByCode("GetKeyUpInt", 32, &exception));
    // The pointer held an exception after the unknown names, so this also needs a successful call
    // to clear it.
    EXPECT_EQ(nullptr, exception);
}

TEST_F(InputScripting, TouchesDriveTheMouseScriptsRead)
{
    MonoObject* exception = nullptr;
    int button = 0;
    EXPECT_FALSE(CallBool("Input", "GetMouseButton", &button, &exception));

    // Platform y counts down from the top and script y up from the bottom. The numbers fit a
    // screen 480 high: 480 - 380 = 100, the mouse position expected below.
    const TorvuPlatformTouch down[] = {Touch(1, iphone::kTouchBegan, 100, 380)};
    const uint64_t all[] = {1};
    // The first array holds the touches that changed, the second the ids of every finger on the
    // screen.
    TorvuSendTouchesBegin(down, 1, all, 1);
    // The order matters: the touch has to be processed before ProcessInput can update buttons and
    // axes from it.
    iphone::InputProcess();
    GetInputManager()->ProcessInput(0.02F);

    EXPECT_TRUE(CallBool("Input", "GetMouseButton", &button, &exception));
    EXPECT_TRUE(CallBool("Input", "GetMouseButtonDown", &button, &exception));
    EXPECT_FALSE(CallBool("Input", "GetMouseButtonUp", &button, &exception));
    // Mouse button 0 and key code 323 ("mouse 0") are the same state.
    EXPECT_EQ(CallBool("Input", "GetMouseButton", &button, &exception), KeyByCode("GetKeyInt", 323, &exception));
    // A button number far out of range reads as not pressed, where a key code out of range raises.
    int far = 1000;
    EXPECT_FALSE(CallBool("Input", "GetMouseButton", &far, &exception));
    EXPECT_TRUE(CallBool("Input", "GetButton", NewString("Fire1"), &exception));
    EXPECT_TRUE(CallBool("Input", "GetButtonDown", NewString("Fire1"), &exception));
    EXPECT_EQ(1.0F, Unbox<float>(Call1("Input", "GetAxisRaw", NewString("Fire1"), &exception)));
    EXPECT_TRUE(Unbox<bool>(GetStatic("Input", "anyKey", &exception)));
    EXPECT_TRUE(Unbox<bool>(GetStatic("Input", "anyKeyDown", &exception)));
    const Vector3f position = Unbox<Vector3f>(CallProbe("MousePosition", 0, nullptr, &exception));
    EXPECT_EQ(Vector3f(100, 100, 0), position);
    EXPECT_EQ("", ToUtf8(GetStatic("Input", "inputString", &exception)));
    EXPECT_EQ(nullptr, exception) << ExceptionMessage(exception);

    // The reset releases button and axis although the finger was never lifted.
    CallStatic("Input", "ResetInputAxes", 0, nullptr, &exception);
    EXPECT_FALSE(CallBool("Input", "GetMouseButton", &button, &exception));
    EXPECT_EQ(0.0F, Unbox<float>(Call1("Input", "GetAxis", NewString("Fire1"), &exception)));
}

TEST_F(InputScripting, TouchRecordsReachScripts)
{
    MonoObject* exception = nullptr;
    // With no fingers down scripts get an empty array rather than null.
    MonoObject* empty = GetStatic("iPhoneInput", "allTouches", &exception);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, mono_array_length(reinterpret_cast<MonoArray*>(empty)));

    const TorvuPlatformTouch down[] = {Touch(1, iphone::kTouchBegan, 10, 470), Touch(2, iphone::kTouchBegan, 30, 440)};
    const uint64_t all[] = {1, 2};
    TorvuSendTouchesBegin(down, 2, all, 2);
    // The began phases are consumed here. The second pass then sees only finger 2 move, which
    // leaves finger 1 stationary.
    iphone::InputProcess();
    // From (30, 440) to (34, 437) is 4 right and 3 up, so scripts read (4, 3) with y flipped. The
    // time delta is 1.5 - 1.0 = 0.5. Platform ids 1 and 2 become finger ids 0 and 1.
    const TorvuPlatformTouch moved[] = {{2, iphone::kTouchMoved, 34, 437, 30, 440, 1, 1.5}};
    TorvuSendTouchesMoved(moved, 1, all, 2);
    iphone::InputProcess();

    EXPECT_EQ(2, Unbox<int>(GetStatic("iPhoneInput", "touchCount", &exception)));
    MonoArray* touches = reinterpret_cast<MonoArray*>(GetStatic("iPhoneInput", "allTouches", &exception));
    ASSERT_EQ(2u, mono_array_length(touches));
    const ManagedTouch first = mono_array_get(touches, ManagedTouch, 0);
    EXPECT_EQ(0, first.fingerId);
    EXPECT_EQ(Vector2f(10, 10), first.position);
    EXPECT_EQ(iphone::kTouchStationary, first.stage);
    const ManagedTouch second = mono_array_get(touches, ManagedTouch, 1);
    EXPECT_EQ(1, second.fingerId);
    EXPECT_EQ(Vector2f(34, 43), second.position);
    EXPECT_EQ(Vector2f(4, 3), second.frameMovement);
    EXPECT_FLOAT_EQ(0.5F, second.timeDelta);
    EXPECT_EQ(1, second.tapCount);
    EXPECT_EQ(iphone::kTouchMoved, second.stage);

    // The managed members read the same record.
    int index = 1;
    MonoObject* boxed = Call1("iPhoneInput", "GetTouch", &index, &exception);
    ASSERT_NE(nullptr, boxed);
    // An instance method of a value type takes a pointer to the data inside the box, not the boxed
    // object.
    MonoObject* movement =
        mono_runtime_invoke(mono_class_get_method_from_name(mono_object_get_class(boxed), "get_frameMovement", 0),
                            mono_object_unbox(boxed), nullptr, &exception);
    EXPECT_EQ(Vector2f(4, 3), Unbox<Vector2f>(movement));

    // The index equal to the count and the one below zero are both refused.
    index = 2;
    Call1("iPhoneInput", "GetTouch", &index, &exception);
    ExpectTorvuException(exception, "Index out of bounds.");
    index = -1;
    Call1("iPhoneInput", "GetTouch", &index, &exception);
    ExpectTorvuException(exception, "Index out of bounds.");
}

TEST_F(InputScripting, MultipleTouchesCanBeSwitchedOff)
{
    MonoObject* exception = nullptr;
    EXPECT_TRUE(Unbox<bool>(GetStatic("iPhoneInput", "multiTouchEnabled", &exception)));
    bool off = false;
    SetStatic("iPhoneInput", "multiTouchEnabled", &off, &exception);
    EXPECT_FALSE(Unbox<bool>(GetStatic("iPhoneInput", "multiTouchEnabled", &exception)));
    EXPECT_FALSE(iphone::IsMultiTouchEnabled());

    // Both fingers begin in one batch, yet only one is counted while multi-touch is off.
    const TorvuPlatformTouch down[] = {Touch(1, iphone::kTouchBegan, 10, 10), Touch(2, iphone::kTouchBegan, 20, 20)};
    const uint64_t all[] = {1, 2};
    TorvuSendTouchesBegin(down, 2, all, 2);
    iphone::InputProcess();
    EXPECT_EQ(1, Unbox<int>(GetStatic("iPhoneInput", "touchCount", &exception)));

    bool on = true;
    SetStatic("iPhoneInput", "multiTouchEnabled", &on, &exception);
    EXPECT_TRUE(iphone::IsMultiTouchEnabled());
}

TEST_F(InputScripting, AccelerationReachesScripts)
{
    MonoObject* exception = nullptr;
    EXPECT_EQ(0, Unbox<int>(GetStatic("iPhoneInput", "accelerationEventCount", &exception)));
    // Samples queue up instead of replacing each other. The acceleration property gives the newest
    // one, and each event's deltaTime is the gap to the sample before it: 5.5 - 5.0 = 0.5.
    TorvuDidAccelerate(0.0F, 0.0F, -1.0F, 5.0);
    TorvuDidAccelerate(0.95F, 0.0F, -0.25F, 5.5);
    EXPECT_EQ(2, Unbox<int>(GetStatic("iPhoneInput", "accelerationEventCount", &exception)));
    EXPECT_EQ(Vector3f(0.95F, 0.0F, -0.25F), Unbox<Vector3f>(CallProbe("Acceleration", 0, nullptr, &exception)));
    int index = 1;
    MonoObject* sample = Call1("iPhoneInput", "GetAccelerationEvent", &index, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    // The boxed value is read as the native struct, so both layouts have to agree.
    const iphone::Acceleration read = Unbox<iphone::Acceleration>(sample);
    EXPECT_EQ(Vector3f(0.95F, 0.0F, -0.25F), read.acc);
    EXPECT_EQ(0.5F, read.deltaTime);
    index = 2;
    Call1("iPhoneInput", "GetAccelerationEvent", &index, &exception);
    ExpectTorvuException(exception, "Index out of bounds.");
}

TEST_F(InputScripting, OrientationStartsTheDevicesReports)
{
    MonoObject* exception = nullptr;
    EXPECT_FALSE(iphone::IsDeviceOrientationRunning());
    // Reading the property is what starts the reports. This first read already returns 1, before
    // the test has delivered any orientation.
    EXPECT_EQ(1, Unbox<int>(GetStatic("iPhoneInput", "orientation", &exception)));
    EXPECT_TRUE(iphone::IsDeviceOrientationRunning());
}

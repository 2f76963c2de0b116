#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class Object;

// User data of a test call: records each run and each clean-up, and can run
// an action of the test's own from inside the call.
struct DelayedCallProbe
{
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void(Object*)> action;
    std::function<void()> cleanupAction;
    int runs = 0;
    int cleanups = 0;
    Object* lastObject = nullptr;

    static void Call(Object* object, void* userData);
    static void OtherCall(Object* object, void* userData);
    static void ThirdCall(Object* object, void* userData);
    static void Cleanup(void* userData);
    // Predicate: the call's probe has the name the caller passes (a const char*).
    static bool HasName(void* callUserData, void* name);
};

// Probes keep their addresses while more are added.
class DelayedCallProbes
{
public:
    DelayedCallProbe& Add(const std::string& name, std::vector<std::string>* log = nullptr)
    {
        m_Probes.emplace_back();
        m_Probes.back().name = name;
        m_Probes.back().log = log;
        return m_Probes.back();
    }

private:
    std::deque<DelayedCallProbe> m_Probes;
};

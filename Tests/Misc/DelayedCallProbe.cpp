/*
 * Callbacks that cast the opaque user data back to a probe and record the run or clean-up on it.
 * The three call entry points share one body, so they differ only by address.
 */
#include "Tests/Misc/DelayedCallProbe.h"

#include <cstring>

void DelayedCallProbe::Call(Object* object, void* userData)
{
    DelayedCallProbe* probe = static_cast<DelayedCallProbe*>(userData);
    probe->runs++;
    probe->lastObject = object;
    if (probe->log)
        probe->log->push_back(probe->name);
    // Runs last, so the action already sees this run counted and logged.
    if (probe->action)
        probe->action(object);
}

void DelayedCallProbe::OtherCall(Object* object, void* userData)
{
    Call(object, userData);
}

void DelayedCallProbe::ThirdCall(Object* object, void* userData)
{
    Call(object, userData);
}

void DelayedCallProbe::Cleanup(void* userData)
{
    DelayedCallProbe* probe = static_cast<DelayedCallProbe*>(userData);
    probe->cleanups++;
    if (probe->cleanupAction)
        probe->cleanupAction();
}

bool DelayedCallProbe::HasName(void* callUserData, void* name)
{
    return static_cast<DelayedCallProbe*>(callUserData)->name == static_cast<const char*>(name);
}

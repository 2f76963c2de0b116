#pragma once

// How a lower layer reaches a service of a layer above it when the service's
// absence is normal (tools, tests that link only the lower layers).
//
// The lower layer declares the service as a class whose own virtual members
// do what the layer does without it: the class is its own null object. The
// layer above derives from it and installs one instance from its module, once.
// Callers always get a service and never test for null:
//
//     class CameraEffects { public: virtual int AddHalo() { return 0; } ... };
//     GetService<CameraEffects>().AddHalo();
//
// Unlike a hook table (Runtime/Utilities/Hooks.h), a service that is left out
// is not a null slot to guard against at every call; IsServiceInstalled tells
// a test which services a host left unwired.
//
// Tests put fakes in with ScopedService, which puts back whatever was
// installed before. Install from the main thread, at start-up or in a test's
// set-up; the installed object must outlive its installation.

template<class Service>
struct InstalledServiceSlot
{
    static inline Service* service = nullptr;
};

// The installed service, or the null object.
template<class Service>
Service& GetService()
{
    static Service none;
    Service* installed = InstalledServiceSlot<Service>::service;
    return installed != nullptr ? *installed : none;
}

// Returns the service it replaces (null when there was none). Null uninstalls.
template<class Service>
Service* InstallService(Service* service)
{
    Service* previous = InstalledServiceSlot<Service>::service;
    InstalledServiceSlot<Service>::service = service;
    return previous;
}

// Uninstalls `service` if it is the one installed; a service someone else
// installed since (a test's fake) stays in place.
template<class Service>
void UninstallService(Service* service)
{
    if (InstalledServiceSlot<Service>::service == service)
        InstalledServiceSlot<Service>::service = nullptr;
}

template<class Service>
bool IsServiceInstalled()
{
    return InstalledServiceSlot<Service>::service != nullptr;
}

// Installs a service for the lifetime of the scope (null: the null object),
// then puts the previous one back.
template<class Service>
class ScopedService
{
public:
    explicit ScopedService(Service* service)
        : m_Previous(InstallService(service))
    {
    }
    ~ScopedService() { InstallService(m_Previous); }

    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* m_Previous;
};

#include "Runtime/Web/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kCurlSoname[] = "libcurl.so.4";
const char kCurlMissing[] = "libcurl could not be loaded";

CURLcode MissingGlobalInit(long)
{
    return CURLE_FAILED_INIT;
}
CURL* MissingEasyInit()
{
    return nullptr;
}
CURLcode MissingEasySetopt(CURL*, CURLoption, ...)
{
    return CURLE_FAILED_INIT;
}
CURLcode MissingEasyPerform(CURL*)
{
    return CURLE_FAILED_INIT;
}
// MissingEasyInit hands out no handle, so there is nothing to free here; the other empty cleanup
// functions rest on the same reasoning.
void MissingEasyCleanup(CURL*)
{
}
const char* MissingEasyStrerror(CURLcode)
{
    return kCurlMissing;
}
void MissingFree(void*)
{
}
curl_slist* MissingSlistAppend(curl_slist*, const char*)
{
    return nullptr;
}
void MissingSlistFreeAll(curl_slist*)
{
}
CURLU* MissingUrl()
{
    return nullptr;
}
void MissingUrlCleanup(CURLU*)
{
}
CURLUcode MissingUrlGet(CURLU*, CURLUPart, char**, unsigned int)
{
    return CURLUE_OUT_OF_MEMORY;
}
CURLUcode MissingUrlSet(CURLU*, CURLUPart, const char*, unsigned int)
{
    return CURLUE_OUT_OF_MEMORY;
}

CurlLibrary MakeMissingLibrary()
{
    CurlLibrary library;
    library.global_init = &MissingGlobalInit;
    library.easy_init = &MissingEasyInit;
    library.easy_setopt = &MissingEasySetopt;
    library.easy_perform = &MissingEasyPerform;
    library.easy_cleanup = &MissingEasyCleanup;
    library.easy_strerror = &MissingEasyStrerror;
    library.free = &MissingFree;
    library.slist_append = &MissingSlistAppend;
    library.slist_free_all = &MissingSlistFreeAll;
    library.url = &MissingUrl;
    library.url_cleanup = &MissingUrlCleanup;
    library.url_get = &MissingUrlGet;
    library.url_set = &MissingUrlSet;
    return library;
}

// Function is deduced from the table member, so the symbol is cast to exactly that member's type.
// The member keeps its old value when the name is not found.
template<class Function>
bool Bind(void* handle, const char* name, Function& function)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        return false;
    function = reinterpret_cast<Function>(symbol);
    return true;
}

std::once_flag gLoaded;
CurlLibrary gLibrary = MakeMissingLibrary();
bool gCurlPresent = false;

void Load()
{
    // Kept loaded for the life of the process: downloads' threads may still
    // be in it at exit.
    void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        ErrorString(std::string(kCurlMissing) + ": " + (reason != nullptr ? reason : kCurlSoname));
        return;
    }
    // Filled apart from gLibrary, so that a libcurl lacking one function never leaves a mix of
    // real and failing entries. The chain stops at the first name that is not found.
    CurlLibrary library;
    const bool bound =
        Bind(handle, "curl_global_init", library.global_init) && Bind(handle, "curl_easy_init", library.easy_init) &&
        Bind(handle, "curl_easy_setopt", library.easy_setopt) &&
        Bind(handle, "curl_easy_perform", library.easy_perform) &&
        Bind(handle, "curl_easy_cleanup", library.easy_cleanup) &&
        Bind(handle, "curl_easy_strerror", library.easy_strerror) && Bind(handle, "curl_free", library.free) &&
        Bind(handle, "curl_slist_append", library.slist_append) &&
        Bind(handle, "curl_slist_free_all", library.slist_free_all) && Bind(handle, "curl_url", library.url) &&
        Bind(handle, "curl_url_cleanup", library.url_cleanup) && Bind(handle, "curl_url_get", library.url_get) &&
        Bind(handle, "curl_url_set", library.url_set);
    if (!bound)
    {
        ErrorString(std::string(kCurlMissing) + ": " + kCurlSoname + " lacks a function the downloads use");
        return;
    }
    // Both writes happen inside call_once, which makes them visible to every thread that returns
    // from it; the readers need no lock.
    gLibrary = library;
    gCurlPresent = true;
}
} // namespace

const CurlLibrary& GetCurlLibrary()
{
    std::call_once(gLoaded, &Load);
    return gLibrary;
}

bool IsCurlLibraryLoaded()
{
    GetCurlLibrary();
    return gCurlPresent;
}

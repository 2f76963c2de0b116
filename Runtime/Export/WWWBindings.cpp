// Hand-written internal calls of TorvuEngine.WWW.

#include "Runtime/Export/Generated/Utils.h"
#include "Runtime/Export/RecordResolvers.h"
#include "Runtime/Export/RegisterInternalCalls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Web/TorvuWebStream.h"
#include "Runtime/Web/WWW.h"

namespace
{
const char* const kDisposedMessage = "WWW class has already been disposed.";

// Field 1 of a managed TorvuEngine.WWW: the native download it holds one
// reference to (null before the constructor ran and after Dispose or the
// finalizer).
WWW* GetManagedWWW(MonoObject* managed)
{
    return static_cast<WWW*>(LoadManagedRecord(managed));
}

// Dispose and the finalizer may both come by: only one of them takes the
// download out.
WWW* ExchangeManagedWWW(MonoObject* managed, WWW* www)
{
    return static_cast<WWW*>(ExchangeManagedRecord(managed, www));
}

const CommonMonoClasses& Common()
{
    return GetMonoManagerPtr()->GetCommonClasses();
}

// Internal calls are registered on the main thread; the finalizer runs
// elsewhere.
std::thread::id gMainThread;

bool OnMainThread()
{
    return std::this_thread::get_id() == gMainThread;
}

void CancelAndRelease(void* download)
{
    WWW* www = static_cast<WWW*>(download);
    www->Cancel();
    www->Release();
}

// How long the calls that wait for a download on the main thread (the data
// reads, the asset bundle, GetURL) wait at most.
double BlockingWaitSeconds()
{
    return WWW::kDefaultBlockTimeout;
}

// Managed strings and arrays are indexed by int.
int ClampedSize(size_t size)
{
    return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size);
}

// The whole data of a download, read after one bounded wait for its end (the
// reads themselves then wait no more): null and 0 when it did not end in time.
struct WholeData
{
    const uint8_t* data;
    size_t size;
};

WholeData ReadWholeData(WWW& www)
{
    if (!www.BlockUntilDone(BlockingWaitSeconds()))
        return {nullptr, 0};
    const uint8_t* data = www.GetData(0.0);
    return {data, data != nullptr ? www.GetSize(0.0) : 0};
}

// The whole data of a finished download as a string of exactly its size.
MonoString* DataAsString(WWW& www)
{
    const WholeData whole = ReadWholeData(www);
    const int size = ClampedSize(whole.size);
    if (whole.data == nullptr || size == 0)
        return MonoStringNew("");
    return MonoStringNewLength(reinterpret_cast<const char*>(whole.data), size);
}

// A clip decoded from Ogg Vorbis data; destroyed again when the data is
// refused.
Object* CreateOggVorbisAudioClip(const std::string& name, const uint8_t* data, size_t size)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    clip->SetName(name.c_str());
    // A clip counts its bytes in an int; larger data is refused like data
    // that is no Vorbis file.
    const bool fits = size <= static_cast<size_t>(INT32_MAX);
    if (data == nullptr || !fits || !clip->SetOggVorbis(data, static_cast<int>(size)))
    {
        DestroyObject(clip);
        return nullptr;
    }
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

// The last path component of the address: what a clip made from it is called.
std::string LastPathComponent(const char* url)
{
    std::string text = url != nullptr ? url : "";
    std::string::size_type slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

AssetBundle* LiveAssetBundle(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(AssetBundle)))
        return nullptr;
    return static_cast<AssetBundle*>(object);
}

// The bundle keeps the archive (one more reference) and the archive remembers
// the bundle. The persistent manager reads the files registered from the
// archive in place, so they stay registered only while a bundle keeps it: a
// bundle that holds another archive already keeps that one (its own files came
// from there), and the files this call registered from this archive are
// unregistered again.
void TieArchiveToBundle(TorvuWebStream& stream, AssetBundle& bundle, PersistentManager& persistentManager,
                        const std::vector<std::string>& registered)
{
    TorvuWebStream* kept = bundle.GetWebStream();
    if (kept == nullptr)
    {
        stream.Retain();
        bundle.SetWebStream(&stream);
    }
    else if (kept != &stream)
    {
        for (const std::string& name : registered)
            persistentManager.UnloadStream(name);
    }
    stream.SetAssetBundleID(bundle.GetInstanceID());
}

MonoObject* FailedAssetBundle()
{
    ErrorString("Failed to load asset bundle");
    return nullptr;
}

} // namespace

// A clip bound to the download: it keeps the download alive and plays it as
// a download stream.
Object* CreateStreamingAudioClip(WWW& www)
{
    AudioClip* clip = new AudioClip(kCreateObjectDefault, &www);
    clip->Reset();
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

// The download of a live managed WWW; a disposed one raises.
WWW& GetWWWThrow(MonoObject* self)
{
    WWW* www = GetManagedWWW(self);
    if (www == nullptr)
        RaiseNullException(kDisposedMessage);
    return *www;
}

void InitializeDownloadBindings()
{
    gMainThread = std::this_thread::get_id();
}

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    if (self == nullptr)
        return;

    WWWHeaders headerMap;
    const int headerCount = mono_array_length_safe(headers);
    // Names and values alternate; an odd last element has no value.
    for (int i = 0; i + 1 < headerCount; i += 2)
    {
        std::string name = MonoStringToCpp(mono_array_get(headers, MonoString*, i));
        headerMap[name] = MonoStringToCpp(mono_array_get(headers, MonoString*, i + 1));
    }

    const char* data = nullptr;
    int length = -1;
    if (postData != nullptr)
    {
        // An empty array is a body of no bytes, which the download refuses.
        length = mono_array_length_safe(postData);
        data = static_cast<const char*>(mono_array_addr_with_size(postData, 1, 0));
    }

    WWW* www = WWW::Create(MonoStringToCpp(url).c_str(), data, length, headerMap);
    www->Retain();
    // A constructor run twice gives its first download back.
    if (WWW* previous = ExchangeManagedWWW(self, www))
        CancelAndRelease(previous);
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self)
{
    if (self == nullptr)
        return;
    WWW* www = ExchangeManagedWWW(self, nullptr);
    if (www == nullptr)
        return;
    // The finalizer's thread leaves the download to the main thread, which
    // may be reading it right now.
    if (OnMainThread())
        CancelAndRelease(www);
    else
        QueueMainThreadCleanup(&CancelAndRelease, www);
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    WWW* www = GetManagedWWW(self);
    if (www == nullptr)
        return MonoStringNew(kWWWErrCancelled);
    std::string error = www->GetError();
    return error.empty() ? nullptr : MonoStringNew(error);
}

MonoString* WWW_Get_Custom_PropData(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (!www.HasDownloadedOrMayBlock())
        return MonoStringNew("");
    return DataAsString(www);
}

MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (!www.HasDownloadedOrMayBlock())
        return CreateStructArray(nullptr, 0, Common().byte);
    const WholeData whole = ReadWholeData(www);
    return CreateStructArray(whole.data, ClampedSize(whole.size), Common().byte);
}

int WWW_Get_Custom_PropSize(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (!www.HasDownloadedOrMayBlock())
        return 0;
    return ClampedSize(ReadWholeData(www).size);
}

MonoObject* WWW_Get_Custom_PropTexture(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    const WholeData whole = www.IsDone() ? ReadWholeData(www) : WholeData{nullptr, 0};
    LoadMemoryBufferIntoTexture(*texture, whole.data, whole.size);
    return ObjectToMonoObjectImpl(texture);
}

void WWW_CUSTOM_LoadImageIntoTexture(MonoObject* self, Reference<Texture2D> tex)
{
    WWW& www = GetWWWThrow(self);
    Texture2D* texture = tex.GetReference();
    if (www.IsDone())
    {
        const WholeData whole = ReadWholeData(www);
        LoadMemoryBufferIntoTexture(*texture, whole.data, whole.size);
    }
}

MonoObject* WWW_Get_Custom_PropOggVorbis(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (!www.IsDone())
        return nullptr;
    const WholeData whole = ReadWholeData(www);
    return ObjectToMonoObjectImpl(CreateOggVorbisAudioClip(LastPathComponent(www.GetUrl()), whole.data, whole.size));
}

MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (!www.HasDownloadedOrMayBlock())
        return nullptr;
    if (!www.BlockUntilDone(BlockingWaitSeconds()))
        return FailedAssetBundle();

    TorvuWebStream* stream = www.GetWebStream();
    if (stream == nullptr || !stream->HasCompressedFile())
        return FailedAssetBundle();

    // Files of an archive that is not ready may be incomplete, and nothing
    // would keep their memory alive once the download goes: they are
    // registered only when a bundle takes the archive.
    if (!stream->IsReady())
        return FailedAssetBundle();

    if (AssetBundle* existing = LiveAssetBundle(stream->GetAssetBundleID()))
        return ObjectToMonoObjectImpl(existing);

    std::vector<WebStreamFile> files;
    stream->GetFiles(files);
    PersistentManager* persistentManager = GetPersistentManager();
    if (persistentManager == nullptr || files.empty())
        return FailedAssetBundle();
    // A name already open (from another archive, or a file of the data
    // folder) keeps its file: only the names registered here read this
    // archive's memory.
    std::vector<std::string> registered;
    for (const WebStreamFile& file : files)
    {
        if (persistentManager->LoadMemoryStream(file.name, file.data, file.size))
            registered.push_back(file.name);
    }

    AssetBundle* bundle = LiveAssetBundle(persistentManager->GetInstanceIDFromPathAndFileID(files.front().name, 1));
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        bundle->Reset();
        bundle->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    TieArchiveToBundle(*stream, *bundle, *persistentManager, registered);
    return ObjectToMonoObjectImpl(bundle);
}

void WWW_CUSTOM_LoadTorvuWeb(MonoObject* self)
{
    WWW& www = GetWWWThrow(self);
    if (www.IsDone())
        WarningString(
            Format("Requested loading torvu web file %s. This will only be loaded in the web player.", www.GetUrl()));
}

MonoString* WWW_CUSTOM_GetURL(MonoString* url)
{
    WWW* www = WWW::Create(MonoStringToCpp(url).c_str(), nullptr, -1, WWWHeaders());
    www->Retain();
    // A download still running after the wait is not read (and says so).
    www->BlockUntilDone(BlockingWaitSeconds());
    MonoString* result = www->HasDownloadedOrMayBlock() ? DataAsString(*www) : MonoStringNew("");
    CancelAndRelease(www);
    return result;
}

// Hand-written internal calls of the networking API (ExportNetworking).
//
// This platform has no networking: the calls answer "not connected", connect
// nothing, send nothing and drop what they are given. Engine-object arguments
// are still checked, so a script that passes a dead view or prefab gets the
// same NullReferenceException it would get elsewhere. The one record kept is
// the ping's, which never completes.

#include "Runtime/Export/Generated/Networking.h"

#include <atomic>
#include <string>

#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/Mutex.h"

namespace
{
// Made on the main thread, freed there or on the finalizer thread.
std::atomic<int> gLivePingRecords(0);

// The ping record owned by a managed TorvuEngine.Ping. Its mutex guards the
// three fields, so that a network thread could fill them in.
struct PingRecord
{
    PingRecord() { ++gLivePingRecords; }
    ~PingRecord() { --gLivePingRecords; }
    PingRecord(const PingRecord&) = delete;
    PingRecord& operator=(const PingRecord&) = delete;

    Mutex mutex;
    int time = -1;
    bool done = false;
    std::string address;
};

PingRecord* GetPingRecord(MonoObject* ping)
{
    return static_cast<PingRecord*>(LoadManagedRecord(ping));
}

// An empty array of an engine-assembly class the runtime looked up at start-up
// (the network player, the host data): scripts iterate it without a null test.
MonoArray* EmptyArrayOf(MonoClass* CommonMonoClasses::*common, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoClass* klass = manager->GetCommonClasses().*common;
    if (klass == nullptr)
        klass = manager->GetBuiltinMonoClass(name);
    return klass != nullptr ? mono_array_new(mono_domain_get(), klass, 0) : nullptr;
}

// A string argument the engine would have used: converted, then dropped.
void DropString(MonoString* text)
{
    (void)MonoStringToCpp(text);
}

const NetworkViewID kUnassignedViewID = {0, 0, 0};
} // namespace

// Field 1 of a BitStream: the native stream. This platform never makes one,
// but a stream that is there is left as it is.
void CheckBitStream(MonoObject* stream)
{
    if (LoadManagedRecord(stream) == nullptr)
        RaiseNullException();
}

// ---------------------------------------------------------------------------
// TorvuEngine.NetworkPlayer

// ---------------------------------------------------------------------------
// TorvuEngine.NetworkViewID

void NetworkViewID_CUSTOM_Internal_GetOwner(const NetworkViewID&, NetworkPlayer* player)
{
    if (player != nullptr)
        player->index = 0;
}

// ---------------------------------------------------------------------------
// TorvuEngine.Ping

int GetLivePingRecordCount()
{
    return gLivePingRecords.load();
}

void Ping_CUSTOM_Ping(MonoObject* self, MonoString* address)
{
    if (self == nullptr)
        return;
    std::string text = MonoStringToCpp(address);
    PingRecord* record = new PingRecord();
    record->address.swap(text);
    // A constructor runs once per wrapper; should one ever find a record, it is
    // released rather than lost (and a record that could not be stored goes too).
    delete static_cast<PingRecord*>(ExchangeManagedRecord(self, record));
}

ScriptingBoolResult Ping_Get_Custom_PropIsDone(MonoObject* self)
{
    PingRecord* record = GetPingRecord(self);
    if (record == nullptr)
        return 0;
    Mutex::AutoLock lock(record->mutex);
    return record->done ? 1 : 0;
}

int Ping_Get_Custom_PropTime(MonoObject* self)
{
    PingRecord* record = GetPingRecord(self);
    if (record == nullptr)
        return -1;
    Mutex::AutoLock lock(record->mutex);
    return record->time;
}

MonoString* Ping_Get_Custom_PropIp(MonoObject* self)
{
    std::string address;
    if (PingRecord* record = GetPingRecord(self))
    {
        Mutex::AutoLock lock(record->mutex);
        address = record->address;
    }
    return MonoStringNew(address);
}

// From script on the main thread, or from the finalizer on the runtime's
// finalizer thread once nothing else can reach the wrapper: the record is
// self-contained, so either thread may free it. It is taken out of field 1 in
// one step, so it is freed once however the two interleave.
void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    if (self == nullptr)
        return;
    delete static_cast<PingRecord*>(ExchangeManagedRecord(self, nullptr));
}

// ---------------------------------------------------------------------------
// TorvuEngine.NetworkView

void NetworkView_CUSTOM_Internal_GetViewID(Reference<Object> self, NetworkViewID* viewID)
{
    self.GetReference();
    if (viewID != nullptr)
        *viewID = kUnassignedViewID;
}

// ---------------------------------------------------------------------------
// TorvuEngine.Network

int Network_CUSTOM_Internal_ConnectToSingleIP(MonoString* IP, int, int, MonoString* password)
{
    DropString(IP);
    DropString(password);
    return 0;
}

MonoArray* Network_Get_Custom_PropConnections()
{
    return EmptyArrayOf(&CommonMonoClasses::networkPlayer, "NetworkPlayer");
}

void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID* viewID)
{
    if (viewID != nullptr)
        *viewID = kUnassignedViewID;
}

void Network_CUSTOM_Internal_GetTime(double* t)
{
    if (t != nullptr)
        *t = 0.0;
}

// ---------------------------------------------------------------------------
// TorvuEngine.BitStream

void BitStream_CUSTOM_Serializeb(MonoObject* self, int& value)
{
    CheckBitStream(self);
    value = value != 0 ? 1 : 0;
}

ScriptingBoolResult BitStream_Get_Custom_PropIsReading(MonoObject* self)
{
    CheckBitStream(self);
    return 0;
}

ScriptingBoolResult BitStream_Get_Custom_PropIsWriting(MonoObject* self)
{
    CheckBitStream(self);
    return 0;
}

// ---------------------------------------------------------------------------
// TorvuEngine.MasterServer

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    return EmptyArrayOf(&CommonMonoClasses::hostData, "HostData");
}

void MasterServer_CUSTOM_RegisterHost(MonoString* gameTypeName, MonoString* gameName, MonoString* comment)
{
    DropString(gameTypeName);
    DropString(gameName);
    DropString(comment);
}

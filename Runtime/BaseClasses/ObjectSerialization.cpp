/*
 * Moves one object's data between memory and the object, or walks its fields for another purpose.
 * Each function prepares a different transfer object and hands it to VirtualRedirectTransfer, so
 * the layout, the written bytes, the reads and the reference remapping all follow the same class
 * code. The readers and the writer return the position at which their cursor ended.
 */
#include "Runtime/BaseClasses/ObjectSerialization.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The byte order is a template argument because each order has its own reader type;
// ReadObjectFromBuffer picks it from the options.
template<bool kSwap>
int ReadStreamed(Object& object, const void* data, int size, int options)
{
    MemoryCacherRead cache(data, size);
    StreamedBinaryRead<kSwap> reader;
    CacheWrap& cursor = reader.Init(options);
    cursor.InitRead(cache, 0, size);
    object.VirtualRedirectTransfer(reader);
    return cursor.End();
}
} // namespace

void GenerateTypeTree(Object& object, TypeTree& tree, int options)
{
    tree = TypeTree();
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    // A class without a registry entry is given size 0.
    ProxyTransfer proxy(tree, options, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}

int WriteObjectToVector(Object& object, std::vector<std::uint8_t>& buffer, int options)
{
    buffer.clear();
    MemoryCacher cache(buffer, 0);
    StreamedBinaryWrite<false> writer;
    CacheWrap& cursor = writer.Init(options);
    cursor.InitWrite(cache, 0);
    object.VirtualRedirectTransfer(writer);
    const int end = cursor.End();
    // A mismatch is only reported: the position is still returned and the buffer keeps its
    // content, so callers must compare the two themselves if they need to know.
    if (end != static_cast<int>(buffer.size()))
        ErrorString("Error while writing serialized data.");
    return end;
}

int ReadObjectFromBuffer(Object& object, const void* data, int size, int options)
{
    if ((options & kSwapEndianess) != 0)
        return ReadStreamed<true>(object, data, size, options);
    return ReadStreamed<false>(object, data, size, options);
}

int ReadObjectFromVector(Object& object, const std::vector<std::uint8_t>& buffer, int options)
{
    const int end = ReadObjectFromBuffer(object, buffer.data(), static_cast<int>(buffer.size()), options);
    // Only an overrun counts as an error. For a 64-byte buffer, ending at 60 passes silently,
    // while ending at 68 is reported.
    if (end > static_cast<int>(buffer.size()))
        ErrorString("Error while reading serialized data.");
    return end;
}

int SafeReadObjectFromBuffer(Object& object, const TypeTree& storedTree, const void* data, int size, int options)
{
    MemoryCacherRead cache(data, size);
    SafeBinaryRead reader;
    // The reader needs the stored tree before the transfer starts, since it looks up there where
    // each requested field lies.
    CacheWrap& cursor = reader.Init(storedTree, 0, size, nullptr, options);
    cursor.InitRead(cache, 0, size);
    object.VirtualRedirectTransfer(reader);
    return cursor.End();
}

void RemapObjectReferences(Object& object, GenerateIDFunctor& functor, int options)
{
    RemapPPtrTransfer remapper(options);
    // The remapper gets the functor's address, so the functor must live until the transfer is
    // done.
    remapper.SetGenerateIDFunctor(&functor);
    object.VirtualRedirectTransfer(remapper);
}

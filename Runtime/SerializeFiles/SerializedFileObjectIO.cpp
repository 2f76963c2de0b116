/*
 * Runs an object's own transfer function over one byte range of a file's cache, either with a
 * reader that takes the stored layout as it is or with one guided by the stored tree. In both
 * cases the reader's cursor is set on the range before the transfer starts.
 */
#include "Runtime/SerializeFiles/SerializedFileObjectIO.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

int ReadObjectStreamed(Object& object, CacheBase& cache, int byteStart, int byteSize, int options, bool swap)
{
    // The byte order is a template argument, so the flag has to choose between two reader types at
    // run time; apart from that argument the two branches must stay alike.
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        CacheWrap& cursor = reader.Init(options);
        cursor.InitRead(cache, byteStart, byteSize);
        object.VirtualRedirectTransfer(reader);
        return cursor.End();
    }
    StreamedBinaryRead<false> reader;
    CacheWrap& cursor = reader.Init(options);
    cursor.InitRead(cache, byteStart, byteSize);
    object.VirtualRedirectTransfer(reader);
    return cursor.End();
}

int ReadObjectSafe(Object& object, CacheBase& cache, const TypeTree& storedTree, int byteStart, int byteSize,
                   int options)
{
    SafeBinaryRead reader;
    CacheWrap& cursor = reader.Init(storedTree, byteStart, byteSize, nullptr, options);
    cursor.InitRead(cache, byteStart, byteSize);
    object.Reset();
    object.VirtualRedirectTransfer(reader);
    return cursor.End();
}

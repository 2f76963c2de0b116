#pragma once

class CacheBase;
class Object;
class TypeTree;

// Fills an object from [byteStart, byteStart + byteSize) of a serialized
// file's cache through its own VirtualRedirectTransfer. Both return the
// position where the reader stopped. (Type trees and writing go through
// Runtime/BaseClasses/ObjectSerialization.h.)

// The streamed reader: the stored layout is the class's own.
int ReadObjectStreamed(Object& object, CacheBase& cache, int byteStart, int byteSize, int options, bool swap);
// SafeBinaryRead through the stored tree. Calls the object's Reset first, so
// fields the stored data lacks take their reset values.
int ReadObjectSafe(Object& object, CacheBase& cache, const TypeTree& storedTree, int byteStart, int byteSize,
                   int options);

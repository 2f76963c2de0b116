#pragma once

#include <cstdint>
#include <vector>

class GenerateIDFunctor;
class Object;
class TypeTree;

// One object's stored data, through the object's own redirects, so every
// class stores exactly what its Transfer says. None of these awakes the
// object: whoever read it calls AwakeFromLoad (or CheckConsistency first).

// Replaces the tree with the object's stored layout: the root is the object
// itself as the field "Base", its children the class's fields. Offsets are
// recorded within the class's registered size.
void GenerateTypeTree(Object& object, TypeTree& tree, int options = 0);

// Replaces the buffer's content with the object's data in this processor's
// byte order; returns the number of bytes written. A buffer left at another
// size than what was written is reported as an error.
int WriteObjectToVector(Object& object, std::vector<std::uint8_t>& buffer, int options = 0);

// Reads the object's data from [data, data + size) with the streamed reader:
// the byte-swapping one when options hold kSwapEndianess. The data must have
// been written with the object's current layout. Returns the position where
// reading stopped; past `size` only when the data was too short, which the
// reader reports as corruption.
int ReadObjectFromBuffer(Object& object, const void* data, int size, int options = 0);

// The same over a whole vector; a read that ran past its end is also
// reported as an error of the copy.
int ReadObjectFromVector(Object& object, const std::vector<std::uint8_t>& buffer, int options = 0);

// Reads data stored with another layout, matching fields by name through the
// tree it was stored with (kSwapEndianess: the data is byte-swapped).
int SafeReadObjectFromBuffer(Object& object, const TypeTree& storedTree, const void* data, int size, int options = 0);

// Passes every object reference the object stores through the functor and
// keeps what it returns.
void RemapObjectReferences(Object& object, GenerateIDFunctor& functor, int options = 0);

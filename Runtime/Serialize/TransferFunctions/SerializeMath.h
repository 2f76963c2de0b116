/*
 * Gives each math type its stored type name, a lower bound on its size and a Transfer that names
 * its fields, so one description serves every kind of transfer. Types whose memory is just their
 * floats in stored order share a base that decides whether an array may move as one block. For
 * them the order in Transfer must equal the order in memory, because both routes have to produce
 * the same bytes. The matrix and the byte colour stay off that base, since their stored form is
 * not a run of named floats in memory order.
 */
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

// The math value types carry no Transfer members of their own; these traits
// describe their stored form for every transfer kind. Their memory is their
// native-order encoding, so arrays of them are copied as one block.
template<class T, int kFloatCount>
struct SerializeTraitsForFloatRecord : SerializeTraitsBase<T>
{
    static bool MightContainPPtr() { return false; }
    // Compares the real size with the sum of the floats, so padding or an added member turns the
    // block copy off: Vector3f passes only at 3 * 4 = 12 bytes. The test sees size and not order,
    // so swapping two members in a Transfer below would go unnoticed here.
    static bool AllowTransferOptimization() { return sizeof(T) == kFloatCount * sizeof(float); }
    static int MinimumByteSize() { return kFloatCount * sizeof(float); }
};

template<>
struct SerializeTraits<Vector2f> : SerializeTraitsForFloatRecord<Vector2f, 2>
{
    static const char* GetTypeString(const void* = nullptr) { return "Vector2f"; }

    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template<>
struct SerializeTraits<Vector3f> : SerializeTraitsForFloatRecord<Vector3f, 3>
{
    static const char* GetTypeString(const void* = nullptr) { return "Vector3f"; }

    template<class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        // The tree comparison looks at no meta flag but kAlignBytesFlag, so this mark does not
        // affect whether stored data takes the streamed path.
        transfer.AddMetaFlag(kValueTypeMask);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

// Stored files know a Vector4f by the type name "Vector3f"; its four fields
// tell the two apart.
template<>
struct SerializeTraits<Vector4f> : SerializeTraitsForFloatRecord<Vector4f, 4>
{
    // With equal type names the tree comparison still separates them: 16 bytes against 12, and
    // four children against three.
    static const char* GetTypeString(const void* = nullptr) { return "Vector3f"; }

    template<class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kValueTypeMask);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<Quaternionf> : SerializeTraitsForFloatRecord<Quaternionf, 4>
{
    static const char* GetTypeString(const void* = nullptr) { return "Quaternionf"; }

    template<class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kValueTypeMask);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<ColorRGBAf> : SerializeTraitsForFloatRecord<ColorRGBAf, 4>
{
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA"; }

    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kValueTypeMask);
        transfer.Transfer(data.r, "r", kHideInEditorMask);
        transfer.Transfer(data.g, "g", kHideInEditorMask);
        transfer.Transfer(data.b, "b", kHideInEditorMask);
        transfer.Transfer(data.a, "a", kHideInEditorMask);
    }
};

template<>
struct SerializeTraits<Rectf> : SerializeTraitsForFloatRecord<Rectf, 4>
{
    static const char* GetTypeString(const void* = nullptr) { return "Rectf"; }

    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        // Versions are compared between stored and running trees, so a stored Rectf node with
        // another version is not streamed compatible.
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// Memory is column by column; the stored members eRC go row by row, so the
// stream holds the transpose of the memory order and cannot be block-copied.
template<>
struct SerializeTraits<Matrix4x4f> : SerializeTraitsBase<Matrix4x4f>
{
    static const char* GetTypeString(const void* = nullptr) { return "Matrix4x4f"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 16 * sizeof(float); }

    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        // Indexed by row * 4 + column, so the table must stay row by row: row 1, column 2 gives 6,
        // which is "e12".
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; row++)
        {
            for (int column = 0; column < 4; column++)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
        }
    }
};

// The four channel bytes travel as one unsigned 32-bit word, so a byte-swapped
// stream reverses them together.
template<>
struct SerializeTraits<ColorRGBA32> : SerializeTraitsBase<ColorRGBA32>
{
    // Shares its type name with ColorRGBAf; the single "rgba" child and 4 bytes instead of 16 keep
    // the two layouts apart when trees are compared.
    static const char* GetTypeString(const void* = nullptr) { return "ColorRGBA"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.AddMetaFlag(kValueTypeMask);
        // Filled before the call for every transfer kind: a writer takes its value from packed,
        // while a reader overwrites it.
        std::uint32_t packed = data.AsUInt32();
        transfer.TransferWithTypeString(packed, "rgba", "UInt32", kHideInEditorMask);
        // Only a reader has put a new value in packed; other transfers leave data untouched.
        if (transfer.IsReading())
            data = ColorRGBA32(packed);
    }
};

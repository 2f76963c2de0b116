#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Keys and curves carry no Transfer members of their own, like the other math
// types: "Keyframe" is "time", "value", "inSlope", "outSlope", and
// "AnimationCurve" (version 2) is "m_Curve", "m_PreInfinity", "m_PostInfinity".
template<class T>
struct SerializeTraits<KeyframeTpl<T>> : SerializeTraitsBase<KeyframeTpl<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "Keyframe"; }
    static bool MightContainPPtr() { return false; }
    // A key's memory is its packed floats in stored order, so key arrays move as one block.
    static bool AllowTransferOptimization() { return sizeof(KeyframeTpl<T>) == sizeof(float) + 3 * sizeof(T); }
    static int MinimumByteSize() { return static_cast<int>(sizeof(float) + 3 * sizeof(T)); }

    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

template<class T>
struct SerializeTraits<AnimationCurveTpl<T>> : SerializeTraitsBase<AnimationCurveTpl<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return AnimationCurveTpl<T>::GetTypeString(); }

    template<class TransferFunction>
    static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(data.m_Curve, "m_Curve", "set", kHideInEditorMask);
        transfer.Transfer(data.m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
        transfer.Transfer(data.m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
        if (transfer.IsReading())
            data.InvalidateCache();
    }
};

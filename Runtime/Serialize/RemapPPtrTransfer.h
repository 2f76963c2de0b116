#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

// Visits only object references, passing each instance ID through a functor
// and storing the result back. Values that cannot hold a reference are not
// visited at all. The meta flags of every enclosing field are pushed on the
// way down, so the functor sees a reference's full flags.
class RemapPPtrTransfer : public TransferBase
{
public:
    explicit RemapPPtrTransfer(int options);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    static bool IsReadingPPtr() { return true; }
    static bool IsWritingPPtr() { return true; }
    static bool IsRemapPPtrTransfer() { return true; }

    void PushMetaFlag(int flags);
    void PopMetaFlag();
    int GetMetaFlags() const { return m_CurrentMetaFlags; }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        if (!SerializeTraits<T>::MightContainPPtr())
            return;
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    template<class T>
    void TransferSTLStyleArray(T& data, int metaFlags = 0)
    {
        typedef typename T::value_type ElementType;
        if (!SerializeTraits<ElementType>::MightContainPPtr())
            return;
        for (typename T::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(*i, "data");
    }

    // Keys stay as they are (changing them would reorder the container); only
    // map values are remapped.
    template<class T>
    void TransferSTLStyleMap(T& data, int metaFlags = 0)
    {
        RemapMapValues(data);
    }

    template<class T>
    void TransferPPtr(T& reference)
    {
        if (m_GenerateIDFunctor != nullptr)
            reference.SetInstanceID(
                m_GenerateIDFunctor->GenerateInstanceID(reference.GetInstanceID(), m_CurrentMetaFlags));
    }

    void TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags = 0) {}
    void TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags = 0) {}

private:
    template<class T>
    void RemapMapValues(T&)
    {
    }

    template<class K, class V, class C, class A>
    void RemapMapValues(std::map<K, V, C, A>& data)
    {
        for (typename std::map<K, V, C, A>::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(i->second, "second");
    }

    template<class K, class V, class C, class A>
    void RemapMapValues(std::multimap<K, V, C, A>& data)
    {
        for (typename std::multimap<K, V, C, A>::iterator i = data.begin(); i != data.end(); ++i)
            Transfer(i->second, "second");
    }

    GenerateIDFunctor* m_GenerateIDFunctor;
    std::deque<int> m_MetaMaskStack;
    int m_CurrentMetaFlags;
};

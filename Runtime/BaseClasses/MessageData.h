#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"

// The argument of one send: the type identity of the value (null for none)
// and one word holding an integer, a boolean as 0 or 1, a float or an address.
struct MessageData
{
    const char* type;
    intptr_t data;

    MessageData()
        : type(nullptr)
        , data(0)
    {
    }

    void SetData(int value)
    {
        type = GetTypeIdentity<int>();
        data = value;
    }
    void SetData(bool value)
    {
        type = GetTypeIdentity<bool>();
        data = value ? 1 : 0;
    }
    void SetData(float value)
    {
        type = GetTypeIdentity<float>();
        data = 0;
        std::memcpy(&data, &value, sizeof(value));
    }
    template<class T>
    void SetData(T* value)
    {
        type = GetTypeIdentity<T*>();
        data = reinterpret_cast<intptr_t>(value);
    }
    // For argument types without their own identity (such as "MonoObjectPtr").
    void SetData(void* value, const char* typeIdentity)
    {
        type = typeIdentity;
        data = reinterpret_cast<intptr_t>(value);
    }

    template<class T>
    T GetData() const
    {
        return GetDataImpl(static_cast<T*>(nullptr));
    }

private:
    int GetDataImpl(int*) const { return static_cast<int>(data); }
    bool GetDataImpl(bool*) const { return data != 0; }
    float GetDataImpl(float*) const
    {
        float value;
        std::memcpy(&value, &data, sizeof(value));
        return value;
    }
    template<class T>
    T* GetDataImpl(T**) const
    {
        return reinterpret_cast<T*>(data);
    }
};

#pragma once

#include <string>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

// About the shape of a small component: a few scalars, a bool run, a
// position, a rotation, a name. The streamed and the safe-read benchmarks
// read the same objects so that their numbers can be compared.
struct SmallObject
{
    DECLARE_SERIALIZE_NO_PPTR(SmallObject)

    int m_Layer = 0;
    float m_Weight = 0.0F;
    bool m_Enabled = false;
    bool m_Visible = false;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    std::string m_Name;
};

template<class TransferFunction>
void SmallObject::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Layer);
    TRANSFER(m_Weight);
    TRANSFER(m_Enabled);
    TRANSFER(m_Visible);
    transfer.Align();
    TRANSFER(m_Position);
    TRANSFER(m_Rotation);
    TRANSFER(m_Name);
}

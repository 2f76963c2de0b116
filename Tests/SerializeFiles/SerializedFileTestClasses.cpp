/*
 * Implements the objects that the tests store and read. Each concrete class has one Transfer
 * template that serves every kind of transfer, and its first step notes the reader type in a
 * string shared by both classes. The constructors call Reset, so a field missing from a file keeps
 * a known value.
 */
#include "Tests/SerializeFiles/SerializedFileTestClasses.h"

#include <type_traits>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"

std::string& LastReadKind()
{
    static std::string kind;
    return kind;
}

namespace
{
// Transfer types other than these three, such as those used for writing, leave the string as it
// was.
template<class TransferFunction>
void RecordReadKind()
{
    if (std::is_same<TransferFunction, SafeBinaryRead>::value)
        LastReadKind() = "safe";
    else if (std::is_same<TransferFunction, StreamedBinaryRead<false>>::value)
        LastReadKind() = "streamed";
    else if (std::is_same<TransferFunction, StreamedBinaryRead<true>>::value)
        LastReadKind() = "streamed-swapped";
}
} // namespace

SFItem::SFItem(ObjectCreationMode mode)
    : Object(mode)
{
    Reset();
}

SFItem::~SFItem()
{
}

void SFItem::Reset()
{
    // These values differ from the ones stored by the tests, so a field that was not read stands
    // out.
    m_Count = -1;
    m_Enabled = false;
    m_Visible = false;
    m_Label = "reset";
    m_Values.assign(1, 99);
    m_Weight = 0.5f;
    m_Link = PPtr<Object>();
}

template<class TransferFunction>
void SFItem::Transfer(TransferFunction& transfer)
{
    RecordReadKind<TransferFunction>();
    Super::Transfer(transfer);
    TRANSFER(m_Count);
    TRANSFER(m_Enabled);
    TRANSFER(m_Visible);
    // Two bools take two bytes; the padding brings m_Label back to a boundary. Moving it changes
    // the stored layout.
    transfer.Align();
    TRANSFER(m_Label);
    TRANSFER(m_Values);
    TRANSFER(m_Weight);
    TRANSFER(m_Link);
}

IMPLEMENT_CLASS(SFItem, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SFItem)

SFWide::SFWide(ObjectCreationMode mode)
    : Object(mode)
{
    Reset();
}

SFWide::~SFWide()
{
}

void SFWide::Reset()
{
    m_Short = 0;
    m_UShort = 0;
    m_Byte = 0;
    m_Double = 0;
    m_Long = 0;
    m_Position = Vector3f(0, 0, 0);
    m_Names.clear();
    m_Table.clear();
}

template<class TransferFunction>
void SFWide::Transfer(TransferFunction& transfer)
{
    RecordReadKind<TransferFunction>();
    Super::Transfer(transfer);
    TRANSFER(m_Short);
    TRANSFER(m_UShort);
    TRANSFER(m_Byte);
    transfer.Align();
    TRANSFER(m_Double);
    TRANSFER(m_Long);
    TRANSFER(m_Position);
    TRANSFER(m_Names);
    TRANSFER(m_Table);
}

IMPLEMENT_CLASS(SFWide, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SFWide)

SFAbstract::SFAbstract(ObjectCreationMode mode)
    : Object(mode)
{
}

SFAbstract::~SFAbstract()
{
}

IMPLEMENT_ABSTRACT_CLASS(SFAbstract, nullptr, nullptr)

void ForceIncludeSerializedFileTestClasses()
{
    ForceIncludeClass_SFItem();
    ForceIncludeClass_SFWide();
    ForceIncludeClass_SFAbstract();
}

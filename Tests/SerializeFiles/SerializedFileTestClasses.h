#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Vector3.h"

// Objects the serialized-file tests write and read. Spare class IDs 230 to
// 239; 239 is left unregistered on purpose.
enum
{
    kSFItemClassID = 230,
    kSFWideClassID = 231,
    kSFAbstractClassID = 232,
    kSFUnregisteredClassID = 239
};

// Which reader filled an object last: "streamed", "streamed-swapped" or "safe".
std::string& LastReadKind();

// A record with a run of small fields, a string, an array and a reference.
class SFItem : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(SFItem, Object, kSFItemClassID)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SFItem(ObjectCreationMode mode);
    virtual ~SFItem();
    virtual void Reset() override;

    std::int32_t m_Count;
    bool m_Enabled;
    bool m_Visible;
    std::string m_Label;
    std::vector<std::int32_t> m_Values;
    float m_Weight;
    PPtr<Object> m_Link;
};

// Values of every width, so that byte swapping is seen on each.
class SFWide : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(SFWide, Object, kSFWideClassID)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SFWide(ObjectCreationMode mode);
    virtual ~SFWide();
    virtual void Reset() override;

    std::int16_t m_Short;
    std::uint16_t m_UShort;
    std::uint8_t m_Byte;
    double m_Double;
    long long m_Long;
    Vector3f m_Position;
    std::vector<std::string> m_Names;
    std::map<std::int32_t, std::string> m_Table;
};

class SFAbstract : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(SFAbstract, Object, kSFAbstractClassID)
public:
    explicit SFAbstract(ObjectCreationMode mode);
    virtual ~SFAbstract();
};

void ForceIncludeSerializedFileTestClasses();

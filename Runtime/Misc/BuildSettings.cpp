/*
 * Holds the build's scene list and engine version, and derives level file names and a sortable
 * version number from them. Transfer handles only the scene list, the reserved flags and the
 * version text. AwakeFromLoad must run afterwards to rebuild the derived members, which the
 * setters do not update. Name lookups use the scene list, whereas file lookups use the derived
 * list.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Packs to 0x01608000. The constructor packs this constant and not m_Version, which is declared
// after m_NumericVersion and so is not yet constructed at that point.
const char* const kDefaultVersion = "1.6.0";
const char* const kFirstLevelFile = "mainData";

// Stored names of the reserved flags.
const char* const kReservedFlagNames[BuildSettings::kReservedFlagCount] = {
    "m_ReservedFlag0", "m_ReservedFlag1", "m_ReservedFlag2", "m_ReservedFlag3", "m_ReservedFlag4",
};

// The codes rise from development to release, so versions that differ only in type sort in that
// order. They must fit one nibble.
enum
{
    kDevelopmentType = 2,
    kAlphaType = 4,
    kBetaType = 6,
    kReleaseType = 8
};

int VersionTypeCode(unsigned char type)
{
    switch (type)
    {
    case 'd':
    case 'D': return kDevelopmentType;
    case 'a':
    case 'A': return kAlphaType;
    case 'b':
    case 'B': return kBetaType;
    case 'f':
    case 'F':
    case 'r':
    case 'R': return kReleaseType;
    default: return 0;
    }
}

// Does not check for a digit: 'f' gives 54, which DecimalDigit later folds to 4.
int DigitValue(unsigned char c)
{
    return static_cast<int>(c) - '0';
}

// One decimal digit of any value. Stray characters in a version text give
// values outside 0..9 (or below 0); folding them here keeps every field inside
// its own nibble instead of spilling into its neighbours.
uint32_t DecimalDigit(int value)
{
    // The remainder can be negative in C++, hence the added 10: -48 gives -8, then 2.
    return static_cast<uint32_t>(((value % 10) + 10) % 10);
}

std::string SceneName(const std::string& scenePath)
{
    return DeletePathNameExtension(GetLastPathNameComponent(scenePath));
}
} // namespace

int32_t GetNumericVersion(const std::string& version)
{
    if (version.empty())
        return 0;

    const size_t length = version.size();
    // Reads past the end give 0, which matches no digit or dot, so the parser can look ahead
    // freely.
    auto at = [&](size_t i) -> unsigned char { return i < length ? static_cast<unsigned char>(version[i]) : 0; };

    int major = DigitValue(at(0));
    size_t i = 1;
    // The major takes a second character only if it is a digit, so "10.2" gives 10 and "2.1" gives
    // 2.
    if (at(1) >= '0' && at(1) <= '9')
    {
        major = major * 10 + DigitValue(at(1));
        i = 2;
    }

    int minor = 0;
    int fix = 0;
    int type = kReleaseType;
    int revision = 0;
    bool hasType = false;
    bool done = false;

    // Minor, then fix: each is ".<digit>"; any other character starts the type.
    int* const parts[2] = {&minor, &fix};
    // In "2.1f3" the first pass reads ".1" and the second meets 'f', so fix stays 0 and i is left
    // on the type letter. A trailing dot ends parsing.
    for (int part = 0; part < 2 && !done && !hasType; part++)
    {
        if (i >= length)
            done = true;
        else if (at(i) == '.')
        {
            if (i + 1 >= length)
                done = true;
            else
            {
                *parts[part] = DigitValue(at(i + 1));
                i += 2;
            }
        }
        else
            hasType = true;
    }

    // Also reached when both parts were read and text remains, as in "2.1.2f3". With nothing left,
    // the type stays a release.
    if (!done && i < length)
    {
        type = VersionTypeCode(at(i));
        i++;
        // At most three characters are taken, because the revision has three nibbles.
        for (int digit = 0; digit < 3 && i < length; digit++, i++)
            revision = revision * 10 + DigitValue(at(i));
    }

    // The most significant part sits highest, so comparing numbers compares versions part by part.
    // "2.1.2f3" becomes 0x02128003. DecimalDigit also strips higher digits: a major of 12 gives 1
    // from 12 / 10 and 2 from 12 itself.
    const uint32_t packed = (DecimalDigit(major / 10) << 28) | (DecimalDigit(major) << 24) |
                            (DecimalDigit(minor) << 20) | (DecimalDigit(fix) << 16) |
                            (static_cast<uint32_t>(type) << 12) | (DecimalDigit(revision / 100) << 8) |
                            (DecimalDigit(revision / 10) << 4) | DecimalDigit(revision);
    return static_cast<int32_t>(packed);
}

IMPLEMENT_CLASS(BuildSettings, nullptr, nullptr)

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(levels);
    // The flags go through one by one under their own names, and Align closes the run of bools
    // before the version text.
    for (int i = 0; i < kReservedFlagCount; i++)
        transfer.Transfer(m_ReservedFlags[i], kReservedFlagNames[i]);
    transfer.Align();
    TRANSFER(m_Version);
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings::BuildSettings(ObjectCreationMode mode)
    : Super(mode)
    , m_IsDebugBuild(true)
    , m_NumericVersion(::GetNumericVersion(kDefaultVersion))
    , m_Version(kDefaultVersion)
{
    // The flags start out true and keep that value unless loaded data or SetReservedFlag changes
    // them.
    for (int i = 0; i < kReservedFlagCount; i++)
        m_ReservedFlags[i] = true;
}

BuildSettings::~BuildSettings()
{
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);

    // Copying gives both lists the same length; the copied scene paths are then overwritten with
    // file names.
    m_LevelFiles = levels;
    if (m_LevelFiles.empty())
    {
        // A build always has its first level, even one that lists no scenes.
        m_LevelFiles.push_back(kFirstLevelFile);
        // The nameless entry keeps levels as long as m_LevelFiles, so GetLevelCount reports 1.
        levels.push_back(std::string());
    }
    else
    {
        // Three scenes give "mainData", "level0" and "level1".
        m_LevelFiles[0] = kFirstLevelFile;
        for (size_t i = 1; i < m_LevelFiles.size(); i++)
            m_LevelFiles[i] = Format("level%d", static_cast<int>(i - 1));
    }

    // The :: is needed because the member of the same name hides the free function here.
    m_NumericVersion = ::GetNumericVersion(m_Version);
}

int32_t BuildSettings::GetLevelIndex(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); i++)
    {
        // Only the bare scene name is compared, so passing a full scene path does not match.
        if (stricmp(SceneName(levels[i]).c_str(), name.c_str()) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return std::string();
    return SceneName(levels[index]);
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    // Checked against the derived list, so before AwakeFromLoad has filled it the result is empty
    // even for a listed scene.
    if (index < 0 || index >= static_cast<int>(m_LevelFiles.size()))
        return std::string();
    return m_LevelFiles[index];
}

BuildSettings* GetBuildSettings()
{
    // The cast is unchecked and relies on this slot holding a BuildSettings.
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

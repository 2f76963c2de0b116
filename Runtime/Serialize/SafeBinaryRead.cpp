/*
 * Reads stored objects whose layout may differ from the class's, guided by a stored type tree.
 * BeginTransfer looks a requested field up by name among the current node's children, works out
 * its byte position by walking over the ones before it, and pushes it as the new current node
 * until EndTransfer. Arrays add a second stack that tracks the next element. Registered tables
 * supply renamed fields, interchangeable type names and converters. Begin and end calls must pair
 * up, except that a begin returning 0 leaves nothing to end.
 */
#include "Runtime/Serialize/SafeBinaryRead.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_bitset.h"

namespace
{
// Compares the text and not the addresses, so equal names from different string literals meet. The
// tables hold the bare pointers, so registered strings must stay alive as long as the tables are
// used.
struct smaller_cstring
{
    bool operator()(const char* lhs, const char* rhs) const { return std::strcmp(lhs, rhs) < 0; }
};

typedef std::pair<const char*, const char*> CStringPair;

struct smaller_cstring_pair
{
    bool operator()(const CStringPair& lhs, const CStringPair& rhs) const
    {
        const int first = std::strcmp(lhs.first, rhs.first);
        if (first != 0)
            return first < 0;
        return std::strcmp(lhs.second, rhs.second) < 0;
    }
};

typedef std::map<CStringPair, ConversionFunction, smaller_cstring_pair> ConverterFunctions;
typedef std::multimap<const char*, const char*, smaller_cstring> AllowTypeNameConversions;
typedef std::set<const char*, smaller_cstring> OldFieldNames;
typedef std::map<CStringPair, OldFieldNames, smaller_cstring_pair> AllowNameConversions;

// Built on first use, so that registrations made from other static
// initialisers always find them constructed.
ConverterFunctions& GetConverterFunctions()
{
    static ConverterFunctions gConverterFunctions;
    return gConverterFunctions;
}

AllowTypeNameConversions& GetAllowTypeNameConversions()
{
    static AllowTypeNameConversions gAllowTypeNameConversions;
    return gAllowTypeNameConversions;
}

AllowNameConversions& GetAllowNameConversion()
{
    static AllowNameConversions gAllowNameConversion;
    return gAllowNameConversion;
}

// The pairing is one-way: allowing stored A for requested B does not allow stored B for requested
// A.
bool IsAllowedTypeNameConversion(const char* storedTypeName, const char* requestedTypeName)
{
    const AllowTypeNameConversions& conversions = GetAllowTypeNameConversions();
    std::pair<AllowTypeNameConversions::const_iterator, AllowTypeNameConversions::const_iterator> range =
        conversions.equal_range(storedTypeName);
    for (AllowTypeNameConversions::const_iterator i = range.first; i != range.second; ++i)
    {
        if (std::strcmp(i->second, requestedTypeName) == 0)
            return true;
    }
    return false;
}

ConversionFunction FindConverter(const char* storedTypeName, const char* requestedTypeName)
{
    const ConverterFunctions& converters = GetConverterFunctions();
    ConverterFunctions::const_iterator found = converters.find(CStringPair(storedTypeName, requestedTypeName));
    return found != converters.end() ? found->second : nullptr;
}

const OldFieldNames* FindOldFieldNames(const char* typeName, const char* newFieldName)
{
    if (typeName == nullptr)
        return nullptr;
    const AllowNameConversions& conversions = GetAllowNameConversion();
    AllowNameConversions::const_iterator found = conversions.find(CStringPair(typeName, newFieldName));
    return found != conversions.end() ? &found->second : nullptr;
}

template<class Word>
inline bool SameWord(const char* a, const char* b)
{
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof(Word));
    std::memcpy(&y, b, sizeof(Word));
    return x == y;
}

// Field and type names are a few bytes long: compared in place with two
// overlapping word loads rather than through the library call.
inline bool EqualsCString(const std::string& stored, const char* text, size_t textLength)
{
    // The word loads below rely on equal lengths; otherwise they could run past the shorter name.
    if (stored.size() != textLength)
        return false;
    const char* a = stored.data();
    const char* b = text;
    if (textLength >= 8)
    {
        // Stops before the last full word, which the final load covers from the end: 11 bytes
        // compare as 0-7 and 3-10, and 8 bytes need the final load alone.
        for (size_t i = 0; i + 8 < textLength; i += 8)
        {
            if (!SameWord<std::uint64_t>(a + i, b + i))
                return false;
        }
        return SameWord<std::uint64_t>(a + textLength - 8, b + textLength - 8);
    }
    if (textLength >= 4)
        return SameWord<std::uint32_t>(a, b) && SameWord<std::uint32_t>(a + textLength - 4, b + textLength - 4);
    for (size_t i = 0; i < textLength; i++)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Sizes below -1 only come from damaged trees; they are taken as variable, so
// that no walk ever moves backwards.
bool HasFixedSize(const TypeTree& type)
{
    return type.m_ByteSize >= 0 && (type.m_MetaFlags & kAnyChildUsesAlignBytesFlag) == 0;
}

// Stricter than HasFixedSize, which lets a node carry its own trailing alignment. Padding depends
// on where a node starts, so only nodes passing this test have a constant stride and can be
// located by multiplication.
bool HasFixedSizeWithoutAlignment(const TypeTree& type)
{
    return type.m_ByteSize >= 0 && (type.m_MetaFlags & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}

// The fewest stored bytes one element can take. A node of variable size
// holds an array, and so at least its 4-byte count.
int MinimumElementByteSize(const TypeTree& element)
{
    if (element.m_ByteSize > 0)
        return element.m_ByteSize;
    // A zero-size element counts as 1 byte, so that a stored count still has to fit the bytes that
    // remain.
    return element.m_ByteSize == 0 ? 1 : 4;
}

int ClampPosition(std::int64_t position)
{
    if (position > INT_MAX)
        return INT_MAX;
    if (position < INT_MIN)
        return INT_MIN;
    return static_cast<int>(position);
}

// Generated trees and the trees a serialized file accepts are far shallower;
// anything deeper is damaged, and recursing into it could exhaust the stack.
const int kMaxWalkDepth = 256;

// Flags the cursor the way an impossible count does: one corruption message,
// zeros from then on.
void MarkStoredDataCorrupted(CacheWrap& cache)
{
    cache.ValidateArrayCount(INT_MAX, INT_MAX);
}

std::int32_t ReadStoredCount(CacheWrap& cache, int position, bool swap)
{
    std::int32_t count = 0;
    if (cache.GetPosition() != position)
        cache.SetPosition(position);
    cache.ReadValue(count);
    if (swap)
        SwapEndianBytes(count);
    return count;
}

// Advances position past one node. Only array counts are read; the rest is skipped by arithmetic,
// with 64-bit sums clamped to int. For an array of three 4-byte elements at 100, the count moves
// position to 104 and the elements move it to 116.
void WalkNode(const TypeTree& type, CacheWrap& cache, int& position, bool swap, int depth)
{
    // Once flagged, every read yields zeros and positions no longer matter.
    if (cache.IsCorrupted())
        return;
    if (depth > kMaxWalkDepth)
    {
        MarkStoredDataCorrupted(cache);
        return;
    }

    if (HasFixedSize(type))
    {
        position = ClampPosition(static_cast<std::int64_t>(position) + type.m_ByteSize);
        // The stored tree claims more data than the object has.
        if (position > cache.GetRangeEnd())
            MarkStoredDataCorrupted(cache);
    }
    else if (type.m_IsArray != 0)
    {
        std::int32_t count = ReadStoredCount(cache, position, swap);
        position = ClampPosition(static_cast<std::int64_t>(position) + 4);
        if (!type.m_Children.empty())
        {
            const TypeTree& element = type.m_Children.back();
            // The cursor stands just past the count, where the elements start.
            if (!cache.ValidateArrayCount(count, MinimumElementByteSize(element)))
                count = 0;
            if (HasFixedSizeWithoutAlignment(element))
            {
                position = ClampPosition(static_cast<std::int64_t>(position) +
                                         static_cast<std::int64_t>(count) * element.m_ByteSize);
            }
            else
            {
                for (std::int32_t i = 0; i < count && !cache.IsCorrupted(); i++)
                {
                    const int before = position;
                    WalkNode(element, cache, position, swap, depth + 1);
                    // A walk depends only on the node, the position and the
                    // bytes there: an element that took no bytes is followed
                    // by more of the same.
                    if (position == before)
                        break;
                }
            }
        }
    }
    else
    {
        for (TypeTree::const_iterator i = type.m_Children.begin(); i != type.m_Children.end(); ++i)
            WalkNode(*i, cache, position, swap, depth + 1);
    }

    // Rounds the cache position itself up to a multiple of 4, so 5 becomes 8 and 8 stays. The
    // bound keeps the addition from overflowing.
    if ((type.m_MetaFlags & kAlignBytesFlag) != 0 && position <= INT_MAX - 3)
        position = (position + 3) & ~3;
}
} // namespace

namespace
{
bool SameFieldLayout(const TypeTree& stored, const TypeTree& own);

// Compares what lies below two nodes but not the nodes' own names, so a class's root can match a
// field of another name. Child counts must be equal before the loop, which advances both iterators
// but tests only one.
bool SameChildLayouts(const TypeTree& stored, const TypeTree& own)
{
    if (stored.m_ByteSize != own.m_ByteSize || stored.m_Version != own.m_Version || stored.m_IsArray != own.m_IsArray ||
        stored.m_Children.size() != own.m_Children.size())
        return false;
    TypeTree::const_iterator s = stored.m_Children.begin();
    for (TypeTree::const_iterator o = own.m_Children.begin(); o != own.m_Children.end(); ++o, ++s)
    {
        if (!SameFieldLayout(*s, *o))
            return false;
    }
    return true;
}

// The recursion follows the class's own tree, so a damaged stored tree can
// never make it deeper than the class is.
bool SameFieldLayout(const TypeTree& stored, const TypeTree& own)
{
    return ((stored.m_MetaFlags ^ own.m_MetaFlags) & kAlignBytesFlag) == 0 &&
           EqualsCString(stored.m_FieldName, own.m_FieldName.data(), own.m_FieldName.size()) &&
           EqualsCString(stored.m_TypeName, own.m_TypeName.data(), own.m_TypeName.size()) &&
           SameChildLayouts(stored, own);
}

std::mutex& ClassLayoutMutex()
{
    static std::mutex gMutex;
    return gMutex;
}
} // namespace

namespace SafeBinaryReadDetail
{
// Adds a layout to the list unless one with the same flags is there already; then the caller gets
// the existing one and its own is freed. Searching under the lock makes two threads that built the
// same layout end up sharing one.
const ClassLayout* PublishClassLayout(std::atomic<const ClassLayout*>& head, std::unique_ptr<ClassLayout> layout)
{
    std::lock_guard<std::mutex> lock(ClassLayoutMutex());
    const ClassLayout* first = head.load(std::memory_order_acquire);
    for (const ClassLayout* existing = first; existing != nullptr; existing = existing->next)
    {
        if (existing->flags == layout->flags)
            return existing;
    }
    // Kept for the process: readers walk the list without the lock.
    layout->next = first;
    const ClassLayout* published = layout.release();
    // The release store comes last, so a thread that loads the head with acquire sees the layout
    // and its next link complete.
    head.store(published, std::memory_order_release);
    return published;
}

// The cached pointers are only compared, never followed, and an overwritten one costs just a
// repeated comparison, so relaxed order is enough.
bool MatchesClassLayout(const TypeTree& stored, const ClassLayout& own)
{
    // A node is usually read as one class with one set of flags; the one
    // answer kept for each outcome then serves every later object.
    if (stored.m_MatchingLayout.load(std::memory_order_relaxed) == &own)
        return true;
    if (stored.m_DifferingLayout.load(std::memory_order_relaxed) == &own)
        return false;
    const bool matches = SameChildLayouts(stored, own.tree);
    (matches ? stored.m_MatchingLayout : stored.m_DifferingLayout).store(&own, std::memory_order_relaxed);
    return matches;
}
} // namespace SafeBinaryReadDetail

void Walk(const TypeTree& type, CacheWrap& cache, int* bytePosition, bool swap)
{
    WalkNode(type, cache, *bytePosition, swap, 0);
}

SafeBinaryRead::SafeBinaryRead()
    : m_BaseByteStart(0)
    , m_BaseByteSize(0)
    , m_OldBaseType(nullptr)
    , m_CurrentStackInfo(nullptr)
    , m_CurrentArrayPosition(nullptr)
    , m_Flags(0)
    , m_OverrideSet(nullptr)
{
}

SafeBinaryRead::~SafeBinaryRead()
{
}

// Keeps pointers to the tree and the override set, so both must outlive the read. This overload
// does not start a read on the cache it returns.
CacheWrap& SafeBinaryRead::Init(const TypeTree& oldBase, int byteStart, int byteSize, const dynamic_bitset* overrideSet,
                                int flags)
{
    m_OldBaseType = &oldBase;
    m_BaseByteStart = byteStart;
    m_BaseByteSize = byteSize;
    m_OverrideSet = overrideSet;
    m_Flags = flags;
    return m_Cache;
}

// Starts a nested read at the parent's current field, reaching to the end of the parent's range:
// if the parent spans 60 bytes from 100 and the field starts at 120, the new reader gets 40 bytes
// from 120.
CacheWrap& SafeBinaryRead::Init(SafeBinaryRead& parent)
{
    const StackedInfo* current = parent.m_CurrentStackInfo;
    m_BaseByteStart = current != nullptr ? current->bytePosition : parent.m_BaseByteStart;
    m_BaseByteSize = ClampPosition(static_cast<std::int64_t>(parent.m_BaseByteSize) -
                                   (static_cast<std::int64_t>(m_BaseByteStart) - parent.m_BaseByteStart));
    m_OldBaseType = current != nullptr ? current->type : parent.m_OldBaseType;
    m_OverrideSet = parent.m_OverrideSet;
    m_Flags = parent.m_Flags;
    if (CacheBase* cache = parent.m_Cache.GetCacheBase())
        m_Cache.InitRead(*cache, m_BaseByteStart, m_BaseByteSize);
    return m_Cache;
}

// Returns 0 when the field is not stored or the override set leaves it out; nothing stays pushed
// then, so EndTransfer must not be called. 1 means the type matches, 2 that it also has a fixed
// size without alignment and no override set is in force. -1 means the stored type differs: the
// node stays pushed, and converter, if given, receives the registered conversion or null.
int SafeBinaryRead::BeginTransfer(const char* name, size_t nameLength, const char* typeName, size_t typeNameLength,
                                  ConversionFunction* converter)
{
    if (converter != nullptr)
        *converter = nullptr;

    if (m_StackInfo.empty())
    {
        if (m_OldBaseType == nullptr)
            return 0;
        if (m_OldBaseType->m_FieldName != name)
            DebugStringToFile("name != m_OldBaseType->m_Name", 0, __FILE__, __LINE__, kError);
        PushStackInfo(*m_OldBaseType, typeName, m_BaseByteStart);
        return 1;
    }

    StackedInfo& parent = *m_CurrentStackInfo;
    const TypeTree& parentType = *parent.type;
    const TypeTree::const_iterator end = parentType.m_Children.end();
    const bool swap = ConvertEndianess();

    // Fields are usually asked for in stored order: go on from the child
    // found last.
    int position = parent.cachedBytePosition;
    TypeTree::const_iterator child = parent.cachedIterator;
    // Each child passed over adds its size to position: with 4-byte children starting at 100, the
    // third is found at 108. Varying sizes, and sizes that would leave the range, go through
    // WalkNode, which reads counts and flags corruption.
    for (; child != end; ++child)
    {
        if (EqualsCString(child->m_FieldName, name, nameLength))
            break;
        // Usually the field asked for last, and usually of fixed size.
        if (HasFixedSize(*child) && (child->m_MetaFlags & kAlignBytesFlag) == 0 &&
            child->m_ByteSize <= static_cast<std::int64_t>(m_Cache.GetRangeEnd()) - position)
            position += child->m_ByteSize;
        else
            WalkNode(*child, m_Cache, position, swap, 0);
    }

    // Out of order, renamed, or not stored: search from the first child,
    // accepting the old names registered for this field.
    if (child == end)
    {
        const OldFieldNames* oldNames = FindOldFieldNames(parent.currentTypeName, name);
        // The walk starts over from the parent's first byte. Whichever child comes first in stored
        // order wins, whether it bears the current name or an old one.
        position = parent.bytePosition;
        for (child = parentType.m_Children.begin(); child != end; ++child)
        {
            if (EqualsCString(child->m_FieldName, name, nameLength))
                break;
            if (oldNames != nullptr && oldNames->count(child->m_FieldName.c_str()) != 0)
                break;
            WalkNode(*child, m_Cache, position, swap, 0);
        }
        if (child == end)
            return 0;
    }

    // The found child is remembered, not the one after it, so asking for the same name again
    // succeeds at once. Array elements rely on this: each is asked for under the same name, and
    // the position kept here is that of element 0.
    parent.cachedIterator = child;
    parent.cachedBytePosition = position;

    // An array's element node: move on to the element the array transfer
    // asks for next.
    if (parentType.m_IsArray != 0 && child != parentType.m_Children.begin() && m_CurrentArrayPosition != nullptr)
    {
        // The test above leaves out the first child, the count. While a nested array's count is
        // read, m_CurrentArrayPosition still points at the outer array's index, which must not
        // advance.
        const int index = *m_CurrentArrayPosition;
        if (HasFixedSizeWithoutAlignment(*child))
        {
            position = ElementPosition(position, child->m_ByteSize, index);
        }
        else
        {
            ArrayPositionInfo& arrayInfo = m_PositionInArray.back();
            int element = 0;
            // Going forward resumes from the element found last, so moving from 4 to 5 walks one
            // element. An index below the cached one starts again at element 0, as does the first
            // request, because the cache begins at INT_MAX.
            if (index >= arrayInfo.cachedArrayPosition)
            {
                position = arrayInfo.cachedBytePosition;
                element = arrayInfo.cachedArrayPosition;
            }
            while (element < index && !m_Cache.IsCorrupted())
            {
                const int before = position;
                WalkNode(*child, m_Cache, position, swap, 0);
                element++;
                if (position == before)
                    element = index;
            }
            arrayInfo.cachedArrayPosition = index;
            arrayInfo.cachedBytePosition = position;
        }
        *m_CurrentArrayPosition = index + 1;
    }

    PushStackInfo(*child, typeName, position);

    if (m_OverrideSet != nullptr && !ShouldOverride(child->m_Index))
    {
        EndTransfer();
        return 0;
    }

    const std::string& storedTypeName = child->m_TypeName;
    // The last case matches on prefixes alone: the class named inside the stored pointer type is
    // not compared with the requested one.
    const bool matches = EqualsCString(storedTypeName, typeName, typeNameLength) ||
                         IsAllowedTypeNameConversion(storedTypeName.c_str(), typeName) ||
                         (std::strncmp(typeName, "PPtr<$", 6) == 0 && storedTypeName.compare(0, 5, "PPtr<") == 0);
    if (matches)
        return HasFixedSizeWithoutAlignment(*child) && m_OverrideSet == nullptr ? 2 : 1;

    if (converter != nullptr)
        *converter = FindConverter(storedTypeName.c_str(), typeName);
    return -1;
}

// On 1 the caller reads count elements and then calls EndArrayTransfer. On 0 nothing is left open,
// although count may already have been set.
int SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int& count)
{
    if (BeginTransfer(name, typeName, nullptr) == 0)
        return 0;

    TransferWithTypeString(count, "size", "SInt32");

    const TypeTree& arrayType = *m_CurrentStackInfo->type;
    const TypeTree* element = arrayType.m_Children.empty() ? nullptr : &arrayType.m_Children.back();

    // The count sizes the caller's container: it must be possible for that
    // many elements to follow within the object's range.
    if (!m_Cache.ValidateArrayCount(count, element != nullptr ? MinimumElementByteSize(*element) : 1))
        count = 0;

    // A new entry per array lets nested arrays count on their own.
    ArrayPositionInfo info;
    info.arrayPosition = 0;
    info.cachedBytePosition = -1;
    info.cachedArrayPosition = INT_MAX;
    m_PositionInArray.push_back(info);
    m_CurrentArrayPosition = &m_PositionInArray.back().arrayPosition;

    if (ShouldOverride(element != nullptr ? element->m_Index : -1))
        return 1;
    EndArrayTransfer();
    return 0;
}

void SafeBinaryRead::EndArrayTransfer()
{
    if (!m_PositionInArray.empty())
        m_PositionInArray.pop_back();
    // m_CurrentArrayPosition pointed into the entry just removed, so it moves back to the
    // enclosing array's index, or to null outside any array.
    m_CurrentArrayPosition = m_PositionInArray.empty() ? nullptr : &m_PositionInArray.back().arrayPosition;
    EndTransfer();
}

bool SafeBinaryRead::ShouldOverride(int index) const
{
    if (m_OverrideSet == nullptr)
        return true;
    // A negative index turns into a huge unsigned value, so -1, as given to ignored nodes, fails
    // this test and is left out.
    if (static_cast<unsigned>(index) >= m_OverrideSet->size())
        return false;
    return m_OverrideSet->test(static_cast<unsigned>(index));
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    if (m_CurrentStackInfo == nullptr)
        return true;
    return m_CurrentStackInfo->version == m_CurrentStackInfo->type->m_Version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type->m_Version == version;
}

// Reports where the bytes lie and how many there are, without reading them; TransferTypelessData
// can fetch them later from that position.
void SafeBinaryRead::TransferTypeless(int* byteSize, int* dataPosition, const char* name, int metaFlags)
{
    int count = 0;
    if (BeginArrayTransfer(name, "TypelessData", count) == 0)
    {
        *byteSize = 0;
        *dataPosition = -6666;
        return;
    }
    *byteSize = count;
    *dataPosition = m_Cache.GetPosition();
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(int dataPosition, int offset, int byteSize, void* buffer, int metaFlags)
{
    if (byteSize == 0 || buffer == nullptr)
        return;
    // The cursor is put back afterwards, so fetching data from elsewhere does not disturb the
    // field being read.
    const int resume = m_Cache.GetPosition();
    m_Cache.SetPosition(ClampPosition(static_cast<std::int64_t>(dataPosition) + offset));
    m_Cache.Read(buffer, byteSize);
    m_Cache.SetPosition(resume);
}

void SafeBinaryRead::ReadBlock(void* buffer, int position, std::int64_t byteSize)
{
    if (byteSize > INT_MAX)
    {
        // No range is this long; the bounds check reports it.
        m_Cache.OutOfBoundsError(position, INT_MAX);
        std::memset(buffer, 0, static_cast<size_t>(byteSize));
        return;
    }
    if (m_Cache.GetPosition() != position)
        m_Cache.SetPosition(position);
    m_Cache.Read(buffer, static_cast<int>(byteSize));
}

// A second registration of the same pair replaces the first.
void SafeBinaryRead::RegisterConverter(const char* oldTypeName, const char* newTypeName, ConversionFunction converter)
{
    GetConverterFunctions()[CStringPair(oldTypeName, newTypeName)] = converter;
}

void SafeBinaryRead::RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    GetAllowTypeNameConversions().insert(std::make_pair(oldTypeName, newTypeName));
}

// Old names pile up under one new name, so a field renamed twice can be read from either earlier
// layout.
void SafeBinaryRead::RegisterAllowNameConversion(const char* typeName, const char* oldFieldName,
                                                 const char* newFieldName)
{
    GetAllowNameConversion()[CStringPair(typeName, newFieldName)].insert(oldFieldName);
}

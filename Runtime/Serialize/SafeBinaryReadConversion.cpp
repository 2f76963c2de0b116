/*
 * Tells SafeBinaryRead which stored type names it may accept for a field declared with another.
 * Renames are registered as bare name pairs, while scalar changes also carry a function
 * instantiated for the two C++ types. The templates expand one list of named scalars into those
 * registrations.
 */
#include "Runtime/Serialize/SafeBinaryReadConversion.h"

#include <cstdint>
#include <cstring>

namespace
{
// Ties a C++ type to its type-tree name, so the packs below are deduced from ordinary arguments.
template<class T>
struct NamedScalar
{
    typedef T type;
    const char* name;
};

template<class From, class To>
void RegisterScalarConversion(const char* fromName, const char* toName)
{
    // Equal names match directly and need no function.
    if (std::strcmp(fromName, toName) != 0)
        SafeBinaryRead::RegisterConverter(fromName, toName, &StdTemplateConversionFunction<From, To>);
}

// From must be given explicitly, since only To can be deduced; the fold makes one call per target.
template<class From, class... To>
void RegisterConversionsFrom(const char* fromName, NamedScalar<To>... to)
{
    (RegisterScalarConversion<From, To>(fromName, to.name), ...);
}

// Every ordered pair of different names.
template<class... T>
void RegisterEveryPair(NamedScalar<T>... scalars)
{
    (RegisterConversionsFrom<T>(scalars.name, scalars...), ...);
}
} // namespace

void InitializeStdConverters()
{
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<TransformComponent>", "PPtr<Transform>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture2D>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<Animation>", "PPtr<AnimationClip>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<GOComponent>", "PPtr<Component>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<Script>", "PPtr<TextAsset>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("UniqueIdentifier", "GUID");
    SafeBinaryRead::RegisterAllowTypeNameConversion("Vector3f", "Vector2f");
    SafeBinaryRead::RegisterAllowTypeNameConversion("vector_set", "set");
    SafeBinaryRead::RegisterAllowTypeNameConversion("vector_map", "map");
    SafeBinaryRead::RegisterAllowTypeNameConversion("set", "vector");
    SafeBinaryRead::RegisterAllowTypeNameConversion("list", "vector");
    SafeBinaryRead::RegisterAllowTypeNameConversion("deque", "vector");

    // Adding these two to the list below would also register conversions between them and every
    // integer type there.
    SafeBinaryRead::RegisterConverter("float", "double", &StdTemplateConversionFunction<float, double>);
    SafeBinaryRead::RegisterConverter("double", "float", &StdTemplateConversionFunction<double, float>);

    // Ten names give 100 ordered pairs, and the 10 equal ones are skipped. SInt32 and int still
    // need entries for each other because matching goes by name. A stored SInt32 of 300 read as
    // UInt8 gives 44.
    RegisterEveryPair(NamedScalar<std::int32_t>{"SInt32"}, NamedScalar<std::uint32_t>{"UInt32"},
                      NamedScalar<int>{"int"}, NamedScalar<unsigned int>{"unsigned int"},
                      NamedScalar<std::uint16_t>{"UInt16"}, NamedScalar<std::int16_t>{"SInt16"},
                      NamedScalar<std::uint8_t>{"UInt8"}, NamedScalar<std::int8_t>{"SInt8"}, NamedScalar<char>{"char"},
                      NamedScalar<bool>{"bool"});
}

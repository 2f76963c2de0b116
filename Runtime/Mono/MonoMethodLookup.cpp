/*
 * Searches a managed class and its parents for a method that passes a test. The public searches
 * differ only in the predicate they hand to one shared walk, which settles the order and the null
 * result. Nothing is cached, so each call reads the metadata again.
 */
#include "Runtime/Mono/MonoMethodLookup.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"

namespace
{
template<class Predicate>
MonoMethod* FindMethodInAncestry(MonoClass* klass, Predicate predicate)
{
    // A null class skips the loop and gives null. A derived class's override is met before the
    // base method.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        // Must restart at null for each class, as Mono keeps its position in it.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            if (predicate(method))
                return method;
        }
    }
    return nullptr;
}
} // namespace

bool IsStaticMethod(MonoMethod* method)
{
    uint32_t implementationFlags = 0;
    return (mono_method_get_flags(method, &implementationFlags) & MONO_METHOD_ATTR_STATIC) != 0;
}

int GetMethodParameterCount(MonoMethod* method)
{
    // The implicit this is not counted, so FindVoidMethod can compare with 0.
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

MonoMethod* FindMethod(MonoClass* klass, const char* name, bool isStatic)
{
    return FindMethodInAncestry(
        klass, [&](MonoMethod* method)
        { return std::strcmp(mono_method_get_name(method), name) == 0 && IsStaticMethod(method) == isStatic; });
}

MonoMethod* FindVoidMethod(MonoClass* klass, const char* name)
{
    return FindMethodInAncestry(klass,
                                [&](MonoMethod* method)
                                {
                                    return std::strcmp(mono_method_get_name(method), name) == 0 &&
                                           !IsStaticMethod(method) && GetMethodParameterCount(method) == 0;
                                });
}

MonoMethod* FindGetMethodSubstringEndsWith(MonoClass* klass, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    return FindMethodInAncestry(klass,
                                [&](MonoMethod* method)
                                {
                                    if (IsStaticMethod(method))
                                        return false;
                                    const char* name = mono_method_get_name(method);
                                    const size_t nameLength = std::strlen(name);
                                    // The length test keeps the pointer inside the name:
                                    // "get_main" with suffix "main" compares from offset 8 - 4 =
                                    // 4.
                                    return nameLength >= suffixLength &&
                                           std::strcmp(name + nameLength - suffixLength, suffix) == 0;
                                });
}

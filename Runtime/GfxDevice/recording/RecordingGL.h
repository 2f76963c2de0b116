#pragma once

#include "Runtime/GfxDevice/opengles/GLFunctions.h"

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// A float array as a GL call receives it; formats as "[a, b, c]".
struct GLFloats
{
    std::vector<float> values;
    GLFloats(std::initializer_list<float> v)
        : values(v)
    {
    }
    GLFloats(const float* v, int count)
        : values(v, v + count)
    {
    }
};

// An integer array (texture names and the like); formats as "[1, 2]".
struct GLInts
{
    std::vector<long long> values;
    GLInts(std::initializer_list<long long> v)
        : values(v)
    {
    }
};

namespace recordinggl
{
inline void Append(std::string& out, long long v)
{
    out += std::to_string(v);
}
inline void Append(std::string& out, int v)
{
    out += std::to_string(v);
}
inline void Append(std::string& out, unsigned int v)
{
    out += std::to_string(v);
}
inline void Append(std::string& out, unsigned char v)
{
    out += std::to_string(static_cast<unsigned>(v));
}
inline void Append(std::string& out, long v)
{
    out += std::to_string(v);
}
inline void Append(std::string& out, short v)
{
    out += std::to_string(v);
}
inline void Append(std::string& out, bool v)
{
    out += v ? "1" : "0";
}
inline void Append(std::string& out, double v)
{
    char buffer[32];
    // -0 and 0 are the same value to GL.
    std::snprintf(buffer, sizeof(buffer), "%g", v == 0.0 ? 0.0 : v);
    out += buffer;
}
inline void Append(std::string& out, float v)
{
    Append(out, static_cast<double>(v));
}
inline void Append(std::string& out, const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%p", p);
    out += buffer;
}
template<typename T>
void Append(std::string& out, T* p)
{
    Append(out, static_cast<const void*>(p));
}
inline void Append(std::string& out, const GLFloats& f)
{
    out += "[";
    for (size_t i = 0; i < f.values.size(); ++i)
    {
        if (i != 0)
            out += ", ";
        Append(out, f.values[i]);
    }
    out += "]";
}
inline void Append(std::string& out, const GLInts& f)
{
    out += "[";
    for (size_t i = 0; i < f.values.size(); ++i)
    {
        if (i != 0)
            out += ", ";
        Append(out, f.values[i]);
    }
    out += "]";
}

inline void AppendAll(std::string&, bool)
{
}
template<typename T, typename... Rest>
void AppendAll(std::string& out, bool first, const T& value, const Rest&... rest)
{
    if (!first)
        out += ", ";
    Append(out, value);
    AppendAll(out, false, rest...);
}
} // namespace recordinggl

// The text of one GL call as the recording table writes it, e.g.
// GLCall("glLightfv", GL_LIGHT0, GL_POSITION, GLFloats{ 0, 0, -1, 0 }).
template<typename... Args>
std::string GLCall(const char* name, const Args&... args)
{
    std::string out = name;
    out += "(";
    recordinggl::AppendAll(out, true, args...);
    out += ")";
    return out;
}

// Installs a GL table that records every call, with its arguments, instead of
// calling GL; queries answer from the fields below. One at a time.
class RecordingGL
{
public:
    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Clear() { m_Calls.clear(); }
    // Calls whose name is `name`, in order.
    std::vector<std::string> CallsNamed(const std::string& name) const;
    // How many times exactly this call was made.
    int Count(const std::string& call) const;
    // All calls, one per line, for failure messages.
    std::string Dump() const;

    void Record(std::string call) { m_Calls.push_back(std::move(call)); }

    // Answers of the query functions.
    float modelViewMatrix[16];
    GLboolean isTextureAnswer = GL_FALSE;
    GLenum errorAnswer = GL_NO_ERROR;
    std::map<GLenum, GLint> integerAnswers;

    static RecordingGL* Current();

private:
    std::vector<std::string> m_Calls;
    ScopedGLFunctions* m_Scope;
    RecordingGL* m_Outer;
};

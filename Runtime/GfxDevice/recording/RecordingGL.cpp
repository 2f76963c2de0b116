/*
 * Stands in for GL by filling a function table with stubs that write calls down as text, so that
 * code using GL can be checked by what it called. A RecordingGL installs the table through
 * ScopedGLFunctions and makes itself gRecording, which the stubs write to and take their answers
 * from. CallsNamed, Count and Dump then read the list. Recorders nest through m_Outer and must be
 * destroyed in the reverse order of their creation, or gRecording is left pointing at a dead one.
 */
#include "Runtime/GfxDevice/recording/RecordingGL.h"

#include <cstring>

namespace
{
// Null while no recorder exists; the stubs then drop the text and return fixed values.
RecordingGL* gRecording = nullptr;

void Record(std::string call)
{
    if (gRecording != nullptr)
        gRecording->Record(std::move(call));
}

// Tag makes each GL function an instantiation of its own. Functions with the same signature would
// otherwise share one stub, which could not tell whose name to write.
template<typename Tag, typename F>
struct RecordingStub;

template<typename Tag, typename R, typename... A>
struct RecordingStub<Tag, R(GL_APIENTRY*)(A...)>
{
    static R GL_APIENTRY Call(A... args)
    {
        Record(GLCall(Tag::Name(), args...));
        // R() is zero or null for a value and is also valid for void.
        return R();
    }
};

#define RECORDING_TAG(ret, name, params)                                                                               \
    struct Tag_##name                                                                                                  \
    {                                                                                                                  \
        static const char* Name() { return #name; }                                                                    \
    };
TORVU_GL_FOR_EACH_FUNCTION(RECORDING_TAG)
#undef RECORDING_TAG

int LightParameterCount(GLenum pname)
{
    // The count must match what the caller passes for pname: taking four floats where it gave one
    // would read past its variable. The default covers the colours and the position.
    switch (pname)
    {
    case GL_SPOT_DIRECTION: return 3;
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return 1;
    default: return 4;
    }
}

void GL_APIENTRY RecordLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    Record(GLCall("glLightfv", light, pname, GLFloats(params, LightParameterCount(pname))));
}

void GL_APIENTRY RecordMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    Record(GLCall("glMaterialfv", face, pname, GLFloats(params, pname == GL_SHININESS ? 1 : 4)));
}

void GL_APIENTRY RecordLightModelfv(GLenum pname, const GLfloat* params)
{
    Record(GLCall("glLightModelfv", pname, GLFloats(params, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1)));
}

void GL_APIENTRY RecordFogfv(GLenum pname, const GLfloat* params)
{
    Record(GLCall("glFogfv", pname, GLFloats(params, pname == GL_FOG_COLOR ? 4 : 1)));
}

void GL_APIENTRY RecordTexEnvfv(GLenum target, GLenum pname, const GLfloat* params)
{
    Record(GLCall("glTexEnvfv", target, pname, GLFloats(params, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1)));
}

void GL_APIENTRY RecordLoadMatrixf(const GLfloat* m)
{
    Record(GLCall("glLoadMatrixf", GLFloats(m, 16)));
}

void GL_APIENTRY RecordMultMatrixf(const GLfloat* m)
{
    Record(GLCall("glMultMatrixf", GLFloats(m, 16)));
}

void GL_APIENTRY RecordGetFloatv(GLenum pname, GLfloat* data)
{
    Record(GLCall("glGetFloatv", pname));
    // All three matrix queries are answered from the same modelViewMatrix; for other names `data`
    // is left as it was.
    if (gRecording != nullptr &&
        (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX || pname == GL_TEXTURE_MATRIX))
        std::memcpy(data, gRecording->modelViewMatrix, sizeof(gRecording->modelViewMatrix));
}

void GL_APIENTRY RecordGetIntegerv(GLenum pname, GLint* data)
{
    Record(GLCall("glGetIntegerv", pname));
    if (gRecording == nullptr)
        return;
    auto it = gRecording->integerAnswers.find(pname);
    *data = it != gRecording->integerAnswers.end() ? it->second : 0;
}

GLboolean GL_APIENTRY RecordIsTexture(GLuint texture)
{
    Record(GLCall("glIsTexture", texture));
    return gRecording != nullptr ? gRecording->isTextureAnswer : GL_FALSE;
}

GLenum GL_APIENTRY RecordGetError()
{
    Record(GLCall("glGetError"));
    // The answer is not cleared by reading it, unlike the flag in GL, so a loop that polls until
    // GL_NO_ERROR does not end while another value is set.
    return gRecording != nullptr ? gRecording->errorAnswer : GL_NO_ERROR;
}

void GL_APIENTRY RecordDeleteTextures(GLsizei n, const GLuint* textures)
{
    // The names are copied out one by one, so the record shows them and not just the array's
    // address.
    GLInts names{};
    for (GLsizei i = 0; i < n; ++i)
        names.values.push_back(textures[i]);
    Record(GLCall("glDeleteTextures", n, names));
}

GLenum GL_APIENTRY RecordCheckFramebufferStatusOES(GLenum target)
{
    Record(GLCall("glCheckFramebufferStatusOES", target));
    return GL_FRAMEBUFFER_COMPLETE_OES;
}

GLFunctions MakeRecordingTable()
{
    // The generic stubs are bound first, and the hand-written ones then replace those whose
    // arguments or answers need more care; the reverse order would undo them.
    GLFunctions table = {};
#define RECORDING_BIND(ret, name, params) table.name = &RecordingStub<Tag_##name, decltype(table.name)>::Call;
    TORVU_GL_FOR_EACH_FUNCTION(RECORDING_BIND)
#undef RECORDING_BIND
    table.glLightfv = RecordLightfv;
    table.glMaterialfv = RecordMaterialfv;
    table.glLightModelfv = RecordLightModelfv;
    table.glFogfv = RecordFogfv;
    table.glTexEnvfv = RecordTexEnvfv;
    table.glLoadMatrixf = RecordLoadMatrixf;
    table.glMultMatrixf = RecordMultMatrixf;
    table.glGetFloatv = RecordGetFloatv;
    table.glGetIntegerv = RecordGetIntegerv;
    table.glIsTexture = RecordIsTexture;
    table.glGetError = RecordGetError;
    table.glDeleteTextures = RecordDeleteTextures;
    table.glCheckFramebufferStatusOES = RecordCheckFramebufferStatusOES;
    return table;
}
} // namespace

RecordingGL::RecordingGL()
    : m_Scope(nullptr)
    , m_Outer(gRecording)
{
    // Matrix queries give the identity until modelViewMatrix is changed.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(modelViewMatrix, kIdentity, sizeof(modelViewMatrix));
    m_Scope = new ScopedGLFunctions(MakeRecordingTable());
    gRecording = this;
}

RecordingGL::~RecordingGL()
{
    gRecording = m_Outer;
    delete m_Scope;
}

RecordingGL* RecordingGL::Current()
{
    return gRecording;
}

std::vector<std::string> RecordingGL::CallsNamed(const std::string& name) const
{
    std::vector<std::string> result;
    // The bracket is part of the prefix, so asking for glFogf does not also find calls to glFogfv.
    const std::string prefix = name + "(";
    for (const std::string& call : m_Calls)
    {
        if (call.compare(0, prefix.size(), prefix) == 0)
            result.push_back(call);
    }
    return result;
}

// The whole text must match, arguments included.
int RecordingGL::Count(const std::string& call) const
{
    int count = 0;
    for (const std::string& c : m_Calls)
    {
        if (c == call)
            ++count;
    }
    return count;
}

std::string RecordingGL::Dump() const
{
    std::string out;
    for (const std::string& call : m_Calls)
    {
        out += call;
        out += "\n";
    }
    return out;
}

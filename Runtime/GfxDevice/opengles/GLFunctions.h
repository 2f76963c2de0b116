/*
 * Defines the set of GL entry points once, as two macro lists, and generates the function table
 * from them. A user of a list passes in a macro that receives the return type, the name and the
 * parenthesised parameters of an entry, so the table's members and the code that fills them cannot
 * drift apart. Core entries are usable as soon as the table is built, while the extension entries
 * need a context and a call to LoadGLExtensionFunctions before their first use. ScopedGLFunctions
 * exchanges the complete table, not single entries.
 */
#pragma once

// Every OpenGL ES call of the engine goes through gGL, one table of function
// pointers. Normally it points at libGLESv1_CM (plus the framebuffer-object
// extension, fetched by whoever creates the context); unit tests swap in a
// recording table and check the exact calls the device makes.
//
// Call sites read like plain GL with a prefix:  gGL.glEnable(GL_BLEND);

#include <GLES/gl.h>
#include <GLES/glext.h>

// X(return type, name, (parameters)) for the OpenGL ES 1.1 core entry points
// that libGLESv1_CM exports.
#define TORVU_GL_CORE_FUNCTIONS(X)                                                                                     \
    X(void, glAlphaFunc, (GLenum func, GLfloat ref))                                                                   \
    X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                   \
    X(void, glClearDepthf, (GLfloat d))                                                                                \
    X(void, glClipPlanef, (GLenum p, const GLfloat* eqn))                                                              \
    X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                                      \
    X(void, glDepthRangef, (GLfloat n, GLfloat f))                                                                     \
    X(void, glFogf, (GLenum pname, GLfloat param))                                                                     \
    X(void, glFogfv, (GLenum pname, const GLfloat* params))                                                            \
    X(void, glFrustumf, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f))                            \
    X(void, glGetClipPlanef, (GLenum plane, GLfloat * equation))                                                       \
    X(void, glGetFloatv, (GLenum pname, GLfloat * data))                                                               \
    X(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat * params))                                              \
    X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params))                                            \
    X(void, glGetTexEnvfv, (GLenum target, GLenum pname, GLfloat * params))                                            \
    X(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat * params))                                      \
    X(void, glLightModelf, (GLenum pname, GLfloat param))                                                              \
    X(void, glLightModelfv, (GLenum pname, const GLfloat* params))                                                     \
    X(void, glLightf, (GLenum light, GLenum pname, GLfloat param))                                                     \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params))                                            \
    X(void, glLineWidth, (GLfloat width))                                                                              \
    X(void, glLoadMatrixf, (const GLfloat* m))                                                                         \
    X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param))                                                   \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params))                                          \
    X(void, glMultMatrixf, (const GLfloat* m))                                                                         \
    X(void, glMultiTexCoord4f, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q))                            \
    X(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz))                                                          \
    X(void, glOrthof, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f))                              \
    X(void, glPointParameterf, (GLenum pname, GLfloat param))                                                          \
    X(void, glPointParameterfv, (GLenum pname, const GLfloat* params))                                                 \
    X(void, glPointSize, (GLfloat size))                                                                               \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                                          \
    X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                               \
    X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z))                                                               \
    X(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param))                                                   \
    X(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params))                                          \
    X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                                             \
    X(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params))                                    \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z))                                                           \
    X(void, glActiveTexture, (GLenum texture))                                                                         \
    X(void, glAlphaFuncx, (GLenum func, GLfixed ref))                                                                  \
    X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                              \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                                            \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                             \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                            \
    X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                      \
    X(void, glClear, (GLbitfield mask))                                                                                \
    X(void, glClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha))                                  \
    X(void, glClearDepthx, (GLfixed depth))                                                                            \
    X(void, glClearStencil, (GLint s))                                                                                 \
    X(void, glClientActiveTexture, (GLenum texture))                                                                   \
    X(void, glClipPlanex, (GLenum plane, const GLfixed* equation))                                                     \
    X(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha))                                     \
    X(void, glColor4x, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha))                                      \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                            \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))                            \
    X(void, glCompressedTexImage2D,                                                                                    \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                 \
       GLsizei imageSize, const void* data))                                                                           \
    X(void, glCompressedTexSubImage2D,                                                                                 \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,         \
       GLsizei imageSize, const void* data))                                                                           \
    X(void, glCopyTexImage2D,                                                                                          \
      (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height,             \
       GLint border))                                                                                                  \
    X(void, glCopyTexSubImage2D,                                                                                       \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height))     \
    X(void, glCullFace, (GLenum mode))                                                                                 \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                                       \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                                     \
    X(void, glDepthFunc, (GLenum func))                                                                                \
    X(void, glDepthMask, (GLboolean flag))                                                                             \
    X(void, glDepthRangex, (GLfixed n, GLfixed f))                                                                     \
    X(void, glDisable, (GLenum cap))                                                                                   \
    X(void, glDisableClientState, (GLenum array))                                                                      \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                                   \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                            \
    X(void, glEnable, (GLenum cap))                                                                                    \
    X(void, glEnableClientState, (GLenum array))                                                                       \
    X(void, glFinish, (void))                                                                                          \
    X(void, glFlush, (void))                                                                                           \
    X(void, glFogx, (GLenum pname, GLfixed param))                                                                     \
    X(void, glFogxv, (GLenum pname, const GLfixed* param))                                                             \
    X(void, glFrontFace, (GLenum mode))                                                                                \
    X(void, glFrustumx, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f))                            \
    X(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                                           \
    X(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint * params))                                     \
    X(void, glGetClipPlanex, (GLenum plane, GLfixed * equation))                                                       \
    X(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                               \
    X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                             \
    X(GLenum, glGetError, (void))                                                                                      \
    X(void, glGetFixedv, (GLenum pname, GLfixed * params))                                                             \
    X(void, glGetIntegerv, (GLenum pname, GLint * data))                                                               \
    X(void, glGetLightxv, (GLenum light, GLenum pname, GLfixed * params))                                              \
    X(void, glGetMaterialxv, (GLenum face, GLenum pname, GLfixed * params))                                            \
    X(void, glGetPointerv, (GLenum pname, void** params))                                                              \
    X(const GLubyte*, glGetString, (GLenum name))                                                                      \
    X(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint * params))                                              \
    X(void, glGetTexEnvxv, (GLenum target, GLenum pname, GLfixed * params))                                            \
    X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params))                                        \
    X(void, glGetTexParameterxv, (GLenum target, GLenum pname, GLfixed * params))                                      \
    X(void, glHint, (GLenum target, GLenum mode))                                                                      \
    X(GLboolean, glIsBuffer, (GLuint buffer))                                                                          \
    X(GLboolean, glIsEnabled, (GLenum cap))                                                                            \
    X(GLboolean, glIsTexture, (GLuint texture))                                                                        \
    X(void, glLightModelx, (GLenum pname, GLfixed param))                                                              \
    X(void, glLightModelxv, (GLenum pname, const GLfixed* param))                                                      \
    X(void, glLightx, (GLenum light, GLenum pname, GLfixed param))                                                     \
    X(void, glLightxv, (GLenum light, GLenum pname, const GLfixed* params))                                            \
    X(void, glLineWidthx, (GLfixed width))                                                                             \
    X(void, glLoadIdentity, (void))                                                                                    \
    X(void, glLoadMatrixx, (const GLfixed* m))                                                                         \
    X(void, glLogicOp, (GLenum opcode))                                                                                \
    X(void, glMaterialx, (GLenum face, GLenum pname, GLfixed param))                                                   \
    X(void, glMaterialxv, (GLenum face, GLenum pname, const GLfixed* param))                                           \
    X(void, glMatrixMode, (GLenum mode))                                                                               \
    X(void, glMultMatrixx, (const GLfixed* m))                                                                         \
    X(void, glMultiTexCoord4x, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q))                           \
    X(void, glNormal3x, (GLfixed nx, GLfixed ny, GLfixed nz))                                                          \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer))                                       \
    X(void, glOrthox, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f))                              \
    X(void, glPixelStorei, (GLenum pname, GLint param))                                                                \
    X(void, glPointParameterx, (GLenum pname, GLfixed param))                                                          \
    X(void, glPointParameterxv, (GLenum pname, const GLfixed* params))                                                 \
    X(void, glPointSizex, (GLfixed size))                                                                              \
    X(void, glPolygonOffsetx, (GLfixed factor, GLfixed units))                                                         \
    X(void, glPopMatrix, (void))                                                                                       \
    X(void, glPushMatrix, (void))                                                                                      \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)) \
    X(void, glRotatex, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z))                                               \
    X(void, glSampleCoverage, (GLfloat value, GLboolean invert))                                                       \
    X(void, glSampleCoveragex, (GLclampx value, GLboolean invert))                                                     \
    X(void, glScalex, (GLfixed x, GLfixed y, GLfixed z))                                                               \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                              \
    X(void, glShadeModel, (GLenum mode))                                                                               \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                                                      \
    X(void, glStencilMask, (GLuint mask))                                                                              \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                                    \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))                         \
    X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param))                                                     \
    X(void, glTexEnvx, (GLenum target, GLenum pname, GLfixed param))                                                   \
    X(void, glTexEnviv, (GLenum target, GLenum pname, const GLint* params))                                            \
    X(void, glTexEnvxv, (GLenum target, GLenum pname, const GLfixed* params))                                          \
    X(void, glTexImage2D,                                                                                              \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,   \
       GLenum type, const void* pixels))                                                                               \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                               \
    X(void, glTexParameterx, (GLenum target, GLenum pname, GLfixed param))                                             \
    X(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params))                                      \
    X(void, glTexParameterxv, (GLenum target, GLenum pname, const GLfixed* params))                                    \
    X(void, glTexSubImage2D,                                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,         \
       GLenum type, const void* pixels))                                                                               \
    X(void, glTranslatex, (GLfixed x, GLfixed y, GLfixed z))                                                           \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))                           \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                             \
    X(void, glPointSizePointerOES, (GLenum type, GLsizei stride, const void* pointer))

// X(...) for the extension entry points the library does not export; they are
// only reachable through the platform's get-proc-address once a context exists.
#define TORVU_GL_EXTENSION_FUNCTIONS(X)                                                                                \
    X(GLboolean, glIsRenderbufferOES, (GLuint renderbuffer))                                                           \
    X(void, glBindRenderbufferOES, (GLenum target, GLuint renderbuffer))                                               \
    X(void, glDeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers))                                        \
    X(void, glGenRenderbuffersOES, (GLsizei n, GLuint * renderbuffers))                                                \
    X(void, glRenderbufferStorageOES, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))           \
    X(void, glGetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint * params))                            \
    X(GLboolean, glIsFramebufferOES, (GLuint framebuffer))                                                             \
    X(void, glBindFramebufferOES, (GLenum target, GLuint framebuffer))                                                 \
    X(void, glDeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers))                                          \
    X(void, glGenFramebuffersOES, (GLsizei n, GLuint * framebuffers))                                                  \
    X(GLenum, glCheckFramebufferStatusOES, (GLenum target))                                                            \
    X(void, glFramebufferRenderbufferOES,                                                                              \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                              \
    X(void, glFramebufferTexture2DOES,                                                                                 \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                               \
    X(void, glGetFramebufferAttachmentParameterivOES,                                                                  \
      (GLenum target, GLenum attachment, GLenum pname, GLint * params))                                                \
    X(void, glGenerateMipmapOES, (GLenum target))

// Runs X over the core list and then the extension list. Neither list puts separators between its
// entries, so X must supply its own semicolons. The parentheses around each parameter list keep
// its commas inside one macro argument, which is why an entry always has exactly three. A new
// function belongs in the core list only if the library exports its symbol, because that list is
// bound with &::name and would otherwise fail to link; the extension list is looked up by name at
// run time. Listing a name in both would declare the same member twice and not compile.
#define TORVU_GL_FOR_EACH_FUNCTION(X)                                                                                  \
    TORVU_GL_CORE_FUNCTIONS(X)                                                                                         \
    TORVU_GL_EXTENSION_FUNCTIONS(X)

// A plain set of function pointers without constructors: initializing it with = {} makes every
// entry null, and assignment copies it entry by entry, which is what makes swapping gGL a simple
// assignment. Entries have no default behaviour, and calling a null one is undefined. A table
// written for a test must therefore fill each core entry that the tested code reaches, since
// nothing fills core entries later. Extension entries left null in it can still be filled with the
// real functions if LoadGLExtensionFunctions runs while that table is installed. The pointers are
// not const, so single entries can be replaced too.
struct GLFunctions
{
// Turns X(void, glEnable, (GLenum cap)) into the member void (GL_APIENTRY* glEnable)(GLenum cap);
// and so gives each pointer the exact signature of its function. The parentheses around the star
// and the name are needed: without them the line would declare a member function returning a
// pointer. GL_APIENTRY carries the platform's calling convention and has to be part of the pointer
// type, as a call through a pointer with another convention may pass arguments wrongly. The
// closing semicolon belongs to the macro because the lists contain none.
#define TORVU_GL_DECLARE_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params;
    // Members come out in list order, core before extension. The binding and loading code reaches
    // them by name, so reordering a list changes no behaviour, but adding, removing or moving an
    // entry does change the offsets inside the structure. Every source file that includes this
    // header must then be rebuilt, or two of them would disagree on which pointer sits where and
    // call the wrong function. The helper macro is undefined right after the expansion so that it
    // does not leak into the files that include this header.
    TORVU_GL_FOR_EACH_FUNCTION(TORVU_GL_DECLARE_MEMBER)
#undef TORVU_GL_DECLARE_MEMBER
};

// The table every GL call goes through. Starts out as GetLibraryGLFunctions().
extern GLFunctions gGL;

// The core entry points of libGLESv1_CM plus whatever extension entry points
// LoadGLExtensionFunctions has found so far (null before that).
const GLFunctions& GetLibraryGLFunctions();

// Fills the extension entries of the library table, and those entries of gGL
// that are still null, through the context's get-proc-address (a recording
// table installed by a test keeps its own). Returns false when one is missing.
typedef void* (*GLGetProcAddressFunc)(const char* name);
// Call this with the context current, since some platforms return pointers that depend on it. A
// null getProcAddress returns false and changes neither table. A missing function does not end the
// search, so after a false result the entries that were found are still usable and the others must
// be tested for null before a call. A second call looks up all extension names again and
// overwrites the library table, while entries already set in gGL stay. With EGL, a non-null
// pointer does not prove that the context supports the extension; the extension string tells that.
bool LoadGLExtensionFunctions(GLGetProcAddressFunc getProcAddress);

// Replaces gGL for the life of the object (tests), restoring the previous table after.
class ScopedGLFunctions
{
public:
    // Saves the current table first and then copies the given one into gGL. The argument is not
    // referred to afterwards, so it may be a temporary, and later edits to the caller's table do
    // not reach gGL. Give the object a name: an unnamed temporary dies at the end of its statement
    // and puts the old table back before the next call. gGL is one global without a lock, so no
    // other thread may make GL calls or install a table during the swap. The constructor is
    // explicit so that a table is not converted into a swap by accident.
    explicit ScopedGLFunctions(const GLFunctions& functions);
    // Writes the saved table back whole, so entries changed in gGL during the object's life are
    // lost, including extension entries loaded in that time; the library table keeps those.
    // Objects must end in the reverse order of their creation, as nested local variables do. If an
    // outer object installs A and an inner one B, the inner destructor brings back A and the outer
    // one the original. Ended the other way round, the original would return first and A would
    // then stay installed for good. Leaving the scope early, by return or by a caught exception,
    // restores the table as well.
    ~ScopedGLFunctions();
    // A copy would hold the same saved table and restore it a second time, at a moment that has
    // nothing to do with the swap. Suppose the first object ends, another table is then installed,
    // and the copy ends after that: the copy would throw out the newer table while it is still in
    // use. Declaring this constructor also keeps the compiler from generating a move constructor,
    // so an object stays bound to the scope that created it and cannot be put into a container
    // that relocates its elements.
    ScopedGLFunctions(const ScopedGLFunctions&) = delete;
    // Assignment would overwrite the saved table of the left-hand object, the one it needs for its
    // own restore. If an outer object saved L and installed A, an inner one has saved A; assigning
    // inner to outer would replace L with A, and the outer destructor would then leave A in place.
    // Because the copy operations are declared, no move assignment is generated either. To change
    // tables halfway through a scope, create a nested object, which saves what is installed at
    // that point and returns to it.
    ScopedGLFunctions& operator=(const ScopedGLFunctions&) = delete;

private:
    // The table that was in gGL at construction, held by value. A pointer or reference to gGL
    // would not do, since the swap overwrites that very object and the old entries would be gone.
    // It is not necessarily the library table: inside another scope it is the table installed
    // there, which is what lets scopes nest. It is set once in the constructor and read once in
    // the destructor. The object is thus as large as the whole table, one pointer for each listed
    // function, but it owns nothing and needs no allocation.
    GLFunctions m_Previous;
};

/*
 * Builds the library's function table and the live table gGL, and swaps the latter for a scope.
 * Core entries are bound from linked symbols at first use; extension entries stay null until
 * LoadGLExtensionFunctions looks them up.
 */
#include "Runtime/GfxDevice/opengles/GLFunctions.h"

namespace
{
GLFunctions& LibraryTable()
{
    // Built on the first call, so initializers in other source files may use it whatever their
    // order.
    static GLFunctions table = []
    {
        GLFunctions t = {};
#define TORVU_GL_BIND_CORE(ret, name, params) t.name = &::name;
        TORVU_GL_CORE_FUNCTIONS(TORVU_GL_BIND_CORE)
#undef TORVU_GL_BIND_CORE
        return t;
    }();
    return table;
}
} // namespace

// A copy, so replacing gGL leaves the library table intact.
GLFunctions gGL = LibraryTable();

const GLFunctions& GetLibraryGLFunctions()
{
    return LibraryTable();
}

bool LoadGLExtensionFunctions(GLGetProcAddressFunc getProcAddress)
{
    if (getProcAddress == nullptr)
        return false;
    GLFunctions& library = LibraryTable();
    bool all = true;
// A failed lookup only clears the flag; the remaining names are still tried.
#define TORVU_GL_LOAD_EXTENSION(ret, name, params)                                                                     \
    library.name = reinterpret_cast<ret(GL_APIENTRY*) params>(getProcAddress(#name));                                  \
    if (library.name == nullptr)                                                                                       \
        all = false;                                                                                                   \
    if (gGL.name == nullptr)                                                                                           \
        gGL.name = library.name;
    TORVU_GL_EXTENSION_FUNCTIONS(TORVU_GL_LOAD_EXTENSION)
#undef TORVU_GL_LOAD_EXTENSION
    return all;
}

ScopedGLFunctions::ScopedGLFunctions(const GLFunctions& functions)
    : m_Previous(gGL)
{
    gGL = functions;
}

ScopedGLFunctions::~ScopedGLFunctions()
{
    gGL = m_Previous;
}

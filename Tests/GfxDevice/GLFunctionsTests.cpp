#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Its address alone matters to the checks, so it has no body.
void GL_APIENTRY FakeBindFramebuffer(GLenum, GLuint)
{
}

std::string gAskedFor;
void* FindOnlyBindFramebuffer(const char* name)
{
    // Each requested name is logged with a space after it, so a search for a name plus a space
    // cannot match a longer name that merely starts the same way.
    gAskedFor += name;
    gAskedFor += " ";
    if (std::strcmp(name, "glBindFramebufferOES") == 0)
        return reinterpret_cast<void*>(&FakeBindFramebuffer);
    return nullptr;
}
void* FindNothing(const char*)
{
    return nullptr;
}
} // namespace

TEST(GLFunctions, LibraryTableHoldsTheCoreEntryPoints)
{
    const GLFunctions& library = GetLibraryGLFunctions();
    EXPECT_EQ(library.glEnable, &::glEnable);
    EXPECT_EQ(library.glDrawElements, &::glDrawElements);
    EXPECT_EQ(library.glReadPixels, &::glReadPixels);
    EXPECT_EQ(gGL.glEnable, &::glEnable) << "GL calls go to the library unless something else is installed";
}

TEST(GLFunctions, ScopedTableIsRestored)
{
    // The pointer is remembered before the inner block; leaving that block destroys the recorder
    // and must bring this value back.
    const auto before = gGL.glEnable;
    {
        RecordingGL gl;
        EXPECT_NE(gGL.glEnable, before);
        gGL.glEnable(GL_BLEND);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        EXPECT_EQ(gl.Calls(), (std::vector<std::string>{
                                  GLCall("glEnable", GL_BLEND),
                                  GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
                              }));
    }
    EXPECT_EQ(gGL.glEnable, before);
}

TEST(GLFunctions, ExtensionLoadingFillsOnlyMissingEntries)
{
    {
        RecordingGL gl;
        const auto recordingBind = gGL.glBindFramebufferOES;
        gAskedFor.clear();
        EXPECT_FALSE(LoadGLExtensionFunctions(FindOnlyBindFramebuffer)) << "most entry points are missing";
        EXPECT_NE(gAskedFor.find("glGenFramebuffersOES "), std::string::npos);
        EXPECT_NE(gAskedFor.find("glRenderbufferStorageOES "), std::string::npos);
        EXPECT_EQ(GetLibraryGLFunctions().glBindFramebufferOES, &FakeBindFramebuffer);
        EXPECT_EQ(gGL.glBindFramebufferOES, recordingBind) << "an installed test table keeps its own";
    }
    // A lookup that finds nothing sets the entry back to null, so the fake from the earlier load
    // does not stay in the library table. A null lookup function is also reported as failure.
    EXPECT_FALSE(LoadGLExtensionFunctions(FindNothing));
    EXPECT_EQ(GetLibraryGLFunctions().glBindFramebufferOES, nullptr);
    EXPECT_FALSE(LoadGLExtensionFunctions(nullptr));
}

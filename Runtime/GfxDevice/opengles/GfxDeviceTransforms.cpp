#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Utilities/Service.h"

// The device leaves GL in model-view matrix mode between calls; every call
// that switches away switches back.

namespace
{
bool IsScreenPortrait()
{
    return GetService<GfxOrientation>().IsPortrait();
}
} // namespace

void GfxDevice::SetProjectionMatrix(const float* matrix, bool unused)
{
    gGL.glMatrixMode(GL_PROJECTION);
    if (m_State->invertProjMatrix)
    {
        // Flipped vertically for render textures; such a projection is never
        // turned for the screen's orientation.
        float flipped[16];
        for (int i = 0; i < 16; ++i)
            flipped[i] = matrix[i];
        flipped[5] = -flipped[5];
        flipped[13] = -flipped[13];
        gGL.glLoadMatrixf(flipped);
    }
    else if (IsScreenPortrait())
    {
        gGL.glLoadMatrixf(matrix);
    }
    else
    {
        // The framebuffer keeps the screen's portrait layout; a landscape picture
        // is drawn turned by a quarter.
        gGL.glLoadIdentity();
        gGL.glRotatef(-90.0F, 0.0F, 0.0F, 1.0F);
        gGL.glMultMatrixf(matrix);
    }
    gGL.glMatrixMode(GL_MODELVIEW);
}

void GfxDevice::SetMatrix(const float* matrix)
{
    gGL.glLoadMatrixf(matrix);
}

void GfxDevice::MultMatrix(const float* matrix)
{
    gGL.glMultMatrixf(matrix);
}

void GfxDevice::GetMatrix(float* matrix) const
{
    gGL.glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
}

void GfxDevice::PushMatrix()
{
    gGL.glPushMatrix();
}

void GfxDevice::PopMatrix()
{
    gGL.glPopMatrix();
}

void GfxDevice::SetIdentityMatrix()
{
    gGL.glLoadIdentity();
}

void GfxDevice::PushMVPMatrices()
{
    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glPushMatrix();
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glPushMatrix();
}

void GfxDevice::PopMVPMatrices()
{
    gGL.glMatrixMode(GL_PROJECTION);
    gGL.glPopMatrix();
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glPopMatrix();
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_State->invertProjMatrix)
        return;
    m_State->invertProjMatrix = invert;
    m_State->ApplyFrontFace();
}

bool GfxDevice::GetInvertProjectionMatrix() const
{
    return m_State->invertProjMatrix;
}

void GfxDevice::SetAppBackfaceMode(bool backface)
{
    if (backface == m_State->appBackfaceMode)
        return;
    m_State->appBackfaceMode = backface;
    m_State->ApplyFrontFace();
}

void GfxDevice::SetUserBackfaceMode(bool backface)
{
    if (backface == m_State->userBackfaceMode)
        return;
    m_State->userBackfaceMode = backface;
    m_State->ApplyFrontFace();
}

/*
 * Keeps the surface settings of one material of a scene. NxMaterial holds a whole NxMaterialDesc,
 * and its setters write straight into that copy, so loadFromDesc, saveToDesc and the single
 * getters share the same state. Values are stored as they are given, with no range check. The
 * constructor is private and NxScene is a friend, so materials come from the scene, which hands
 * each its index.
 */
#pragma once

// Materials: friction and restitution, combined per contact by their modes.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

class NxScene;

// A new description has no friction and no bounce; a caller sets what the surface needs.
struct NxMaterialDesc
{
    float dynamicFriction = 0.0F;
    float staticFriction = 0.0F;
    float restitution = 0.0F;
    // Frictions along the direction of anisotropy (with NX_MF_ANISOTROPIC).
    float dynamicFrictionV = 0.0F;
    float staticFrictionV = 0.0F;
    NxVec3 dirOfAnisotropy = NxVec3(1.0F, 0.0F, 0.0F);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;

    // Assigns a fresh description, so the member initialisers above are the one place where the
    // defaults are written.
    void setToDefault() { *this = NxMaterialDesc(); }
};

class NxMaterial
{
public:
    NxMaterialIndex getMaterialIndex() const { return m_Index; }
    NxScene& getScene() const { return *m_Scene; }
    // Replaces all the settings at once, flags and combine modes too; the index and the scene stay
    // as they were.
    void loadFromDesc(const NxMaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }

    void setDynamicFriction(float value) { m_Desc.dynamicFriction = value; }
    float getDynamicFriction() const { return m_Desc.dynamicFriction; }
    void setStaticFriction(float value) { m_Desc.staticFriction = value; }
    float getStaticFriction() const { return m_Desc.staticFriction; }
    void setRestitution(float value) { m_Desc.restitution = value; }
    float getRestitution() const { return m_Desc.restitution; }
    void setDynamicFrictionV(float value) { m_Desc.dynamicFrictionV = value; }
    float getDynamicFrictionV() const { return m_Desc.dynamicFrictionV; }
    void setStaticFrictionV(float value) { m_Desc.staticFrictionV = value; }
    float getStaticFrictionV() const { return m_Desc.staticFrictionV; }
    void setDirOfAnisotropy(const NxVec3& dir) { m_Desc.dirOfAnisotropy = dir; }
    NxVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    void setFlags(NxU32 flags) { m_Desc.flags = flags; }
    NxU32 getFlags() const { return m_Desc.flags; }
    void setFrictionCombineMode(NxCombineMode mode) { m_Desc.frictionCombineMode = mode; }
    NxCombineMode getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    void setRestitutionCombineMode(NxCombineMode mode) { m_Desc.restitutionCombineMode = mode; }
    NxCombineMode getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

private:
    friend class NxScene;
    NxMaterial(NxScene& scene, NxMaterialIndex index, const NxMaterialDesc& desc)
        : m_Scene(&scene)
        , m_Index(index)
        , m_Desc(desc)
    {
    }

    // Set from a reference in the constructor, so it starts out non-null.
    NxScene* m_Scene;
    NxMaterialIndex m_Index;
    NxMaterialDesc m_Desc;
};

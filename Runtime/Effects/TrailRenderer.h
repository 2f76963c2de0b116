#pragma once

#include <list>
#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Effects/LineBuilder.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

// Leaves a ribbon behind a moving object: records the object's world position
// at most once per frame (only in frames in which its transform changed),
// forgets positions older than the time limit and draws the rest newest
// first. The renderer keeps itself in the update queue, so it is updated
// every frame. With autodestruct on, the game object is destroyed the first
// time the trail shrinks to two points or fewer after having been shown.
class TrailRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructOn = 1,
        // On, and the trail has been shown.
        kAutodestructArmed = 2
    };

    explicit TrailRenderer(ObjectCreationMode mode);
    virtual ~TrailRenderer();

    static void InitializeClass();
    static void CleanupClass();

    virtual void Reset() override;
    // The stored world box.
    virtual void GetWorldAABB(AABB& result) override;
    virtual void UpdateRenderer() override;
    virtual void Render(int subsetIndex) override;
    // The stored box taken back through the transform's rotation and position.
    virtual void GetLocalAABB(AABB& result) override;

    float GetTime() const { return m_Time; }
    float GetStartWidth() const { return m_LineParameters.startWidth; }
    float GetEndWidth() const { return m_LineParameters.endWidth; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }
    // The setters mark the renderer changed.
    void SetTime(float time);
    void SetStartWidth(float width);
    void SetEndWidth(float width);
    void SetMinVertexDistance(float distance);
    // Off clears the state; on arms nothing: a trail already shown stays armed.
    void SetAutodestruct(bool autodestruct);

    Gradient<5>& GetColors() { return m_Colors; }
    // World positions and their times, newest first.
    const std::list<Vector3f>& GetPoints() const { return m_Points; }
    const std::list<float>& GetTimes() const { return m_Times; }
    const AABB& GetBounds() const { return m_Bounds; }
    bool HasMoved() const { return m_Moved; }

private:
    void TransformChangedMessage(int changeMask);
    // The stored flag of the state; on reading, false switches off and true
    // switches on a trail that was off.
    void SetAutodestructFromStoredFlag(bool autodestruct);

    bool m_Moved;
    LineParameters m_LineParameters; // widths: "m_StartWidth", "m_EndWidth"
    std::list<Vector3f> m_Points;
    std::list<float> m_Times;
    float m_Time;              // "m_Time"
    float m_MinVertexDistance; // "m_MinVertexDistance"
    Gradient<5> m_Colors;      // "m_Colors"
    AABB m_Bounds;
    int m_Autodestruct; // "m_Autodestruct", stored as a bool
    // The game object's destruction has been asked for.
    bool m_DestroyScheduled;
};

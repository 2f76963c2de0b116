#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

// The ears of the scene: while enabled and active it places the single OpenAL
// listener at its game object, with a velocity for the Doppler effect, turned
// with the object. The AudioManager keeps the enabled listeners in a list and
// updates only the first. Stores nothing beyond the behaviour's fields.
class AudioListener : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioListener(ObjectCreationMode mode);
    // Unlinks m_Node (its own destructor does too).
    virtual ~AudioListener();

    // A listener loaded from a file starts from its loaded position, so the
    // first update has no velocity jump.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Called by the AudioManager on the first listener of its list.
    virtual void Update() override;
    virtual void FixedUpdate() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // 0 automatic, 1 fixed step, 2 per frame; other values are never updated.
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    ListNode<AudioListener>& GetNode() { return m_Node; }

private:
    void DoUpdate();
    Vector3f GetOpenALPosition() const;

    int m_VelocityUpdateMode;
    ListNode<AudioListener> m_Node;
    Vector3f m_LastPosition;
};

#include "Runtime/Dynamics/PrimitiveColliders.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Utilities/LogAssert.h"

Collider* AddPrimitiveCollider(Torvu::GameObject& go, int primitiveType)
{
    int classID = 0;
    switch (primitiveType)
    {
    case 0: // sphere
        classID = ClassID(SphereCollider);
        break;
    case 1: // capsule
    case 2: // cylinder
        classID = ClassID(CapsuleCollider);
        break;
    case 3: // cube
        classID = ClassID(BoxCollider);
        break;
    case 4: // plane: its own mesh, through the MeshFilter
        classID = ClassID(MeshCollider);
        break;
    default: return nullptr;
    }
    Object* object = Object::Produce(classID);
    AssertReturnMsg(object != nullptr, "The primitive's collider cannot be made: its class is not registered", nullptr);
    Collider* collider = static_cast<Collider*>(object);
    // Defaults before the shape is made on activation, then fitted to the
    // primitive's mesh once attached.
    collider->Reset();
    go.AddComponent(collider);
    collider->Reset();
    collider->SetDirty();
    return collider;
}

#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

// Everything the builder makes lives until the files are written; deleted
// afterwards, game objects first (a game object takes its components, and a
// transform its children, with it), then the assets in the reverse of the order they were made, so that a
// material goes before the shader it uses.
class MadeObjects
{
public:
    MadeObjects() = default;
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;

    ~MadeObjects()
    {
        for (std::vector<Object*>* group : {&m_GameObjects, &m_Assets})
        {
            // A transform takes its children's game objects with it: only
            // what is still alive is deleted here.
            std::vector<int> ids;
            for (Object* object : *group)
                ids.push_back(object->GetInstanceID());
            for (size_t i = group->size(); i-- > 0;)
            {
                if (Object::IDToPointer(ids[i]) == (*group)[i])
                    delete (*group)[i];
            }
            group->clear();
        }
    }

    template<class T>
    T* Make(std::vector<Object*>& group)
    {
        return static_cast<T*>(MakeOfClass(T::GetClassIDStatic(), group));
    }

    // Null when the class cannot be produced.
    Object* MakeOfClass(int classID, std::vector<Object*>& group)
    {
        Object* object = Object::Produce(classID);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        group.push_back(object);
        return object;
    }

    Object* MakeManager(int classID)
    {
        Object* manager = MakeOfClass(classID, m_Assets);
        if (manager != nullptr)
            manager->SetName(Object::ClassIDToString(classID).c_str());
        return manager;
    }

    // Components go with their game object; the list only says which were made.
    std::vector<Object*> m_Components;
    std::vector<Object*> m_GameObjects;
    std::vector<Object*> m_Assets;
};

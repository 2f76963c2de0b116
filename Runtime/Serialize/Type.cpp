/*
 * Owns the two type trees of one class entry and works out again, after each change of either,
 * whether they agree for streamed reading; a missing tree counts as incompatible.
 */
#include "Runtime/Serialize/Type.h"

#include "Runtime/Serialize/TypeTree.h"

Type::Type()
    : m_OldType(nullptr)
    , m_NewType(nullptr)
    , m_Compatible(false)
{
}

Type::~Type()
{
    delete m_OldType;
    delete m_NewType;
}

void Type::SetOldType(TypeTree* typeTree)
{
    // Setting the tree already held must not free it, since it is stored again below.
    if (typeTree != m_OldType)
        delete m_OldType;
    m_OldType = typeTree;
    UpdateCompatibility();
}

void Type::SetNewType(TypeTree* typeTree)
{
    if (typeTree != m_NewType)
        delete m_NewType;
    m_NewType = typeTree;
    UpdateCompatibility();
}

void Type::UpdateCompatibility()
{
    m_Compatible = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}

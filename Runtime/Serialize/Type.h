#pragma once

class TypeTree;

// One class's entry in a serialized file: the tree stored in the file, the
// tree generated from the running class, and whether data of the one reads on
// the streamed path with the other (recomputed whenever either is set).
class Type
{
public:
    Type();
    ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    // Each takes ownership, deleting the tree held before.
    void SetOldType(TypeTree* typeTree);
    void SetNewType(TypeTree* typeTree);

    const TypeTree* GetOldType() const { return m_OldType; }
    const TypeTree* GetNewType() const { return m_NewType; }
    bool IsCompatible() const { return m_Compatible; }

private:
    void UpdateCompatibility();

    TypeTree* m_OldType;
    TypeTree* m_NewType;
    bool m_Compatible;
};

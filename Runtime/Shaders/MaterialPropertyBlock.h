#pragma once

#include <cstdint>

#include "External/facetlang/Library/FastPropertyName.h"

class Matrix4x4f;
namespace Torvu
{
class Material;
}

// The header of one record of a property block: the property name's index
// and the kind of value that follows (32-bit words throughout).
struct MaterialPropertyBase
{
    int32_t nameIndex;
    int32_t type;
};

// Per-draw property overrides: a fixed buffer of float, vector and matrix
// records that a renderer drawing once writes into its material's live sheet
// just before it draws.
class MaterialPropertyBlock
{
public:
    enum
    {
        kBufferSize = 144
    };
    enum PropertyType
    {
        kPropertyFloat = 0,
        kPropertyVector = 1,
        kPropertyMatrix = 2
    };
    // Record sizes in bytes, header included.
    enum
    {
        kFloatRecordSize = 12,
        kVectorRecordSize = 24,
        kMatrixRecordSize = 72
    };

    MaterialPropertyBlock()
        : m_UsedLength(0)
    {
    }

    // Appends the record when it fits; a record that does not fit leaves the
    // block as it was.
    bool InternalAddProperty(const void* record, int size);
    bool AddFloat(Facetlang::FastPropertyName name, float value);
    // Colours are vectors too.
    bool AddVector(Facetlang::FastPropertyName name, const float value[4]);
    bool AddMatrix(Facetlang::FastPropertyName name, const Matrix4x4f& matrix);
    void Clear() { m_UsedLength = 0; }

    // Replays the records in order over the material's live sheet (building
    // it first). A record of an unknown kind ends the replay. The values stay
    // in the material's sheet: whoever draws the material next without a
    // block of its own sees them.
    void ApplyToMaterial(Torvu::Material& material) const;

    int GetUsedLength() const { return m_UsedLength; }
    const unsigned char* GetBuffer() const { return m_Buffer; }

private:
    alignas(4) unsigned char m_Buffer[kBufferSize];
    int32_t m_UsedLength;
};

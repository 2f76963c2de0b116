/*
 * Packs float, vector and matrix overrides back to back into a fixed byte buffer and later replays
 * them onto a material's property sheet. Each typed Add method builds a record on the stack and
 * hands it to one append routine, which checks the space and advances the used length.
 * ApplyToMaterial walks the same bytes from the front, reading a header to learn the kind of value
 * and so how far to step. Both sides share the record structs, so their layout can only change
 * together.
 */
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"

namespace
{
struct FloatRecord
{
    MaterialPropertyBase header;
    float value;
};
struct VectorRecord
{
    MaterialPropertyBase header;
    float value[4];
};
struct MatrixRecord
{
    MaterialPropertyBase header;
    float value[16];
};
// The adders append sizeof bytes while the replay steps by these constants; padding or an extra
// field in one of them would put every later record out of step.
static_assert(sizeof(FloatRecord) == MaterialPropertyBlock::kFloatRecordSize, "float records are 3 words");
static_assert(sizeof(VectorRecord) == MaterialPropertyBlock::kVectorRecordSize, "vector records are 6 words");
static_assert(sizeof(MatrixRecord) == MaterialPropertyBlock::kMatrixRecordSize, "matrix records are 18 words");
} // namespace

bool MaterialPropertyBlock::InternalAddProperty(const void* record, int size)
{
    // The bound is inclusive: two matrices take 2 * 72 = 144 bytes and exactly fill the buffer,
    // after which even a 12-byte float is refused.
    if (size < 0 || m_UsedLength + size > kBufferSize)
        return false;
    std::memcpy(m_Buffer + m_UsedLength, record, static_cast<size_t>(size));
    m_UsedLength += size;
    return true;
}

bool MaterialPropertyBlock::AddFloat(Facetlang::FastPropertyName name, float value)
{
    FloatRecord record = {{name.index, kPropertyFloat}, value};
    return InternalAddProperty(&record, sizeof(record));
}

bool MaterialPropertyBlock::AddVector(Facetlang::FastPropertyName name, const float value[4])
{
    VectorRecord record = {{name.index, kPropertyVector}, {value[0], value[1], value[2], value[3]}};
    return InternalAddProperty(&record, sizeof(record));
}

bool MaterialPropertyBlock::AddMatrix(Facetlang::FastPropertyName name, const Matrix4x4f& matrix)
{
    MatrixRecord record;
    record.header.nameIndex = name.index;
    record.header.type = kPropertyMatrix;
    std::memcpy(record.value, matrix.m_Data, sizeof(record.value));
    return InternalAddProperty(&record, sizeof(record));
}

void MaterialPropertyBlock::ApplyToMaterial(Torvu::Material& material) const
{
    Facetlang::PropertySheet& sheet = material.GetProperties();
    // With a float and then a vector stored, position goes 0, 12, 36 and the loop ends, the used
    // length being 36 as well.
    int position = 0;
    while (position < m_UsedLength)
    {
        // Records are copied out: the buffer only promises 4-byte alignment.
        MaterialPropertyBase header;
        // A record cut short by a raw InternalAddProperty ends the replay too.
        if (position + static_cast<int>(sizeof(header)) > m_UsedLength)
            return;
        std::memcpy(&header, m_Buffer + position, sizeof(header));
        Facetlang::FastPropertyName name;
        name.index = header.nameIndex;
        switch (header.type)
        {
        case kPropertyVector:
        {
            VectorRecord record;
            // A header that fits does not mean that its value does; without this test the copy
            // would read bytes past the used part.
            if (position + kVectorRecordSize > m_UsedLength)
                return;
            std::memcpy(&record, m_Buffer + position, sizeof(record));
            sheet.SetVector(name, record.value);
            position += kVectorRecordSize;
            break;
        }
        case kPropertyMatrix:
        {
            MatrixRecord record;
            if (position + kMatrixRecordSize > m_UsedLength)
                return;
            std::memcpy(&record, m_Buffer + position, sizeof(record));
            Matrix4x4f matrix;
            std::memcpy(matrix.m_Data, record.value, sizeof(record.value));
            sheet.SetMatrix(name, matrix);
            position += kMatrixRecordSize;
            break;
        }
        case kPropertyFloat:
        {
            FloatRecord record;
            if (position + kFloatRecordSize > m_UsedLength)
                return;
            std::memcpy(&record, m_Buffer + position, sizeof(record));
            sheet.SetFloat(name, record.value);
            position += kFloatRecordSize;
            break;
        }
        // The length of an unknown kind cannot be told, so there is no next record to step to;
        // those already applied stay applied.
        default: return;
        }
    }
}

#pragma once

#include <cstdint>

// An in-memory byte stream in the physics kit's stream shape: cooked kit
// meshes are written into one and the kit reads them back out of it. Reads
// are bounded by the capacity, not by what was written; a read that does not
// fit copies nothing, so a typed read past the end answers 0.
class MemoryStream
{
public:
    // With a buffer: wraps it without owning it. With null: allocates `size`
    // bytes (0 is allowed) and owns them.
    MemoryStream(unsigned char* buffer, unsigned size);
    virtual ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    virtual std::uint8_t readByte();
    virtual std::uint16_t readWord();
    virtual std::uint32_t readDword();
    virtual float readFloat();
    virtual double readDouble();
    virtual void readBuffer(void* destination, unsigned size);

    virtual MemoryStream& storeByte(std::uint8_t value);
    virtual MemoryStream& storeWord(std::uint16_t value);
    virtual MemoryStream& storeDword(std::uint32_t value);
    virtual MemoryStream& storeFloat(float value);
    virtual MemoryStream& storeDouble(double value);
    virtual MemoryStream& storeBuffer(const void* source, unsigned size);

    unsigned GetReadPosition() const { return m_ReadPosition; }
    unsigned GetWritePosition() const { return m_WritePosition; }
    unsigned GetCapacity() const { return m_Capacity; }
    const unsigned char* GetBuffer() const { return m_Buffer; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer;
    unsigned m_ReadPosition;
    unsigned m_WritePosition;
    unsigned m_Capacity;
    unsigned char* m_Buffer;
};

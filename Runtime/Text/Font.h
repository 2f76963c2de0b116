#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Texture;
namespace Torvu
{
class Material;
}

// Re-applies the text of every TextMesh in memory to its mesh, so that text
// meshes pick up a font changed at run time. Defined next to TextMesh
// (Runtime/Text/TextMesh.cpp); Font::AwakeFromLoad calls it for every awake
// that is not the one after loading from a file.
void ReapplyAllTextMeshes();

// The bitmap font asset: a glyph texture (or a material holding it), where
// every glyph sits on it, per-glyph advance widths, pair kerning, line
// spacing and an optional case conversion.
//
// Grid fonts place glyph n on a regular m_FontCountX x m_FontCountY grid (row
// 0 at the top of the texture). Other fonts describe each glyph with a
// CharacterInfo in m_CharacterRects; glyph numbers 0 to 255 are looked up in
// a table, larger ones in a list sorted by glyph number. The glyph number of
// a character is its (optionally case-converted) code minus
// m_AsciiStartOffset.
class Font : public NamedObject
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Placement of one glyph of a non-grid font (40 bytes stored).
    struct CharacterInfo
    {
        // The glyph number; -1 stands for the position of this entry in
        // m_CharacterRects (CacheRects writes that position back).
        int index = -1;
        // Where the glyph is on the texture, 0 to 1.
        Rectf uv;
        // The glyph quad relative to the pen position.
        Rectf vert;
        // Advance before the font's kerning factor.
        float width = 0.0F;

        bool operator==(const CharacterInfo& o) const
        {
            return index == o.index && uv == o.uv && vert == o.vert && width == o.width;
        }
        bool operator!=(const CharacterInfo& o) const { return !(*this == o); }

        static const char* GetTypeString() { return "CharacterInfo"; }
        static bool MightContainPPtr() { return false; }
        static constexpr bool kTransfersForEveryKind = true;
        // Rectf values need Runtime/Serialize/TransferFunctions/SerializeMath.h.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(index, "index");
            transfer.Transfer(uv, "uv");
            transfer.Transfer(vert, "vert");
            transfer.Transfer(width, "width");
        }
    };

    // Two character codes: (first, second).
    typedef std::pair<uint16_t, uint16_t> KerningPair;

    // Orders kerning pairs by the low byte of the first code read as a signed
    // byte, then by the low byte of the second code read the same way. Pairs
    // whose low bytes match on both codes are equivalent.
    struct KerningCompare
    {
        bool operator()(const KerningPair& a, const KerningPair& b) const
        {
            const int8_t a1 = static_cast<int8_t>(a.first & 0xFF);
            const int8_t b1 = static_cast<int8_t>(b.first & 0xFF);
            if (a1 != b1)
                return a1 < b1;
            return static_cast<int8_t>(a.second & 0xFF) < static_cast<int8_t>(b.second & 0xFF);
        }
    };

    // The kerning between pairs of characters, kept as a vector sorted by
    // KerningCompare and searched by halving. Readers append entries in the
    // stored order without re-sorting (stored maps are sorted already), so
    // entries that compare equal can be present; Find gives the first.
    class KerningMap
    {
    public:
        typedef std::pair<KerningPair, float> value_type;
        typedef std::vector<value_type>::iterator iterator;
        typedef std::vector<value_type>::const_iterator const_iterator;

        iterator begin() { return m_Entries.begin(); }
        iterator end() { return m_Entries.end(); }
        const_iterator begin() const { return m_Entries.begin(); }
        const_iterator end() const { return m_Entries.end(); }
        size_t size() const { return m_Entries.size(); }
        bool empty() const { return m_Entries.empty(); }
        void clear() { m_Entries.clear(); }
        const value_type& operator[](size_t i) const { return m_Entries[i]; }

        // Places the entry exactly at `where` (the readers' append); no order check.
        iterator insert(const_iterator where, const value_type& entry) { return m_Entries.insert(where, entry); }
        // Sorted insertion like a map: an equivalent key already present
        // keeps its value (false returned).
        std::pair<iterator, bool> insert(const value_type& entry);
        // Sorted insertion; an equivalent key already present gets the value.
        void Set(uint16_t first, uint16_t second, float value);

        // The first entry equivalent to the key, or end().
        const_iterator Find(const KerningPair& key) const;

    private:
        std::vector<value_type> m_Entries;
    };

    // Per-character width factors of grid fonts: (character code, factor).
    typedef std::vector<std::pair<int, float>> PerCharacterKerning;
    typedef std::vector<CharacterInfo> CharacterInfos;

    enum ConvertCase
    {
        kDontConvertCase = 0,
        kUpperCase = 1,
        kLowerCase = 2
    };

    explicit Font(ObjectCreationMode mode);
    virtual ~Font();

    // Rebuilds the per-character kerning lookup and the glyph tables; unless
    // the font was just loaded from a file, every text mesh re-applies its text.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A 16 x 16 grid font, kerning 1, line spacing 0.1, nothing else.
    virtual void Reset() override;

    // The glyph number of a character code (see the class comment).
    int GetGlyphNo(int charCode) const;
    bool HasCharacter(int charCode) const;
    // Advance width including the kerning factor; 0 for absent glyphs of
    // non-grid fonts.
    float GetCharacterWidth(int charCode) const;
    // Width of character 9 for grid fonts, of the space otherwise.
    float GetTabWidth() const;
    // The glyph quad relative to the pen (`vert`) and its texture rectangle
    // (`uv`); all zero for absent glyphs of non-grid fonts.
    void GetCharacterRenderInfo(int charCode, Rectf& vert, Rectf& uv) const;
    // Texture units per glyph pixel: 1 / (texture width div columns) for grid
    // fonts, 1 otherwise. Logs an error and gives 1 when the glyph texture
    // cannot be found (neither m_Texture nor the material's "_MainTex").
    float GetPixelScale();
    // Rebuilds the glyph table and the sorted glyph list from m_CharacterRects.
    void CacheRects();

    // Kerning between two characters from m_KerningValues, 0 when none.
    float GetKerningValue(int first, int second) const;
    bool HasKerningValues() const { return !m_KerningValues.empty(); }

    // The glyph texture: m_Texture, else the default material's "_MainTex";
    // null when neither exists.
    Texture* FindGlyphTexture() const;

    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    // The factor applied to every advance width.
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    PPtr<Torvu::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Torvu::Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetFontCountX() const { return m_FontCountX; }
    int GetFontCountY() const { return m_FontCountY; }
    void SetFontCountX(int count) { m_FontCountX = count; }
    void SetFontCountY(int count) { m_FontCountY = count; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    bool IsGridFont() const { return m_GridFont; }
    void SetGridFont(bool grid) { m_GridFont = grid; }

    // Changing these takes effect with the next AwakeFromLoad (or CacheRects).
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    void SetCharacterRects(const CharacterInfos& rects) { m_CharacterRects = rects; }
    const PerCharacterKerning& GetPerCharacterKerning() const { return m_PerCharacterKerning; }
    void SetPerCharacterKerning(const PerCharacterKerning& kerning) { m_PerCharacterKerning = kerning; }
    const KerningMap& GetKerningValues() const { return m_KerningValues; }
    KerningMap& GetKerningValues() { return m_KerningValues; }
    void SetKerningValues(const KerningMap& values) { m_KerningValues = values; }

    // An offset in pixels that scripts may read and write; GUI text layout
    // adds it to its text offset.
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }

    // Derived state (valid after AwakeFromLoad): the glyph table entry of
    // glyph numbers 0 to 255, and the sorted list of the larger ones.
    const CharacterInfo& GetGlyphTableEntry(int glyph) const { return m_CharacterTable[glyph]; }
    const CharacterInfos& GetSortedGlyphs() const { return m_SortedGlyphs; }

private:
    // The entry of a non-grid glyph: table or sorted list; null when absent.
    const CharacterInfo* FindCharacterInfo(int glyph) const;

    // Serialized fields, in stored order.
    int m_AsciiStartOffset;
    int m_FontCountX;
    int m_FontCountY;
    float m_Kerning;
    float m_LineSpacing;
    PerCharacterKerning m_PerCharacterKerning;
    int m_ConvertCase;
    PPtr<Torvu::Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningMap m_KerningValues;
    bool m_GridFont;

    // Derived from the fields.
    CharacterInfo m_CharacterTable[256];
    CharacterInfos m_SortedGlyphs;
    std::map<int, float> m_PerCharacterKerningLookup;

    Vector2f m_PixelOffset;
};

// The kerning map is stored like a map ("map": a count, then (key, value)
// elements) and read back in the stored order.
template<>
struct SerializeTraits<Font::KerningMap> : SerializeTraitsBase<Font::KerningMap>
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(Font::KerningMap& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

/*
 * Turns character codes into what text layout needs from a bitmap font: advance widths, pair
 * kerning, the glyph quad and its texture rectangle. Width and rectangle queries first map the
 * code to a glyph number with GetGlyphNo, then either compute a cell of the regular grid or look
 * the glyph up in tables. Those tables and the per-character width lookup are derived from stored
 * fields, so AwakeFromLoad has to run after such fields change. Kerning pairs take a separate
 * path: they are found by raw character code in a sorted vector.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Fields from m_CharacterRects on carry this meta flag in the stored form.
const int kGlyphDataFlags = kHideInEditorMask;

const int kGlyphTableSize = 256;

bool CompareCharacterInfoIndex(const Font::CharacterInfo& a, const Font::CharacterInfo& b)
{
    return a.index < b.index;
}
} // namespace

// ---------------------------------------------------------------------------
// Kerning map

std::pair<Font::KerningMap::iterator, bool> Font::KerningMap::insert(const value_type& entry)
{
    // Finds the first entry not ordered before the key. If the key is not ordered before that
    // entry either, the two are equivalent, which under KerningCompare means equal low bytes:
    // first codes 0x0141 and 0x0041 count as the same. The search relies on the vector being
    // sorted already.
    iterator it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), entry.first,
                         [](const value_type& e, const KerningPair& key) { return KerningCompare()(e.first, key); });
    if (it != m_Entries.end() && !KerningCompare()(entry.first, it->first))
        return std::make_pair(it, false);
    return std::make_pair(m_Entries.insert(it, entry), true);
}

void Font::KerningMap::Set(uint16_t first, uint16_t second, float value)
{
    std::pair<iterator, bool> result = insert(value_type(KerningPair(first, second), value));
    if (!result.second)
        result.first->second = value;
}

Font::KerningMap::const_iterator Font::KerningMap::Find(const KerningPair& key) const
{
    const_iterator it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                         [](const value_type& e, const KerningPair& k) { return KerningCompare()(e.first, k); });
    if (it != m_Entries.end() && !KerningCompare()(key, it->first))
        return it;
    return m_Entries.end();
}

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    // The calls follow the stored order. The glyph tables and the width lookup are not stored;
    // AwakeFromLoad rebuilds them.
    Super::Transfer(transfer);
    transfer.SetVersion(3);

    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_FontCountX, "m_FontCountX");
    transfer.Transfer(m_FontCountY, "m_FontCountY");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_CharacterRects, "m_CharacterRects", kGlyphDataFlags);
    transfer.Transfer(m_Texture, "m_Texture", kGlyphDataFlags);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kGlyphDataFlags);
    transfer.Transfer(m_GridFont, "m_GridFont", kGlyphDataFlags);
}

IMPLEMENT_CLASS(Font, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Font)

// ---------------------------------------------------------------------------
// Life cycle

Font::Font(ObjectCreationMode mode)
    : Super(mode)
    , m_AsciiStartOffset(0)
    , m_FontCountX(16)
    , m_FontCountY(16)
    , m_Kerning(1.0F)
    , m_LineSpacing(0.1F)
    , m_ConvertCase(kDontConvertCase)
    , m_GridFont(true)
    , m_PixelOffset(0.0F, 0.0F)
{
}

Font::~Font()
{
}

void Font::Reset()
{
    Super::Reset();
    m_AsciiStartOffset = 0;
    m_FontCountX = 16;
    m_FontCountY = 16;
    m_Kerning = 1.0F;
    m_LineSpacing = 0.1F;
    m_PerCharacterKerning.clear();
    m_ConvertCase = kDontConvertCase;
    m_DefaultMaterial = PPtr<Torvu::Material>();
    m_CharacterRects.clear();
    m_Texture = PPtr<Texture>();
    m_KerningValues.clear();
    m_GridFont = true;

    m_PerCharacterKerningLookup.clear();
    // m_CharacterRects is empty by now, so this leaves every table slot at its default and the
    // sorted list empty.
    CacheRects();
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);

    m_PerCharacterKerningLookup.clear();
    // Keys are shifted to glyph numbers because GetCharacterWidth searches by glyph: with offset
    // 32, the factor for code 65 is kept under 33. If a code is listed twice, the first entry
    // stays.
    for (const std::pair<int, float>& entry : m_PerCharacterKerning)
        m_PerCharacterKerningLookup.insert(std::make_pair(entry.first - m_AsciiStartOffset, entry.second));

    // Done before the text meshes lay out again, so that they meet the new tables.
    CacheRects();

    // A font changed at run time: text meshes lay out their text again.
    if (mode != kDidLoadFromDisk)
        ReapplyAllTextMeshes();
}

void Font::CacheRects()
{
    for (int i = 0; i < kGlyphTableSize; i++)
        m_CharacterTable[i] = CharacterInfo();
    m_SortedGlyphs.clear();

    for (size_t i = 0; i < m_CharacterRects.size(); i++)
    {
        // A reference, because the position that replaces -1 is written back: the entry at
        // position 3 gets glyph number 3 and keeps it even if the list is reordered later.
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == -1)
            info.index = static_cast<int>(i);

        // Below 256 a repeated glyph number overwrites its slot, so there the last entry wins,
        // unlike in the sorted list.
        if (info.index >= kGlyphTableSize)
        {
            // After any entries with the same glyph number: the first one stays the one found.
            CharacterInfos::iterator at =
                std::upper_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), info, CompareCharacterInfoIndex);
            m_SortedGlyphs.insert(at, info);
        }
        else if (info.index >= 0)
            m_CharacterTable[info.index] = info;
        // Other negative glyph numbers are not valid data and are left out.
    }
}

// ---------------------------------------------------------------------------
// Glyph queries

int Font::GetGlyphNo(int charCode) const
{
    // With upper-casing and offset 32, 'a' (97) turns into 65 and gives glyph 33.
    int code = charCode;
    if (m_ConvertCase == kUpperCase)
    {
        uint8_t low = static_cast<uint8_t>(code & 0xFF);
        if (low >= 'a' && low <= 'z')
            low = static_cast<uint8_t>(low - 'a' + 'A');
        code = static_cast<int8_t>(low);
    }
    else if (m_ConvertCase == kLowerCase)
    {
        uint8_t low = static_cast<uint8_t>(code & 0xFF);
        if (low >= 'A' && low <= 'Z')
            low = static_cast<uint8_t>(low - 'A' + 'a');
        code = static_cast<int8_t>(low);
    }
    // A stored offset far from the codes must not overflow: such glyph
    // numbers are simply absent (non-grid) or off the grid.
    const int64_t glyph = static_cast<int64_t>(code) - m_AsciiStartOffset;
    if (glyph < INT32_MIN)
        return INT32_MIN;
    if (glyph > INT32_MAX)
        return INT32_MAX;
    return static_cast<int>(glyph);
}

const Font::CharacterInfo* Font::FindCharacterInfo(int glyph) const
{
    // Glyph numbers below 0 have no entry on non-grid fonts.
    if (glyph < 0)
        return nullptr;
    // A slot is returned even when no glyph filled it; its default width of 0 then gives no
    // advance.
    if (glyph < kGlyphTableSize)
        return &m_CharacterTable[glyph];

    CharacterInfo key;
    key.index = glyph;
    CharacterInfos::const_iterator it =
        std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), key, CompareCharacterInfoIndex);
    if (it != m_SortedGlyphs.end() && it->index == glyph)
        return &*it;
    return nullptr;
}

bool Font::HasCharacter(int charCode) const
{
    const int glyph = GetGlyphNo(charCode);
    // The product is taken in 64 bits so that large stored counts cannot overflow.
    if (m_GridFont)
        return glyph < static_cast<int64_t>(m_FontCountX) * m_FontCountY;

    if (glyph < 0)
        return false;
    // Unfilled slots have width 0, so here the width tells whether a glyph exists. In the sorted
    // list, being present is enough.
    if (glyph < kGlyphTableSize)
        return m_CharacterTable[glyph].width != 0.0F;
    return FindCharacterInfo(glyph) != nullptr;
}

float Font::GetCharacterWidth(int charCode) const
{
    const int glyph = GetGlyphNo(charCode);
    if (m_GridFont)
    {
        // The per-character factor multiplies the font's own: 0.5 with m_Kerning 2 advances by 1.
        // Without an entry the advance is m_Kerning itself.
        std::map<int, float>::const_iterator it = m_PerCharacterKerningLookup.find(glyph);
        if (it != m_PerCharacterKerningLookup.end())
            return m_Kerning * it->second;
        return m_Kerning;
    }

    const CharacterInfo* info = FindCharacterInfo(glyph);
    return info != nullptr ? info->width * m_Kerning : 0.0F;
}

float Font::GetTabWidth() const
{
    return GetCharacterWidth(m_GridFont ? 9 : 32);
}

void Font::GetCharacterRenderInfo(int charCode, Rectf& vert, Rectf& uv) const
{
    const int glyph = GetGlyphNo(charCode);
    if (m_GridFont)
    {
        vert = Rectf(0.0F, 0.0F, 1.0F, -1.0F);
        // A grid without columns or rows has no cells to point at.
        if (m_FontCountX == 0 || m_FontCountY == 0)
        {
            uv = Rectf();
            return;
        }
        // In 64 bits: the smallest glyph number divided by -1 columns traps.
        const int64_t columns = m_FontCountX;
        const int16_t column = static_cast<int16_t>(glyph % columns);
        const int16_t row = static_cast<int16_t>(glyph / columns);
        const float countX = static_cast<float>(m_FontCountX);
        const float countY = static_cast<float>(m_FontCountY);
        // Rows count from the top but v runs from the bottom, hence the subtraction. In a 16 x 16
        // grid, glyph 33 is column 1, row 2, so u = 1/16 = 0.0625 and v = 1 - 3/16 = 0.8125, the
        // lower edge of its cell.
        uv = Rectf(column / countX, 1.0F - (row + 1) / countY, 1.0F / countX, 1.0F / countY);
        return;
    }

    const CharacterInfo* info = FindCharacterInfo(glyph);
    if (info != nullptr)
    {
        vert = info->vert;
        uv = info->uv;
    }
    else
    {
        vert = Rectf();
        uv = Rectf();
    }
}

float Font::GetKerningValue(int first, int second) const
{
    KerningMap::const_iterator it =
        m_KerningValues.Find(KerningPair(static_cast<uint16_t>(first), static_cast<uint16_t>(second)));
    return it != m_KerningValues.end() ? it->second : 0.0F;
}

Texture* Font::FindGlyphTexture() const
{
    if (Texture* texture = m_Texture)
        return texture;
    if (Torvu::Material* material = m_DefaultMaterial)
        return material->GetTexture(Torvu::Material::Name("_MainTex"));
    return nullptr;
}

float Font::GetPixelScale()
{
    // Looked up before the grid test, so a non-grid font without a texture logs the error too.
    Texture* texture = FindGlyphTexture();
    if (texture == nullptr)
    {
        ErrorStringObject("Unable to find texture for font", this);
        return 1.0F;
    }
    if (!m_GridFont)
        return 1.0F;

    // A grid with no columns, or fewer texture pixels than columns, has no
    // pixel size to speak of.
    if (m_FontCountX <= 0)
        return 1.0F;
    // Integer division: 256 pixels over 16 columns give 16-pixel cells and a scale of 0.0625,
    // while 8 pixels over 16 columns give 0, which must not reach the division below.
    const int cellWidth = texture->GetDataWidth() / m_FontCountX;
    if (cellWidth <= 0)
        return 1.0F;
    return 1.0F / static_cast<float>(cellWidth);
}

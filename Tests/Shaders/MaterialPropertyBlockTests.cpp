/*
 * Tests a fixed-size buffer of property records and its replay into a material. Adding appends a
 * record or refuses it when the room runs out; ApplyToMaterial then writes the records one after
 * another into the material's live property sheet. That sheet is separate from the saved values,
 * from which BuildProperties makes it anew.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Shaders/ShadersTestSupport.h"

TEST(MaterialPropertyBlock, CapacityIsExactlyOneHundredFortyFourBytes)
{
    // Each record is 8 bytes of header plus its value: a matrix takes 8 + 64 = 72, a float 8 + 4 =
    // 12, a vector 8 + 16 = 24. Two, twelve and six of them each come to 144.
    struct
    {
        const char* what;
        int fits;
        bool (*add)(MaterialPropertyBlock&);
    } cases[] = {
        {"matrices", 2, [](MaterialPropertyBlock& b) { return b.AddMatrix(Prop("_M"), Matrix4x4f()); }},
        {"floats", 12, [](MaterialPropertyBlock& b) { return b.AddFloat(Prop("_F"), 1.0F); }},
        {"vectors", 6,
         [](MaterialPropertyBlock& b)
         {
             const float v[4] = {1, 2, 3, 4};
             return b.AddVector(Prop("_V"), v);
         }},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        MaterialPropertyBlock block;
        for (int i = 0; i < row.fits; i++)
            EXPECT_TRUE(row.add(block));
        // The buffer is full to the last byte, so the next record has no room at all.
        EXPECT_EQ(MaterialPropertyBlock::kBufferSize, block.GetUsedLength());
        EXPECT_FALSE(row.add(block));
        EXPECT_EQ(MaterialPropertyBlock::kBufferSize, block.GetUsedLength()) << "a refused record changes nothing";
        block.Clear();
        EXPECT_EQ(0, block.GetUsedLength());
        EXPECT_TRUE(row.add(block));
    }
}

TEST(MaterialPropertyBlock, RecordsAreReplayedInOrderUntilAnUnknownKind)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    MaterialPropertyBlock block;
    const float tint[4] = {0.1F, 0.2F, 0.3F, 0.4F};
    Matrix4x4f matrix;
    // Matrices are stored by columns, so element 12 is row 0, column 3, which is the w of the row
    // vector read below.
    matrix[12] = 5.0F;
    block.AddFloat(Prop("_Shininess"), 0.125F);
    block.AddVector(Prop("_Color"), tint);
    block.AddMatrix(Prop("_Placement"), matrix);
    block.AddFloat(Prop("_Shininess"), 0.5F);
    // Laid out like a float record: name index, kind, value. The kind 7 is one the replay does not
    // know, and it stops there because it cannot tell how long such a record is.
    const int32_t unknown[3] = {Prop("_Never").index, 7, 0};
    ASSERT_TRUE(block.InternalAddProperty(unknown, sizeof(unknown)));
    block.AddFloat(Prop("_AfterUnknown"), 1.0F);

    block.ApplyToMaterial(*material);
    EXPECT_EQ(0.5F, material->GetFloat(Prop("_Shininess"))) << "later records win";
    EXPECT_EQ(0.3F, material->GetColor(Prop("_Color")).b);
    EXPECT_EQ(5.0F, material->GetMatrix(Prop("_Placement"))[12]);
    // The matrix's rows are vectors too.
    EXPECT_EQ(5.0F, material->GetProperties().GetVector(Prop("_Placement_0")).w);
    // Added after the unknown record, so the replay never reached it.
    EXPECT_FALSE(material->HasProperty(Prop("_AfterUnknown")));
}

TEST(MaterialPropertyBlock, ValuesStayInTheSharedMaterialForLaterDraws)
{
    // Documented behaviour: a block writes into the material's own sheet and
    // nothing restores it, so the next user of the material draws with it.
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder shared = MakeMaterial(*shader);
    MaterialPropertyBlock block;
    block.AddFloat(Prop("_Shininess"), 0.125F);
    block.ApplyToMaterial(*shared);
    EXPECT_EQ(0.125F, shared->GetFloat(Prop("_Shininess")));
    // The saved value is untouched: a rebuild brings it back.
    shared->BuildProperties();
    // The rebuild discards the 0.125 along with the old live sheet.
    EXPECT_EQ(0.7F, shared->GetFloat(Prop("_Shininess")));
}

TEST(MaterialPropertyBlock, ApplyingBuildsAMissingLiveSheet)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    // Drops the live sheet; GetPropertiesPtr shows the gap without filling it.
    material->ClearProperties();
    ASSERT_EQ(nullptr, material->GetPropertiesPtr());
    MaterialPropertyBlock block;
    block.AddFloat(Prop("_Shininess"), 0.25F);
    block.ApplyToMaterial(*material);
    ASSERT_NE(nullptr, material->GetPropertiesPtr());
    // The sheet has to be built before the records go in, or the rebuild would overwrite this
    // value.
    EXPECT_EQ(0.25F, material->GetFloat(Prop("_Shininess")));
    EXPECT_EQ(0.5F, material->GetColor(Prop("_Color")).g) << "the rest comes from the rebuild";
}

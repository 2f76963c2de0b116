// The shader-language grammar. Actions build the parsed shader while they
// reduce: blocks that carry state push a copy of the enclosing state on
// stateStack at their "{" and pop it at their "}", so commands written in an
// outer block are inherited by every block inside it.
//
// No rule uses the error token: the first syntax error ends the parse.
// Semantic values that own memory have destructors, so that bison frees what
// sits on its stack when a parse stops early.

%require "3.0"
%define api.pure full
%define api.prefix {facetlang_yy}

// Offscreen passes take "Tags" and "Name" both as pass options and as state
// commands; the two write the same fields, and shifting keeps reading options.
%expect 2

%code requires {
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "External/facetlang/Library/FloatVal.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/PropertyInfoSheet.h"
#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/SubShader.h"
#include "External/facetlang/Library/TexEnvProperty.h"
#include "External/facetlang/Library/TextureBinding.h"
#include "External/facetlang/Library/Vec4.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Facetlang
{
class Program;
class SubProgram;

namespace grammar
{
// A "Properties" block: ordinary and "Static" declarations.
struct ParsedProperties
{
    PropertyInfoSheet properties;
    PropertyInfoSheet staticProperties;
};

struct PropertyDeclaration
{
    bool isStatic = false;
    PropertyInfo info;
};

// "(r, g, b, a)" or "[_Name]"; the text is the name for a reference.
struct VectorValue
{
    std::string text;
    vec4 value;
};

typedef std::vector<TextureBinding*> StageList;
typedef std::vector<std::string> KeywordList;
} // namespace grammar
} // namespace Facetlang

// Every member is a pointer or a number, so the parser may move its stack
// with memcpy when it grows it.
#define FACETLANG_YYSTYPE_IS_TRIVIAL 1
}

%union {
    int ival;
    float fval;
    char* str;
    uint32_t combiner;
    Facetlang::ShaderState* state;
    Facetlang::SubShader* subShader;
    Facetlang::Pass* pass;
    Facetlang::PassList* passes;
    Facetlang::grammar::ParsedProperties* properties;
    Facetlang::grammar::PropertyDeclaration* property;
    Facetlang::TextureBinding* stage;
    Facetlang::grammar::StageList* stages;
    Facetlang::TexEnvProperty* texOptions;
    Matrix4x4f* matrix;
    Facetlang::FloatVal* floatValue;
    Facetlang::grammar::VectorValue* vectorValue;
    Facetlang::TagMap* tags;
    ::ChannelAssigns* channels;
    Facetlang::Program* program;
    Facetlang::SubProgram* subProgram;
    Facetlang::grammar::KeywordList* keywords;
}

// The scanner and the error report as the generated parser calls them; both
// live in FacetlangParser.cpp, out of reach of the parser's name macros.
%code provides {
int facetlang_yylex(FACETLANG_YYSTYPE* value);
void facetlang_yyerror(const char* message);
}

%code {
#include <cmath>

#include "External/facetlang/Library/FacetlangErrors.h"
#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangScanner.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/OffScreenPass.h"
#include "External/facetlang/Library/Program.h"
#include "External/facetlang/Library/R2TPass.h"
#include "External/facetlang/Library/ScriptPass.h"
#include "External/facetlang/Library/SubProgram.h"
#include "External/facetlang/Library/UsePass.h"

#define YYINITDEPTH Facetlang::kInitialParserStackDepth
#define YYMAXDEPTH Facetlang::kMaxParserStackDepth

namespace
{
using Facetlang::grammar::KeywordList;
using Facetlang::grammar::ParsedProperties;
using Facetlang::grammar::PropertyDeclaration;
using Facetlang::grammar::StageList;
using Facetlang::grammar::VectorValue;

void FreeText(char* text)
{
    Facetlang::FreeTokenText(text);
}

Facetlang::ShaderState& TopState()
{
    return *Facetlang::stateStack.back();
}

template <class PassType>
PassType& TopPass()
{
    return static_cast<PassType&>(TopState());
}

// Ends the block whose state is on top: hands the state over to the caller.
Facetlang::ShaderState* PopState()
{
    Facetlang::ShaderState* state = Facetlang::stateStack.back();
    Facetlang::stateStack.pop_back();
    return state;
}

// Counts, sizes and indices are written as numbers; one that no int can hold
// is refused rather than converted.
bool NumberToInt(float number, int& result)
{
    if (!std::isfinite(number) || number >= 2147483648.0F || number < -2147483648.0F)
        return false;
    result = static_cast<int>(number);
    return true;
}

void ReportMissingScriptName()
{
    std::string report = "Syntax error in ";
    report += Facetlang::g_LastParsedShaderName;
    report += ": No ScriptName given in ScriptPass at line ";
    report += std::to_string(Facetlang::yylineno);
    Facetlang::AddParseError(report, Facetlang::yylineno, Facetlang::kParseErrorSyntax);
}

void AddDeclaration(ParsedProperties& block, const PropertyDeclaration& declaration)
{
    Facetlang::PropertyInfoSheet& sheet = declaration.isStatic ? block.staticProperties : block.properties;
    const Facetlang::PropertyInfo& info = declaration.info;
    switch (info.type)
    {
    case Facetlang::kColorPropertyInfo:
        sheet.AddColorProperty(info.name, info.description, info.value);
        break;
    case Facetlang::kVectorPropertyInfo:
        sheet.AddVectorProperty(info.name, info.description, info.value);
        break;
    case Facetlang::kFloatPropertyInfo:
        sheet.AddFloatProperty(info.name, info.description, info.value[0]);
        break;
    case Facetlang::kRangePropertyInfo:
        sheet.AddRangeProperty(info.name, info.description, info.value[0], info.minimum, info.maximum);
        break;
    case Facetlang::kTexEnvPropertyInfo:
        sheet.AddTexEnvProperty(info.name, info.description, info.texEnv);
        break;
    }
}

PropertyDeclaration* MakeDeclaration(char* name, char* description, int isStatic, int type)
{
    PropertyDeclaration* declaration = new PropertyDeclaration();
    declaration->isStatic = isStatic != 0;
    declaration->info.name = Facetlang::FastPropertyName(name);
    declaration->info.description = description;
    declaration->info.type = type;
    FreeText(name);
    FreeText(description);
    return declaration;
}

PropertyDeclaration* MakeVectorDeclaration(char* name, char* description, int isStatic, int type, VectorValue* value)
{
    PropertyDeclaration* declaration = MakeDeclaration(name, description, isStatic, type);
    value->value.get(declaration->info.value);
    delete value;
    return declaration;
}
} // namespace
}

%token <fval> NUMBER 258
%token <str> STRING 259 PROPERTY_NAME 260 IDENTIFIER 261
%token PROPERTIES 262 FLOAT 263 RANGE 264 VECTOR 265 STATIC 266 BINDCHANNELS 267 TAGS 268 LOD 269
%token SHADER 270 SUBSHADER 271 CATEGORY 272 FALLBACK 273 SHADEMODEL 274 FLAT 275 SMOOTH 276 OFFSET 277
%token NAME 278 ALPHATOMASK 279 CULL 280 TEXCOUNT 281 MATERIAL 282 AMBIENT 283 DIFFUSE 284 SPECULAR 285
%token EMISSION 286 SHININESS 287 BLEND 288 COLOR 289 BLENDCOLOR 290 LIGHTING 291 PASS 292 GRABPASS 293
%token OFFSCREENPASS 294 SCRIPTPASS 295 SCRIPTNAME 296 USEPASS 297 TEXTURESIZE 298 TEXTURESCALE 299
%token BORDERSCALE 300 TEXTURENAME 301 CLEARCOLOR 302 CLEARDEPTH 303 PROGRAM 304 SUBPROGRAM 305 LOCAL 306
%token KEYWORDS 307 ON 308 OFF 309 SEPARATESPECULAR 310 BIND 311 ZWRITE 312 ZTEST 313 ALPHATEST 314
%token COLORMASK 315 FOG 316 COLORMATERIAL 317 MATRIX 318 SETTEXTURE 319
%token <ival> CULL_FACE 320 TEXTURE_DIMENSION 321 BLEND_FACTOR 322 COMPARE_FUNC 323 COLOR_MASK 324
%token <ival> DEPTH_WRITE 325 COLOR_MATERIAL_MODE 326 FOG_MODE 327 COMBINER_SOURCE 328 TEXGEN_MODE 329
%token <ival> VERTEX_CHANNEL 330
%token MODE 331 DENSITY 332 CONSTANTCOLOR 333 COMBINE 334 ONE 335 QUAD 336 DOUBLE 337 LERP 338 DOT3 339
%token DOT3RGBA 340 LIGHTMAPMODE 341 TEXGEN 342 SCALE 343 TRANSLATE 344

%type <ival> switch_value static_flag
%type <ival> combiner_source combiner_scale combiner_operator
%type <combiner> combiner
%type <state> fog_commands material_commands
%type <subShader> subshader
%type <pass> pass
%type <passes> passes
%type <properties> properties property_list
%type <property> property
%type <stage> texture_stage stage_commands
%type <stages> texture_stages
%type <texOptions> texture_options texture_option_block
%type <matrix> matrix_ops
%type <floatValue> float_value
%type <vectorValue> vector_value
%type <tags> tag_list
%type <channels> channel_bindings
%type <program> program subprograms
%type <subProgram> program_body subprogram
%type <keywords> keyword_list

%destructor { FreeText($$); } <str>
%destructor { delete $$; } <state> <subShader> <properties> <property> <stage> <texOptions> <matrix>
%destructor { delete $$; } <floatValue> <vectorValue> <tags> <channels> <program> <subProgram> <keywords>
%destructor { $$->Release(); } <pass>
%destructor { for (Facetlang::Pass* p : *$$) p->Release(); delete $$; } <passes>
%destructor { for (Facetlang::TextureBinding* b : *$$) delete b; delete $$; } <stages>

%start input

%%

input
    : shader
    | program
        { Facetlang::thisShader->AddProgram($1); }
    ;

shader
    : SHADER STRING
        {
            Facetlang::g_LastParsedShaderName = $2;
            Facetlang::thisShader->SetName($2);
            // Still on the parser stack until the rule ends: clear it so
            // that an early stop does not free it again.
            FreeText($2);
            $2 = nullptr;
        }
      '{' properties
        {
            if ($5 != nullptr)
            {
                Facetlang::thisShader->MergeProperties(&$5->properties, &$5->staticProperties);
                delete $5;
                $5 = nullptr;
            }
        }
      shader_items '}'
    ;

shader_items
    : %empty
    | shader_items category
    | shader_items subshader
        { Facetlang::thisShader->AddSubShader($2); }
    | shader_items fallback
    ;

category
    : CATEGORY '{'
        { Facetlang::stateStack.push_back(new Facetlang::ShaderState(TopState())); }
      state_commands shader_items '}'
        { delete PopState(); }
    ;

subshader
    : SUBSHADER '{'
        { Facetlang::stateStack.push_back(new Facetlang::SubShader(TopState())); }
      state_commands passes '}'
        {
            Facetlang::SubShader* subShader = static_cast<Facetlang::SubShader*>(PopState());
            subShader->GetPasses().swap(*$5);
            delete $5;
            $$ = subShader;
        }
    ;

fallback
    : FALLBACK STRING
        { Facetlang::thisShader->SetFallbackName($2); FreeText($2); }
    | FALLBACK STRING ',' NUMBER
        { Facetlang::thisShader->SetFallbackName($2); FreeText($2); }
    | FALLBACK OFF
        { Facetlang::thisShader->SetFallbackOff(true); }
    ;

passes
    : pass
        { $$ = new Facetlang::PassList(); $$->push_back($1); }
    | passes pass
        { $$ = $1; $$->push_back($2); }
    ;

pass
    : PASS '{'
        { Facetlang::stateStack.push_back(new Facetlang::Pass(TopState())); }
      state_commands texture_stages '}'
        {
            $$ = static_cast<Facetlang::Pass*>(PopState());
            $$->SetTexEnvs(*$5);
            delete $5;
        }
    | OFFSCREENPASS '{'
        { Facetlang::stateStack.push_back(new Facetlang::OffScreenPass(TopState())); }
      offscreen_options state_commands texture_stages '}'
        {
            $$ = static_cast<Facetlang::Pass*>(PopState());
            $$->SetTexEnvs(*$6);
            delete $6;
        }
    | SCRIPTPASS '{'
        { Facetlang::stateStack.push_back(new Facetlang::ScriptPass(TopState())); }
      script_options
        {
            if (TopPass<Facetlang::ScriptPass>().GetScriptName().empty())
                ReportMissingScriptName();
        }
      state_commands texture_stages '}'
        {
            $$ = static_cast<Facetlang::Pass*>(PopState());
            $$->SetTexEnvs(*$7);
            delete $7;
        }
    | GRABPASS '{'
        { Facetlang::stateStack.push_back(new Facetlang::GrabPass(TopState())); }
      grab_options '}'
        { $$ = static_cast<Facetlang::Pass*>(PopState()); }
    | USEPASS STRING
        { $$ = new Facetlang::UsePass($2); FreeText($2); }
    ;

grab_options
    : %empty
    | grab_options grab_option
    ;

offscreen_options
    : %empty
    | offscreen_options grab_option
    | offscreen_options offscreen_option
    ;

script_options
    : %empty
    | script_options SCRIPTNAME STRING
        { TopPass<Facetlang::ScriptPass>().SetScriptName($3); FreeText($3); }
    ;

grab_option
    : TEXTURESIZE NUMBER
        {
            int size = 0;
            if (!NumberToInt($2, size))
            {
                facetlang_yyerror("number out of range");
                YYERROR;
            }
            TopPass<Facetlang::R2TPass>().SetTextureSize(size);
        }
    | TEXTURESCALE NUMBER
        {
            TopPass<Facetlang::R2TPass>().SetTextureSize(0);
            TopPass<Facetlang::R2TPass>().SetTextureScale($2);
        }
    | BORDERSCALE float_value
        { TopPass<Facetlang::R2TPass>().SetBorderScale(*$2); delete $2; }
    | TAGS '{' tag_list '}'
        { TopState().AddTags(*$3); delete $3; }
    | NAME STRING
        { TopState().SetName($2); FreeText($2); }
    | TEXTURENAME STRING
        { TopPass<Facetlang::R2TPass>().SetTextureName(Facetlang::FastPropertyName($2)); FreeText($2); }
    ;

offscreen_option
    : CLEARCOLOR vector_value
        { TopPass<Facetlang::OffScreenPass>().SetClearColor($2->value); delete $2; }
    | CLEARDEPTH
        { TopPass<Facetlang::OffScreenPass>().SetClearDepth(true); }
    ;

properties
    : %empty
        { $$ = nullptr; }
    | PROPERTIES '{' property_list '}'
        { $$ = $3; }
    ;

property_list
    : %empty
        { $$ = new ParsedProperties(); }
    | property_list property
        { $$ = $1; AddDeclaration(*$$, *$2); delete $2; }
    ;

property
    : IDENTIFIER '(' STRING ',' static_flag COLOR ')' '=' vector_value
        { $$ = MakeVectorDeclaration($1, $3, $5, Facetlang::kColorPropertyInfo, $9); }
    | IDENTIFIER '(' STRING ',' static_flag VECTOR ')' '=' vector_value
        { $$ = MakeVectorDeclaration($1, $3, $5, Facetlang::kVectorPropertyInfo, $9); }
    | IDENTIFIER '(' STRING ',' static_flag FLOAT ')' '=' vector_value
        { $$ = MakeVectorDeclaration($1, $3, $5, Facetlang::kVectorPropertyInfo, $9); }
    | IDENTIFIER '(' STRING ',' static_flag FLOAT ')' '=' NUMBER
        {
            $$ = MakeDeclaration($1, $3, $5, Facetlang::kFloatPropertyInfo);
            $$->info.value[0] = $9;
        }
    | IDENTIFIER '(' STRING ',' static_flag RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            $$ = MakeDeclaration($1, $3, $5, Facetlang::kRangePropertyInfo);
            $$->info.value[0] = $14;
            $$->info.minimum = $8;
            $$->info.maximum = $10;
        }
    | IDENTIFIER '(' STRING ',' static_flag TEXTURE_DIMENSION ')' '=' STRING texture_option_block
        {
            $$ = MakeDeclaration($1, $3, $5, Facetlang::kTexEnvPropertyInfo);
            Facetlang::TexEnvProperty& texEnv = $$->info.texEnv;
            texEnv = *$10;
            delete $10;
            texEnv.defaultTextureName = Facetlang::FastPropertyName($9);
            FreeText($9);
            texEnv.declaredDimension = $6;
            texEnv.dimension = $6;
        }
    ;

static_flag
    : %empty
        { $$ = 0; }
    | STATIC
        { $$ = 1; }
    ;

texture_option_block
    : %empty
        { $$ = new Facetlang::TexEnvProperty(); }
    | '{' texture_options '}'
        { $$ = $2; }
    ;

texture_options
    : %empty
        { $$ = new Facetlang::TexEnvProperty(); }
    | texture_options TEXTURE_DIMENSION
        { $$ = $1; $$->dimension = $2; }
    | texture_options TEXGEN TEXGEN_MODE
        { $$ = $1; $$->texGen = $3; }
    | texture_options MATRIX '{' matrix_ops '}'
        {
            $$ = $1;
            $$->matrix = *$4;
            $$->matrixName = Facetlang::FastPropertyName();
            $$->hasMatrix = true;
            delete $4;
        }
    | texture_options MATRIX PROPERTY_NAME
        {
            $$ = $1;
            $$->matrixName = Facetlang::FastPropertyName($3);
            $$->hasMatrix = true;
            FreeText($3);
        }
    | texture_options LIGHTMAPMODE
        { $$ = $1; $$->lightmapMode = true; }
    ;

matrix_ops
    : %empty
        { $$ = new Matrix4x4f(); }
    | matrix_ops SCALE '(' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            $$ = $1;
            $$->Get(0, 0) = $4;
            $$->Get(1, 1) = $6;
            $$->Get(2, 2) = $8;
        }
    | matrix_ops TRANSLATE '(' NUMBER ',' NUMBER ',' NUMBER ')'
        {
            $$ = $1;
            $$->Get(0, 3) = $4;
            $$->Get(1, 3) = $6;
            $$->Get(2, 3) = $8;
        }
    ;

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : TEXCOUNT NUMBER
    | LOD NUMBER
        {
            int lod = 0;
            if (!NumberToInt($2, lod))
            {
                facetlang_yyerror("number out of range");
                YYERROR;
            }
            TopState().SetLOD(lod);
        }
    | NAME STRING
        { TopState().SetName($2); FreeText($2); }
    | TAGS '{' tag_list '}'
        { TopState().AddTags(*$3); delete $3; }
    | BINDCHANNELS '{' channel_bindings '}'
        { TopState().AddChannels(*$3); delete $3; }
    | MATERIAL '{' material_commands '}'
        { Facetlang::CopyMaterialVals(*$3, TopState()); delete $3; }
    | FOG '{' fog_commands '}'
        { Facetlang::CopyFogVals(*$3, TopState()); delete $3; }
    | COLOR vector_value
        { TopState().SetColor($2->value); delete $2; }
    | BLENDCOLOR vector_value
        { TopState().SetBlendColor($2->value); delete $2; }
    | LIGHTING switch_value
        { TopState().SetLighting($2 != 0); }
    | ALPHATOMASK switch_value
        { TopState().SetAlphaToMask($2 != 0); }
    | SEPARATESPECULAR switch_value
        { TopState().SetSeparateSpecular($2 != 0); }
    | ZTEST COMPARE_FUNC
        { TopState().SetDepthTest(static_cast<CompareFunction>($2)); }
    | ZWRITE DEPTH_WRITE
        { TopState().SetDepthWrite(static_cast<DepthWriteMode>($2)); }
    | COLORMATERIAL COLOR_MATERIAL_MODE
        { TopState().SetColorMaterial(static_cast<ColorMaterialMode>($2)); }
    | COLORMASK COLOR_MASK
        { TopState().SetColorMask($2); }
    | ALPHATEST COMPARE_FUNC float_value
        { TopState().SetAlphaTest(static_cast<CompareFunction>($2), *$3); delete $3; }
    | ALPHATEST OFF
        { TopState().SetAlphaTest(kFuncDisabled, TopState().GetAlphaTestRef()); }
    | CULL CULL_FACE
        { TopState().SetCullMode(static_cast<CullMode>($2)); }
    | CULL OFF
        { TopState().SetCullMode(kCullOff); }
    | BLEND BLEND_FACTOR BLEND_FACTOR
        { TopState().SetBlendFactors(static_cast<BlendMode>($2), static_cast<BlendMode>($3)); }
    | BLEND OFF
        { TopState().SetBlendFactors(kBlendOne, kBlendZero); }
    | SHADEMODEL FLAT
        { TopState().SetShadeModel(Facetlang::kShadeFlat); }
    | SHADEMODEL SMOOTH
        { TopState().SetShadeModel(Facetlang::kShadeSmooth); }
    | OFFSET float_value ',' float_value
        { TopState().SetPolygonOffset(*$2, *$4); delete $2; delete $4; }
    | program
        {
            // The shader owns the program; states only point at it.
            Facetlang::thisShader->AddProgram($1);
            TopState().AddProgram($1);
        }
    ;

fog_commands
    : %empty
        { $$ = new Facetlang::ShaderState(TopState()); }
    | fog_commands COLOR vector_value
        { $$ = $1; $$->SetFogColor($3->value); delete $3; }
    | fog_commands MODE FOG_MODE
        { $$ = $1; $$->SetFogMode($3); }
    | fog_commands MODE float_value
        { $$ = $1; $$->SetFogModeValue(*$3); delete $3; }
    | fog_commands DENSITY float_value
        { $$ = $1; $$->SetFogDensity(*$3); delete $3; }
    | fog_commands RANGE float_value ',' float_value
        { $$ = $1; $$->SetFogRange(*$3, *$5); delete $3; delete $5; }
    ;

material_commands
    : %empty
        { $$ = new Facetlang::ShaderState(TopState()); }
    | material_commands AMBIENT vector_value
        { $$ = $1; $$->SetAmbient($3->value); delete $3; }
    | material_commands DIFFUSE vector_value
        { $$ = $1; $$->SetDiffuse($3->value); delete $3; }
    | material_commands SPECULAR vector_value
        { $$ = $1; $$->SetSpecular($3->value); delete $3; }
    | material_commands EMISSION vector_value
        { $$ = $1; $$->SetEmission($3->value); delete $3; }
    | material_commands SHININESS float_value
        { $$ = $1; $$->SetShininess(*$3); delete $3; }
    ;

tag_list
    : %empty
        { $$ = new Facetlang::TagMap(); }
    | tag_list IDENTIFIER '=' IDENTIFIER
        { $$ = $1; (*$$)[$2] = $4; FreeText($2); FreeText($4); }
    | tag_list STRING '=' STRING
        { $$ = $1; (*$$)[$2] = $4; FreeText($2); FreeText($4); }
    ;

channel_bindings
    : BIND STRING ',' VERTEX_CHANNEL
        {
            $$ = new ::ChannelAssigns();
            $$->Bind(::GetShaderChannelFromName($2), $4);
            FreeText($2);
        }
    | channel_bindings BIND STRING ',' VERTEX_CHANNEL
        {
            $$ = $1;
            $$->Bind(::GetShaderChannelFromName($3), $5);
            FreeText($3);
        }
    ;

texture_stages
    : %empty
        { $$ = new StageList(); }
    | texture_stages texture_stage
        { $$ = $1; $$->push_back($2); }
    ;

texture_stage
    : SETTEXTURE PROPERTY_NAME
        {
            $$ = new Facetlang::TextureBinding();
            $$->texEnvName = Facetlang::FastPropertyName($2);
            FreeText($2);
        }
    | SETTEXTURE PROPERTY_NAME '{' stage_commands '}'
        {
            $$ = $4;
            $$->texEnvName = Facetlang::FastPropertyName($2);
            FreeText($2);
        }
    ;

stage_commands
    : %empty
        { $$ = new Facetlang::TextureBinding(); }
    | stage_commands CONSTANTCOLOR vector_value
        {
            $$ = $1;
            $$->constantColor = $3->value;
            $$->hasConstantColor = true;
            delete $3;
        }
    | stage_commands COMBINE combiner
        { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = $3; }
    | stage_commands COMBINE combiner ',' combiner
        { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = Facetlang::MakeAlphaCombinerWord($5); }
    | stage_commands MATRIX PROPERTY_NAME
        { $$ = $1; $$->matrixName = Facetlang::FastPropertyName($3); FreeText($3); }
    ;

combiner
    : combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, Facetlang::kCombinerOpReplace, 0, $2); }
    | combiner_source combiner_operator combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, $2, $3, $4); }
    | combiner_source '*' combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, Facetlang::kCombinerOpModulate, $3, $4); }
    | combiner_source '*' combiner_source '+' combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, Facetlang::kCombinerOpMultiplyAdd + $3, $5, $6); }
    | combiner_source '*' combiner_source '+' '-' combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, Facetlang::kCombinerOpMultiplyAddSigned + $3, $6, $7); }
    | combiner_source '*' combiner_source '-' combiner_source combiner_scale
        { $$ = Facetlang::MakeCombinerWord($1, Facetlang::kCombinerOpMultiplySubtract + $3, $5, $6); }
    ;

combiner_source
    : COMBINER_SOURCE
        { $$ = $1; }
    | ONE '-' COMBINER_SOURCE
        { $$ = $3 + Facetlang::kCombinerSrcOneMinusBit; }
    ;

combiner_scale
    : %empty
        { $$ = 1; }
    | DOUBLE
        { $$ = 2; }
    | QUAD
        { $$ = 4; }
    ;

combiner_operator
    : '+'
        { $$ = Facetlang::kCombinerOpAdd; }
    | '+' '-'
        { $$ = Facetlang::kCombinerOpAddSigned; }
    | '-'
        { $$ = Facetlang::kCombinerOpSubtract; }
    | DOT3
        { $$ = Facetlang::kCombinerOpDot3; }
    | DOT3RGBA
        { $$ = Facetlang::kCombinerOpDot3RGBA; }
    | LERP '(' COMBINER_SOURCE ')'
        { $$ = Facetlang::kCombinerOpLerp + $3; }
    ;

float_value
    : NUMBER
        { $$ = new Facetlang::FloatVal(); $$->SetVal($1); }
    | PROPERTY_NAME
        { $$ = new Facetlang::FloatVal(); $$->SetVar(Facetlang::FastPropertyName($1)); FreeText($1); }
    ;

vector_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')'
        {
            $$ = new VectorValue();
            $$->value.set(*$2, *$4, *$6, *$8);
            delete $2; delete $4; delete $6; delete $8;
        }
    | '(' float_value ',' float_value ',' float_value ')'
        {
            $$ = new VectorValue();
            $$->value.set(*$2, *$4, *$6);
            delete $2; delete $4; delete $6;
        }
    | PROPERTY_NAME
        {
            $$ = new VectorValue();
            $$->text = $1;
            $$->value.SetVar(Facetlang::FastPropertyName($1));
            FreeText($1);
        }
    ;

switch_value
    : ON
        { $$ = 1; }
    | OFF
        { $$ = 0; }
    ;

program
    : PROGRAM STRING '{' subprograms '}'
        { FreeText($2); $$ = $4; }
    | PROGRAM STRING '{' program_body '}'
        {
            FreeText($2);
            $$ = new Facetlang::Program();
            if ($4 != nullptr)
                $$->AddSubProgram($4);
        }
    ;

// "Program "name" { }" reads as one empty body: a sub-program without text,
// which the program drops at once, just as an empty list would leave it.
subprograms
    : subprogram
        {
            $$ = new Facetlang::Program();
            if ($1 != nullptr)
                $$->AddSubProgram($1);
        }
    | subprograms subprogram
        {
            $$ = $1;
            if ($2 != nullptr)
                $$->AddSubProgram($2);
        }
    ;

subprogram
    : SUBPROGRAM STRING
        {
            Facetlang::s_IgnoreCurrentSubProgram = Facetlang::ShouldSkipSubProgram(Facetlang::s_CurrentRendererType, $2);
            FreeText($2);
            $2 = nullptr;
        }
      '{' program_body '}'
        {
            $$ = $5;
            Facetlang::s_IgnoreCurrentSubProgram = false;
        }
    | SUBPROGRAM '{' program_body '}'
        {
            $$ = $3;
            Facetlang::s_IgnoreCurrentSubProgram = false;
        }
    ;

program_body
    : %empty
        { $$ = Facetlang::s_IgnoreCurrentSubProgram ? nullptr : new Facetlang::SubProgram(); }
    | program_body STRING
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->SetString($2);
            FreeText($2);
        }
    | program_body BIND STRING ',' VERTEX_CHANNEL
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->AddBinding(::GetShaderChannelFromName($3), $5);
            FreeText($3);
        }
    | program_body LOCAL NUMBER ',' vector_value
        {
            $$ = $1;
            int index = 0;
            const bool indexFits = NumberToInt($3, index);
            if ($$ != nullptr && indexFits)
                $$->GetParams().AddVectorParam(index, 4, $5->text, $5->value);
            delete $5;
            if (!indexFits)
            {
                // YYERROR leaves this rule's values to the action.
                delete $1;
                facetlang_yyerror("number out of range");
                YYERROR;
            }
        }
    | program_body MATRIX NUMBER ',' PROPERTY_NAME
        {
            $$ = $1;
            int index = 0;
            const bool indexFits = NumberToInt($3, index);
            if ($$ != nullptr && indexFits)
                $$->GetParams().AddMatrixParam(index, Facetlang::FastPropertyName($5));
            FreeText($5);
            if (!indexFits)
            {
                delete $1;
                facetlang_yyerror("number out of range");
                YYERROR;
            }
        }
    | program_body SETTEXTURE PROPERTY_NAME '{' TEXTURE_DIMENSION '}'
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->GetParams().AddTextureParam($3, $5, -1);
            FreeText($3);
        }
    | program_body KEYWORDS '{' keyword_list '}'
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->SetKeywords(*$4);
            delete $4;
        }
    ;

keyword_list
    : %empty
        { $$ = new KeywordList(); }
    | keyword_list STRING
        { $$ = $1; $$->push_back($2); FreeText($2); }
    ;

%%

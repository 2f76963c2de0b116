/*
 * Checks how scanner and parse errors are worded, logged, recorded and flagged. The error record,
 * the marker flag and the shader name are globals shared by the tests, so the fixture resets the
 * scanner before and after each one. Tests that scan text go through SetupLexer, yylex and
 * TearDownLexer in that order, and call yyerror while the lexer is still set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/External/facetlang/ScannerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace facetlang_errors_tests
{
using namespace Facetlang;

namespace
{
class FacetlangErrors : public ::testing::Test
{
protected:
    void SetUp() override { ResetFacetlangScanner(); }
    void TearDown() override { ResetFacetlangScanner(); }
};

TEST_F(FacetlangErrors, ParseErrorIsLoggedAndRecordedWithItsLine)
{
    LogCapture log;
    SetParseErrorMarker();
    EXPECT_FALSE(HasParseErrorsSinceMarker());

    AddParseError("e", 7, 3);

    ASSERT_EQ(1u, log.Count()) << log.Dump();
    const LogCapture::Entry& entry = log.Entries()[0];
    EXPECT_EQ("Facetlang error: e", entry.message);
    EXPECT_EQ(kError, entry.mode);
    EXPECT_EQ(0, entry.errorNum);
    EXPECT_EQ("External/facetlang/Library/FacetlangErrors", entry.file);
    EXPECT_EQ(33, entry.line);
    EXPECT_TRUE(HasParseErrorsSinceMarker());

    ASSERT_EQ(1u, GetParseErrors().size());
    EXPECT_EQ("e", GetParseErrors().begin()->message);
    EXPECT_EQ(7, GetParseErrors().begin()->line);
    EXPECT_EQ(3, GetParseErrors().begin()->kind);

    // The marker only clears the flag; the record stays.
    SetParseErrorMarker();
    EXPECT_FALSE(HasParseErrorsSinceMarker());
    EXPECT_EQ(1u, GetParseErrors().size());
}

TEST_F(FacetlangErrors, SyntaxErrorQuotesShaderTokenAndLine)
{
    LogCapture log;
    g_LastParsedShaderName = "Custom/Glass";
    ASSERT_TRUE(SetupLexer("Shader \"Custom/Glass\" {\n  SubShader {\n  Pass ]", false));
    int token = 0;
    // Also stops at the end of input, so a scanner that never yields ']' fails the check below
    // instead of looping for ever. Tokens that carry text hand it to the caller, who has to free
    // it.
    while ((token = yylex()) != ']' && token != kEndOfInput)
    {
        if (TokenCarriesText(token))
            FreeTokenText(yylval.str);
    }
    ASSERT_EQ(']', token);

    yyerror("syntax error, unexpected ']'");
    TearDownLexer();

    EXPECT_EQ(1, log.CountExact("Facetlang error: Syntax error in Custom/Glass: ] at line 3", kError)) << log.Dump();
    ASSERT_EQ(1u, GetParseErrors().size());
    EXPECT_EQ(3, GetParseErrors().begin()->line);
    EXPECT_EQ(kParseErrorSyntax, GetParseErrors().begin()->kind);
    EXPECT_TRUE(HasParseErrorsSinceMarker());
}

TEST_F(FacetlangErrors, SyntaxErrorKeepsTheLineAfterALongToken)
{
    LogCapture log;
    const std::string longName(20000, 'n');
    ASSERT_TRUE(SetupLexer(("\n" + longName).c_str(), false));
    ASSERT_EQ(IDENTIFIER, yylex());
    // The report below still quotes all 20000 characters after this, so its token text cannot come
    // from yylval.str.
    FreeTokenText(yylval.str);
    yyerror("");
    TearDownLexer();

    EXPECT_EQ(1, log.CountExact("Facetlang error: Syntax error in : " + longName + " at line 2", kError));
}

TEST_F(FacetlangErrors, UnterminatedBlockCommentIsASyntaxErrorAtTheLastLine)
{
    struct Case
    {
        const char* text;
        const char* tokensBefore;
        int line;
    };
    const Case cases[] = {
        {"x\n/* never\nclosed", "IDENTIFIER'x'", 3},
        {"/*", "", 1},
        {"a /* b *", "IDENTIFIER'a'", 1},
        // The "\r" swallows the "*", so the comment never closes.
        {"/*\r*/ Pass", "", 2},
        {"/* \r", "", 2},
    };
    for (const Case& c : cases)
    {
        // The reset also empties the shader name, so the name has to be set after it.
        ResetFacetlangScanner();
        g_LastParsedShaderName = "S";
        LogCapture log;
        ASSERT_TRUE(SetupLexer(c.text, false));
        EXPECT_EQ(c.tokensBefore, JoinDescriptions(ScanRemaining())) << c.text;
        // The comment is gone: further calls end the input without a second report.
        EXPECT_EQ(kEndOfInput, yylex());
        TearDownLexer();

        const std::string expected = "Facetlang error: Syntax error in S: /* at line " + std::to_string(c.line);
        EXPECT_EQ(1, log.CountExact(expected, kError)) << c.text << "\n" << log.Dump();
        EXPECT_EQ(1u, log.Count()) << c.text;
        EXPECT_TRUE(HasParseErrorsSinceMarker()) << c.text;
    }
}

TEST_F(FacetlangErrors, UnterminatedStringIsNoErrorOfTheScanner)
{
    LogCapture log;
    ASSERT_TRUE(SetupLexer("Name \"open\nTags", false));
    // The lone quote comes out as a token of its own and the words after it are scanned as usual,
    // so refusing such a text is left to the grammar.
    EXPECT_EQ("NAME '\"' IDENTIFIER'open' TAGS", JoinDescriptions(ScanRemaining()));
    TearDownLexer();
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_FALSE(HasParseErrorsSinceMarker());
}
} // namespace

} // namespace facetlang_errors_tests

/*
 * Turns shader text into tokens for the parser. SetupLexer saves the current buffer, state and
 * line and starts on a private copy of the new text; TearDownLexer frees that copy and resumes
 * what was saved. In between, yylex fetches the rules of the current start state, measures each
 * one's match at the read position and applies the longest. Applying a rule fills yylval, may
 * switch the state for the next match, and either returns a token or skips the input and goes
 * round again.
 */
#include "External/facetlang/Library/FacetlangScanner.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "External/facetlang/Library/FacetlangScanRules.h"
#include "External/facetlang/Library/FacetlangSyntaxError.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Facetlang
{
TokenValue yylval;
const char* yytext = "";
int yyleng = 0;
int yylineno = 1;

namespace
{
// A private copy of the scanned text followed by two NUL bytes.
struct ScanBuffer
{
    char* text;
    // Index of the next unread character. It stops at the first NUL, which yylex and yyinput take
    // as the end.
    size_t position;
};

struct SavedInput
{
    ScanBuffer* buffer;
    LexerStartState state;
    int line;
};

ScanBuffer* s_Current = nullptr;
SavedInput s_Saved[kMaxLexerIncludeDepth];
int s_SavedCount = 0;
LexerStartState s_State = kLexDefault;
LexerStartState s_MatrixReturnState = kLexDefault;
std::string s_TokenText;

// The rules every state but depth-write and colour-material falls back on, in
// priority order.
enum SharedRule
{
    kSharedPropertyName,
    kSharedNumber,
    // Stands before the identifier rule because '#' can start an identifier: "#line" matches both
    // with five characters, and the order decides. "#lines" is one longer and becomes an
    // identifier.
    kSharedLineDirective,
    kSharedIdentifier,
    kSharedString,
    kSharedBlanks,
    kSharedLineComment,
    kSharedLineBreak,
    kSharedBlockComment,
    // Matches one character of any kind, so it must come last: it wins when no other rule matches
    // at all.
    kSharedAnyCharacter,
    kSharedRuleCount,
    // Only in the depth-write and colour-material states.
    kEchoCharacter
};

const int kLineDirectiveMaxDigits = 255;

[[noreturn]] void OutOfDynamicMemory(const char* where)
{
    fprintf(stderr, "out of dynamic memory in %s\n", where);
    exit(2);
}

inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsIdentifierStart(unsigned char c)
{
    return IsLetter(c) || c == '_' || c == '#';
}
inline bool IsIdentifierChar(unsigned char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}
inline bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}
inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Every matcher gets a pointer into a NUL-terminated buffer and returns the
// length of its match at that point, 0 for none.

size_t MatchLiteral(const char* p, const char* text)
{
    size_t i = 0;
    for (; text[i] != 0; i++)
    {
        const unsigned char c = p[i];
        if (c == 0)
            return 0;
        if (text[i] == ' ' ? c != ' ' : LowerAscii(c) != LowerAscii(text[i]))
            return 0;
    }
    // The word may go on after the match. "Cullx" is still not read as "Cull" in the default
    // state, because the identifier rule matches five characters against four.
    return i;
}

size_t MatchColorMask(const char* p)
{
    size_t i = 0;
    // strchr also finds the terminating NUL of its string, so without the first test the loop
    // would run past the end of the text.
    while (p[i] != 0 && strchr("RGBA0rgba", p[i]) != nullptr)
        i++;
    return i;
}

size_t MatchIdentifier(const char* p)
{
    if (!IsIdentifierStart(p[0]))
        return 0;
    size_t i = 1;
    while (IsIdentifierChar(p[i]))
        i++;
    return i;
}

size_t MatchPropertyName(const char* p)
{
    if (p[0] != '[')
        return 0;
    const size_t name = MatchIdentifier(p + 1);
    // Blanks inside the brackets are no match: "[_Color]" gives 8, while "[ _Color]" gives 0 and
    // its '[' is read as a single character.
    if (name == 0 || p[1 + name] != ']')
        return 0;
    return name + 2;
}

// No exponent: "1e5" is the number 1 and the identifier "e5".
size_t MatchNumber(const char* p)
{
    // A minus sign belongs to the number if a digit, or a point and a digit, follows; otherwise
    // the result is 0 and '-' becomes a token of its own. "5." has length 2 and "-.5" length 3.
    size_t i = p[0] == '-' ? 1 : 0;
    if (IsDigit(p[i]))
    {
        while (IsDigit(p[i]))
            i++;
        if (p[i] == '.')
        {
            i++;
            while (IsDigit(p[i]))
                i++;
        }
        return i;
    }
    if (p[i] == '.' && IsDigit(p[i + 1]))
    {
        i++;
        while (IsDigit(p[i]))
            i++;
        return i;
    }
    return 0;
}

size_t MatchString(const char* p)
{
    if (p[0] != '"')
        return 0;
    // There are no escapes: the next quote ends the string, even on a later line. Without a
    // closing quote the opening one is returned as a single character.
    const char* close = strchr(p + 1, '"');
    return close != nullptr ? static_cast<size_t>(close - p) + 1 : 0;
}

size_t MatchBlanks(const char* p)
{
    size_t i = 0;
    while (IsBlank(p[i]))
        i++;
    return i;
}

size_t MatchLineComment(const char* p)
{
    if (p[0] != '/' || p[1] != '/')
        return 0;
    size_t i = 2;
    while (p[i] != 0 && p[i] != '\n' && p[i] != '\r')
        i++;
    return i;
}

// "\r\n" and "\n\r" are one line break each, as are "\r" and "\n" alone.
size_t MatchLineBreak(const char* p)
{
    if (p[0] != '\r' && p[0] != '\n')
        return 0;
    if ((p[1] == '\r' || p[1] == '\n') && p[1] != p[0])
        return 2;
    return 1;
}

size_t MatchShared(int rule, const char* p)
{
    switch (rule)
    {
    case kSharedPropertyName: return MatchPropertyName(p);
    case kSharedNumber: return MatchNumber(p);
    case kSharedLineDirective: return MatchLiteral(p, "#line");
    case kSharedIdentifier: return MatchIdentifier(p);
    case kSharedString: return MatchString(p);
    case kSharedBlanks: return MatchBlanks(p);
    case kSharedLineComment: return MatchLineComment(p);
    case kSharedLineBreak: return MatchLineBreak(p);
    case kSharedBlockComment: return MatchLiteral(p, "/*");
    default: return 1;
    }
}

size_t MatchWord(const WordRule& rule, const char* p)
{
    switch (rule.kind)
    {
    case kWordColorMask: return MatchColorMask(p);
    case kWordBracketedName: return MatchPropertyName(p);
    default: return MatchLiteral(p, rule.text);
    }
}

void AdvanceLine()
{
    if (yylineno < INT_MAX)
        yylineno++;
}

// The copy belongs to whoever takes the token and is released with FreeTokenText.
char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr)
        OutOfDynamicMemory("yylex()");
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void SetTokenText(const char* text, size_t length)
{
    s_TokenText.assign(text, length);
    yytext = s_TokenText.c_str();
    yyleng = length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

// Out-of-range values follow strtof (infinity or zero) but without its locale:
// a shader must read the same whatever LC_NUMERIC the process runs under.
float ConvertNumber(const char* text, size_t length)
{
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(text, text + length, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
    {
        const bool negative = text[0] == '-';
        const char* digits = text + (negative ? 1 : 0);
        // from_chars reports too large and too small alike, so the digits before the point decide.
        // All zeros there mean the number was too small, anything else too large: a 1 with 40
        // zeros becomes infinity, while "0." with 60 zeros and a 1 becomes 0.
        bool integerPartZero = true;
        for (; digits < text + length && *digits != '.'; digits++)
            if (*digits != '0')
                integerPartZero = false;
        value = integerPartZero ? 0.0f : HUGE_VALF;
        if (negative)
            value = -value;
    }
    return value;
}

// "RGB" gives 8 + 4 + 2 = 14 and "RGBA" 15. A repeated letter changes nothing, and "0" adds no
// bit.
int ColorMaskValue(const char* text, size_t length)
{
    int mask = 0;
    for (size_t i = 0; i < length; i++)
    {
        switch (LowerAscii(text[i]))
        {
        case 'a': mask |= 1; break;
        case 'b': mask |= 2; break;
        case 'g': mask |= 4; break;
        case 'r': mask |= 8; break;
        default: break;
        }
    }
    return mask;
}

// "#line": the line number becomes the digits that follow (blanks and tabs
// skipped); the first other character is consumed. Longer digit runs than a
// line could hold saturate instead of overflowing.
void ReadLineDirective()
{
    int value = 0;
    int digits = 0;
    for (;;)
    {
        const int c = yyinput();
        if (IsBlank(c))
            continue;
        if (!IsDigit(c))
            break;
        if (digits < kLineDirectiveMaxDigits)
        {
            digits++;
            const int d = c - '0';
            // The test comes before the multiplication, which could overflow. With a 32-bit int,
            // 214748364 followed by 7 still fits and gives INT_MAX exactly, while 8 saturates.
            value = value > (INT_MAX - d) / 10 ? INT_MAX : value * 10 + d;
        }
    }
    yylineno = value;
}

// Reads up to and including "*/", counting lines. A "\r" swallows the
// character after it (so "\r\n" counts once), counting it too when it is
// another "\r". Returns false when the input ends first.
bool SkipBlockComment()
{
    // The star of the opening was consumed with the match, so a slash right after it does not
    // close the comment.
    bool afterStar = false;
    for (;;)
    {
        const int c = yyinput();
        if (c == 0)
            return false;
        if (afterStar && c == '/')
            return true;
        // Set anew for each character, so a run of stars before the slash still closes the
        // comment.
        afterStar = c == '*';
        if (c == '\n')
        {
            AdvanceLine();
        }
        else if (c == '\r')
        {
            AdvanceLine();
            const int next = yyinput();
            if (next == 0)
                return false;
            if (next == '\r')
                AdvanceLine();
        }
    }
}

int ApplyWordRule(const WordRule& rule, const char* text, size_t length)
{
    if (rule.matrixReturn >= 0)
        s_MatrixReturnState = static_cast<LexerStartState>(rule.matrixReturn);

    // The kind is tested before the value: the mask rule carries the value 0, which would
    // otherwise replace the computed mask.
    if (rule.kind == kWordColorMask)
        yylval.ival = ColorMaskValue(text, length);
    else if (rule.kind == kWordBracketedName)
        yylval.str = CopyText(text + 1, length - 2);
    else if (rule.value != kNoTokenValue)
        yylval.ival = rule.value;

    if (rule.next == kLexToReturnState)
        s_State = s_MatrixReturnState;
    else if (rule.next != kLexStay)
        s_State = static_cast<LexerStartState>(rule.next);
    return rule.token;
}

// Returns the token, or -1 when the match is skipped.
int ApplySharedRule(int rule, const char* text, size_t length)
{
    switch (rule)
    {
    case kSharedPropertyName: yylval.str = CopyText(text + 1, length - 2); return PROPERTY_NAME;
    case kSharedNumber: yylval.fval = ConvertNumber(text, length); return NUMBER;
    case kSharedLineDirective: ReadLineDirective(); return -1;
    case kSharedIdentifier: yylval.str = CopyText(text, length); return IDENTIFIER;
    case kSharedString: yylval.str = CopyText(text + 1, length - 2); return STRING;
    case kSharedLineBreak: AdvanceLine(); return -1;
    case kSharedBlockComment:
        if (SkipBlockComment())
            return -1;
        // yytext still holds the comment's opening here and yylineno the last line reached, so the
        // report quotes these. The input is used up, and further yylex calls on this text return
        // the end too.
        yyerror("unterminated comment");
        return kEndOfInput;
    // The cast keeps bytes above 127 positive; as a negative char they would count as a skipped
    // match in yylex.
    case kSharedAnyCharacter: return static_cast<unsigned char>(text[0]);
    case kEchoCharacter: fwrite(text, 1, 1, stdout); return -1;
    default: return -1;
    }
}
} // namespace

bool SetupLexer(const char* text, bool keepState)
{
    if (s_SavedCount >= kMaxLexerIncludeDepth)
    {
        printf_console("Unable to open new include file... Maximum include depth level is %d\n", kMaxLexerIncludeDepth);
        return false;
    }
    if (text == nullptr)
        text = "";

    const size_t length = strlen(text);
    // Keeps length + 2 from wrapping round to a small allocation.
    if (length > SIZE_MAX - 2)
        OutOfDynamicMemory("yy_scan_bytes()");
    char* copy = static_cast<char*>(malloc(length + 2));
    if (copy == nullptr)
        OutOfDynamicMemory("yy_scan_bytes()");
    memcpy(copy, text, length);
    copy[length] = 0;
    copy[length + 1] = 0;
    ScanBuffer* buffer = static_cast<ScanBuffer*>(malloc(sizeof(ScanBuffer)));
    if (buffer == nullptr)
        OutOfDynamicMemory("yy_scan_buffer()");
    buffer->text = copy;
    buffer->position = 0;

    s_Saved[s_SavedCount++] = SavedInput{s_Current, s_State, yylineno};
    s_Current = buffer;
    yylineno = 1;
    // With keepState the text starts in the state of the text it interrupts; TearDownLexer
    // restores that state in either case.
    if (!keepState)
        s_State = kLexDefault;
    return true;
}

void TearDownLexer()
{
    // An extra call without a matching SetupLexer does nothing.
    if (s_SavedCount == 0)
        return;
    if (s_Current != nullptr)
    {
        free(s_Current->text);
        free(s_Current);
    }
    const SavedInput& saved = s_Saved[--s_SavedCount];
    s_Current = saved.buffer;
    yylineno = saved.line;
    s_State = saved.state;
}

// Does not touch yytext or count lines, so ReadLineDirective and SkipBlockComment keep yylineno
// right themselves. At the NUL the position stays put, and repeated calls go on returning 0.
int yyinput()
{
    if (s_Current == nullptr)
        return 0;
    const unsigned char c = s_Current->text[s_Current->position];
    if (c == 0)
        return 0;
    s_Current->position++;
    return c;
}

int yylex()
{
    for (;;)
    {
        // Without a text there is nothing to read: standard input is no shader source.
        if (s_Current == nullptr || s_Current->text[s_Current->position] == 0)
        {
            SetTokenText("", 0);
            return kEndOfInput;
        }

        const char* p = s_Current->text + s_Current->position;
        const StateRules& rules = GetStateRules(s_State);
        size_t bestLength = 0;
        const WordRule* bestWord = nullptr;
        int bestShared = -1;

        // Strictly longer matches win, so on a tie the rule listed first keeps it.
        for (const WordRule& rule : rules.words)
        {
            const size_t length = MatchWord(rule, p);
            if (length > bestLength)
            {
                bestLength = length;
                bestWord = &rule;
            }
        }
        // The words were tried first, so a keyword beats an identifier of the same length: in the
        // default state "Cull" is a keyword and "Culling" an identifier.
        if (rules.sharedRules)
        {
            for (int rule = 0; rule < kSharedRuleCount; rule++)
            {
                const size_t length = MatchShared(rule, p);
                if (length > bestLength)
                {
                    bestLength = length;
                    bestWord = nullptr;
                    bestShared = rule;
                }
            }
        }
        else
        {
            const size_t blanks = MatchBlanks(p);
            const size_t lineBreak = MatchLineBreak(p);
            if (blanks > bestLength)
            {
                bestLength = blanks;
                bestWord = nullptr;
                bestShared = kSharedBlanks;
            }
            if (lineBreak > bestLength)
            {
                bestLength = lineBreak;
                bestWord = nullptr;
                bestShared = kSharedLineBreak;
            }
            // One character is consumed even without a match; otherwise the loop would never move
            // on.
            if (bestLength == 0)
            {
                bestLength = 1;
                bestShared = kEchoCharacter;
            }
        }

        // Position and token text are set before the rule is applied: the line directive and the
        // block comment read on through yyinput from behind the match, and yyerror quotes yytext.
        s_Current->position += bestLength;
        SetTokenText(p, bestLength);
        const int token =
            bestWord != nullptr ? ApplyWordRule(*bestWord, p, bestLength) : ApplySharedRule(bestShared, p, bestLength);
        if (token >= 0)
            return token;
    }
}

void FreeTokenText(char* text)
{
    // Pairs with the malloc in CopyText; null is allowed.
    free(text);
}

LexerStartState GetLexerStartState()
{
    return s_State;
}

int GetLexerIncludeDepth()
{
    return s_SavedCount;
}
} // namespace Facetlang

/*
 * Reads and writes a text format of timed touch and tilt records. Loading checks the file, reads
 * it whole and hands it to Parser, which goes line by line, splits each line into tokens and
 * appends one event per record. Parser carries the header flag, the last time and the fingers that
 * are down from line to line, so records are judged in the order they stand. Any parse failure
 * clears the events and leaves a message with the line number, so a caller gets the whole replay
 * or nothing. WriteInputReplay produces the same format from events.
 */
#include "Runtime/Input/InputReplay.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kHeader[] = "torvu-input-replay";
const int kVersion = 1;
const size_t kMaxLineLength = 1024;
const size_t kMaxFileSize = 16 * 1024 * 1024;
const size_t kMaxRecords = 1000000;
const double kMaxCoordinate = 1e6;
const double kMaxTilt = 1000.0;
const int kMaxTapCount = 1000;
// A touch record has at most 7 fields. The spare slot lets a record with one too many reach
// ParseTouch, which answers with the expected layout.
const size_t kMaxTokens = 8;

// The position in this list is the phase number. It must agree with the iphone::kTouch constants,
// which ParseTouch compares against the result of ParsePhase.
const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

// A piece of the line being parsed, from begin up to but not including end. It points into the
// caller's text and has no terminating zero, so string functions that look for one can't be used
// on it.
struct Token
{
    const char* begin;
    const char* end;

    bool Is(const char* text) const
    {
        const size_t length = std::strlen(text);
        return static_cast<size_t>(end - begin) == length && std::memcmp(begin, text, length) == 0;
    }
};

// Plain decimals only: from_chars would also take "inf" and "nan". It
// refuses a leading plus itself.
bool ParseDouble(const Token& token, double& value)
{
    for (const char* c = token.begin; c != token.end; ++c)
    {
        if (!((*c >= '0' && *c <= '9') || *c == '-' || *c == '+' || *c == '.' || *c == 'e' || *c == 'E'))
            return false;
    }
    const std::from_chars_result result = std::from_chars(token.begin, token.end, value);
    // The whole token must be used up, so "1-2" is refused although its start is a number. A value
    // out of range, such as 1e999, comes back as an error from from_chars.
    return result.ec == std::errc() && result.ptr == token.end && std::isfinite(value);
}

template<class Integer>
bool ParseInteger(const Token& token, Integer& value)
{
    // For an unsigned type from_chars refuses a minus sign, so a negative finger fails instead of
    // wrapping round to a large number.
    const std::from_chars_result result = std::from_chars(token.begin, token.end, value);
    return result.ec == std::errc() && result.ptr == token.end;
}

int ParsePhase(const Token& token)
{
    for (int phase = 0; phase < 5; phase++)
    {
        if (token.Is(kPhaseNames[phase]))
            return phase;
    }
    return -1;
}

// Parses one text into the replay it was given. Its state starts fresh with the object and is not
// reset by Parse, so each text needs a new Parser.
class Parser
{
public:
    Parser(InputReplay& replay, std::string& error)
        : m_Replay(replay)
        , m_Error(error)
    {
    }

    bool Parse(const char* text, size_t size)
    {
        if (size > kMaxFileSize)
            return Fail(0, "the replay is larger than 16 MiB");
        int lineNumber = 0;
        size_t position = 0;
        while (position < size)
        {
            lineNumber++;
            const char* lineStart = text + position;
            const void* newline = std::memchr(lineStart, '\n', size - position);
            // The last line may lack a newline; it then runs to the end of the text, and position
            // lands exactly on size.
            const size_t lineLength = newline != nullptr
                                          ? static_cast<size_t>(static_cast<const char*>(newline) - lineStart)
                                          : size - position;
            position += lineLength + (newline != nullptr ? 1 : 0);
            // Measured before comments are cut off, so a long comment counts towards the limit as
            // well.
            if (lineLength > kMaxLineLength)
                return Fail(lineNumber, "the line is longer than 1024 bytes");
            if (!ParseLine(lineStart, lineStart + lineLength, lineNumber))
                return false;
        }
        if (!m_SeenHeader)
            return Fail(lineNumber, "the replay has no \"torvu-input-replay 1\" header");
        return true;
    }

private:
    bool Fail(int line, const std::string& what)
    {
        // Events parsed before the failure are dropped along with the bad one.
        m_Error = "line " + std::to_string(line) + ": " + what;
        m_Replay.events.clear();
        return false;
    }

    bool ParseLine(const char* begin, const char* end, int line)
    {
        const char* comment = static_cast<const char*>(std::memchr(begin, '#', static_cast<size_t>(end - begin)));
        // Moving the end cuts the comment off, so a line with nothing but a comment has no tokens
        // and is skipped below.
        if (comment != nullptr)
            end = comment;

        Token tokens[kMaxTokens];
        size_t count = 0;
        const char* c = begin;
        while (c != end)
        {
            // A carriage return counts as a blank, so files with Windows line endings parse the
            // same way.
            if (*c == ' ' || *c == '\t' || *c == '\r')
            {
                ++c;
                continue;
            }
            if (count == kMaxTokens)
                return Fail(line, "too many fields");
            tokens[count].begin = c;
            while (c != end && *c != ' ' && *c != '\t' && *c != '\r')
                ++c;
            tokens[count].end = c;
            count++;
        }
        if (count == 0)
            return true;

        // The first line with any tokens must be the header; blank lines and comments may come
        // before it.
        if (!m_SeenHeader)
        {
            int version = 0;
            if (count != 2 || !tokens[0].Is(kHeader) || !ParseInteger(tokens[1], version))
                return Fail(line, "expected the header \"torvu-input-replay 1\"");
            if (version != kVersion)
                return Fail(line, "version " + std::to_string(version) + " is not supported");
            m_SeenHeader = true;
            return true;
        }

        // Checked before the record is parsed, so exactly 1000000 records are accepted and the
        // next one fails.
        if (m_Replay.events.size() == kMaxRecords)
            return Fail(line, "more than 1000000 records");

        InputReplayEvent event;
        event.line = line;
        if (!ParseDouble(tokens[0], event.time) || event.time < 0.0)
            return Fail(line, "the time must be a non-negative decimal number");
        // Equal times are allowed, so several fingers can act at the same moment. For the first
        // record the comparison is with 0.
        if (event.time < m_LastTime)
            return Fail(line, "the time goes backwards");

        if (count >= 2 && tokens[1].Is("touch"))
        {
            if (!ParseTouch(tokens, count, event, line))
                return false;
        }
        else if (count >= 2 && tokens[1].Is("tilt"))
        {
            if (!ParseTilt(tokens, count, event, line))
                return false;
        }
        else
            return Fail(line, "expected \"touch\" or \"tilt\" after the time");

        m_LastTime = event.time;
        // Added only after every check has passed. A line "0.5 touch 1 began 10 20 1" becomes time
        // 0.5, finger 1, phase 0, position (10, 20) and tap count 1.
        m_Replay.events.push_back(event);
        return true;
    }

    // Checks the fields first and then the finger's place in its sequence: it must begin, may move
    // or rest, and must end or be cancelled before it can begin again. Without the tap count the
    // event keeps the count it was created with.
    bool ParseTouch(const Token* tokens, size_t count, InputReplayEvent& event, int line)
    {
        if (count != 6 && count != 7)
            return Fail(line, "expected <time> touch <finger> <phase> <x> <y> [<tap count>]");
        event.kind = InputReplayEvent::kTouch;
        if (!ParseInteger(tokens[2], event.finger))
            return Fail(line, "the finger must be a number from 0 to 18446744073709551615");
        event.phase = ParsePhase(tokens[3]);
        if (event.phase < 0)
            return Fail(line, "the phase must be began, moved, stationary, ended or cancelled");
        double x, y;
        // The range is checked on the doubles, before they are narrowed to float.
        if (!ParseDouble(tokens[4], x) || !ParseDouble(tokens[5], y) || std::fabs(x) > kMaxCoordinate ||
            std::fabs(y) > kMaxCoordinate)
            return Fail(line, "the position must be two decimal numbers of at most 1e6");
        event.x = static_cast<float>(x);
        event.y = static_cast<float>(y);
        if (count == 7 &&
            (!ParseInteger(tokens[6], event.tapCount) || event.tapCount < 0 || event.tapCount > kMaxTapCount))
            return Fail(line, "the tap count must be a number from 0 to 1000");

        const bool down = m_DownFingers.count(event.finger) != 0;
        if (event.phase == iphone::kTouchBegan)
        {
            if (down)
                return Fail(line, "finger " + std::to_string(event.finger) + " begins while it is down");
            m_DownFingers.insert(event.finger);
        }
        else
        {
            if (!down)
                return Fail(line, "finger " + std::to_string(event.finger) + " is not down");
            // Moved and stationary leave the finger in the set. Fingers still down when the text
            // ends are accepted.
            if (event.phase == iphone::kTouchEnded || event.phase == iphone::kTouchCanceled)
                m_DownFingers.erase(event.finger);
        }
        return true;
    }

    bool ParseTilt(const Token* tokens, size_t count, InputReplayEvent& event, int line)
    {
        if (count != 5)
            return Fail(line, "expected <time> tilt <x> <y> <z>");
        event.kind = InputReplayEvent::kTilt;
        double values[3];
        for (int i = 0; i < 3; i++)
        {
            // The tokens start at 2 because 0 is the time and 1 the word "tilt".
            if (!ParseDouble(tokens[2 + i], values[i]) || std::fabs(values[i]) > kMaxTilt)
                return Fail(line, "the tilt must be three decimal numbers of at most 1000");
        }
        event.acceleration =
            Vector3f(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]));
        return true;
    }

    InputReplay& m_Replay;
    std::string& m_Error;
    bool m_SeenHeader = false;
    double m_LastTime = 0.0;
    std::set<uint64_t> m_DownFingers;
};

// Without a given precision to_chars writes the shortest text that reads back as the same value
// and ignores the locale, so the decimal separator is a point. The 64 bytes are ample for that
// form, which is why the result's error code is not looked at.
void AppendNumber(std::string& text, double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, result.ptr);
}

// A separate overload keeps floats short: 0.1f is written as 0.1, whereas widened to double it
// would come out as 0.10000000149011612.
void AppendNumber(std::string& text, float value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, result.ptr);
}
} // namespace

bool ParseInputReplay(const char* text, size_t size, InputReplay& replay, std::string& error)
{
    replay.events.clear();
    error.clear();
    Parser parser(replay, error);
    return parser.Parse(text, size);
}

// Goes from the cheapest check to the full parse, and each failure gets a message naming the path.
// The error text is written only on failure, so the return value is what tells success.
bool ReadInputReplayFile(const std::string& path, InputReplay& replay, std::string& error)
{
    replay.events.clear();
    const std::string named = "The input replay '" + path + "'";
    // Checked before opening: a named pipe would hold the player at start-up,
    // and an unreadable file must not pass for an empty one.
    const FileReadCheck check = CheckFileReadable(path);
    switch (check.problem)
    {
    case kFileMissing: error = named + " does not exist."; return false;
    case kFileIsDirectory: error = named + " is a folder, not a file."; return false;
    case kFileNotRegular: error = named + " is not a regular file."; return false;
    case kFileUnreadable: error = named + " can't be read: " + std::strerror(check.error); return false;
    case kFileReadable: break;
    }
    if (check.size == 0)
    {
        error = named + " is empty.";
        return false;
    }
    // Tested before reading, so that an oversized file is not loaded into memory. Parser tests the
    // size again for text that did not come through here.
    if (static_cast<std::uint64_t>(check.size) > kMaxFileSize)
    {
        error = named + " is larger than 16 MiB.";
        return false;
    }
    std::string text;
    if (!ReadStringFromFile(&text, path))
    {
        error = named + " can't be read.";
        return false;
    }
    // The parser's message is kept apart so that it can be put after the file's name.
    std::string parseError;
    if (!ParseInputReplay(text.data(), text.size(), replay, parseError))
    {
        error = named + " is not valid: " + parseError;
        return false;
    }
    return true;
}

// Does the same as ReadInputReplayFile but passes the message to ErrorString instead of returning
// it.
bool LoadInputReplay(const std::string& path, InputReplay& replay)
{
    std::string error;
    if (ReadInputReplayFile(path, replay, error))
        return true;
    ErrorString(error);
    return false;
}

// Writes the header, then one line per event in the order they stand, without sorting or checking.
// The tap count is written for every touch, although the parser treats it as optional.
std::string WriteInputReplay(const InputReplay& replay)
{
    std::string text = std::string(kHeader) + " " + std::to_string(kVersion) + "\n";
    for (const InputReplayEvent& event : replay.events)
    {
        AppendNumber(text, event.time);
        if (event.kind == InputReplayEvent::kTouch)
        {
            text += " touch ";
            text += std::to_string(event.finger);
            text += ' ';
            text += GetTouchPhaseName(event.phase);
            text += ' ';
            AppendNumber(text, event.x);
            text += ' ';
            AppendNumber(text, event.y);
            text += ' ';
            text += std::to_string(event.tapCount);
        }
        else
        {
            text += " tilt ";
            AppendNumber(text, event.acceleration.x);
            text += ' ';
            AppendNumber(text, event.acceleration.y);
            text += ' ';
            AppendNumber(text, event.acceleration.z);
        }
        text += '\n';
    }
    return text;
}

const char* GetTouchPhaseName(int phase)
{
    // An unknown phase gives an empty string rather than null, so the result can be appended
    // without a check.
    return phase >= 0 && phase < 5 ? kPhaseNames[phase] : "";
}

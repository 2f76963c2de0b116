/*
 * Reads single JSON values into C++ types and reports the ones that do not fit. Each reader checks
 * the JSON type first and then the range or content, and passes a mistake to Fail together with
 * the field's name. Callers should use the output only after a true result, since Name fills it
 * before its last checks.
 */
#include "Tools/DataBuilder/JsonFields.h"

#include <algorithm>
#include <cmath>

#include "Tools/DataBuilder/ObjectFields.h"

namespace
{
using Json = nlohmann::json;
} // namespace

std::string JoinKeys(const std::vector<std::string>& keys)
{
    std::string list;
    for (const std::string& key : keys)
        list += (list.empty() ? "" : ", ") + key;
    return list;
}

bool JsonFieldReader::Expected(const Json& value, const std::string& field, const std::string& what)
{
    // Names both the wanted and the actual type, so the message is enough to find the mistake.
    return Fail(field, "expected " + what + ", got " + DescribeJsonType(value));
}

bool JsonFieldReader::KnownKeys(const Json& object, const std::string& below, const std::vector<std::string>& keys)
{
    // Stops at the first key that is not listed; missing keys are not noticed here.
    for (const auto& item : object.items())
    {
        if (std::find(keys.begin(), keys.end(), item.key()) == keys.end())
            return Fail(below + item.key(), "unknown key (the keys are " + JoinKeys(keys) + ")");
    }
    return true;
}

bool JsonFieldReader::Boolean(const Json& value, const std::string& field, bool& out)
{
    if (!value.is_boolean())
        return Expected(value, field, "true or false");
    out = value.get<bool>();
    return true;
}

bool JsonFieldReader::Number(const Json& value, const std::string& field, double low, double high, float& out)
{
    if (!value.is_number())
        return Expected(value, field, "a number");
    const double number = value.get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(number >= low && number <= high))
        return Fail(field, value.dump() + " is outside " + BoundText(low) + " to " + BoundText(high));
    out = static_cast<float>(number);
    return true;
}

bool JsonFieldReader::Whole(const Json& value, const std::string& field, std::int64_t low, std::int64_t high,
                            std::int64_t& out)
{
    // A number written as 3.0 counts as whole, 3.5 does not.
    const bool whole = value.is_number_integer() ||
                       (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>());
    if (!whole)
        return Expected(value, field, "a whole number");
    const double number = value.get<double>();
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high)))
        return Fail(field, value.dump() + " is outside " + std::to_string(low) + " to " + std::to_string(high));
    out = static_cast<std::int64_t>(number);
    return true;
}

bool JsonFieldReader::Name(const Json& value, const std::string& field, std::string& out)
{
    if (!value.is_string())
        return Expected(value, field, "a string");
    out = value.get<std::string>();
    if (out.empty())
        return Fail(field, "the name is empty");
    // A JSON string can carry one through an escape, and code reading the name as a C string would
    // stop there.
    if (out.find('\0') != std::string::npos)
        return Fail(field, "the name holds a NUL character");
    return true;
}

std::string JsonFieldReader::BoundText(double bound) const
{
    // Shows the limit at the precision of a float.
    if (m_Bounds == kFloatBounds)
        return Json(static_cast<float>(bound)).dump();
    // Prints 100 rather than 100.0; the size limit keeps the cast within the range of long long.
    if (bound == std::floor(bound) && std::fabs(bound) < 1e15)
        return std::to_string(static_cast<long long>(bound));
    return Json(bound).dump();
}

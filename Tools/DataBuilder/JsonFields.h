#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The typed reading every reader of a content file shares (scene
// descriptions, rig and clip files, the level table, a level's settings).
// Each reader derives from it and says in Fail where in its file a mistake
// lies; the field is the path below that place ("clips.Wave.length",
// "bones[0].name"). So the mistakes of every file read alike: "expected a
// number, got a string", "601 is outside 0 to 600", "unknown key (the keys
// are ...)".
class JsonFieldReader
{
public:
    // How a number's bounds are written in "601 is outside LOW to HIGH": as
    // numbers ("0", "0.5") or as the floats the value is kept in ("0.0").
    enum BoundStyle
    {
        kNumberBounds,
        kFloatBounds,
    };

    explicit JsonFieldReader(BoundStyle bounds = kNumberBounds)
        : m_Bounds(bounds)
    {
    }
    virtual ~JsonFieldReader() = default;

    // Keeps the mistake at `field`; always false.
    virtual bool Fail(const std::string& field, const std::string& message) = 0;

    // "expected WHAT, got <what the value is>" at `field`; always false.
    bool Expected(const nlohmann::json& value, const std::string& field, const std::string& what);
    // Every key of the object is one of `keys`; otherwise "unknown key (the
    // keys are ...)" at `below` followed by the key.
    bool KnownKeys(const nlohmann::json& object, const std::string& below, const std::vector<std::string>& keys);

    bool Boolean(const nlohmann::json& value, const std::string& field, bool& out);
    // A number from `low` to `high`.
    bool Number(const nlohmann::json& value, const std::string& field, double low, double high, float& out);
    // A whole number (2.0 is one) from `low` to `high`.
    bool Whole(const nlohmann::json& value, const std::string& field, std::int64_t low, std::int64_t high,
               std::int64_t& out);
    // A text naming something: not empty, no NUL. Readers whose names obey
    // more rules say so here.
    virtual bool Name(const nlohmann::json& value, const std::string& field, std::string& out);

    // The field `key` of `object`, which must give it (`missing` says so
    // otherwise), read into `out` as its type says: bool, float (with the
    // bounds), std::int64_t (with the bounds) or std::string (a name).
    template<class T, class... Bounds>
    bool Required(const nlohmann::json& object, const char* key, const std::string& field, const std::string& missing,
                  T& out, Bounds... bounds)
    {
        if (!object.contains(key))
            return Fail(field, missing);
        return Read(object[key], field, out, bounds...);
    }
    // The same for a field the object may leave out: `out` then keeps its
    // default.
    template<class T, class... Bounds>
    bool Optional(const nlohmann::json& object, const char* key, const std::string& field, T& out, Bounds... bounds)
    {
        return !object.contains(key) || Read(object[key], field, out, bounds...);
    }

private:
    bool Read(const nlohmann::json& value, const std::string& field, bool& out) { return Boolean(value, field, out); }
    bool Read(const nlohmann::json& value, const std::string& field, float& out, double low, double high)
    {
        return Number(value, field, low, high, out);
    }
    bool Read(const nlohmann::json& value, const std::string& field, std::int64_t& out, std::int64_t low,
              std::int64_t high)
    {
        return Whole(value, field, low, high, out);
    }
    bool Read(const nlohmann::json& value, const std::string& field, std::string& out)
    {
        return Name(value, field, out);
    }
    std::string BoundText(double bound) const;

    BoundStyle m_Bounds;
};

// "a, b, c".
std::string JoinKeys(const std::vector<std::string>& keys);

/*
 * Turns JSON field values into the bytes of the engine's serialized form. A walk guided by a type
 * tree reads the old bytes and builds new ones in step, taking each field either from the JSON or,
 * where the JSON doesn't name it, from the old data. For a whole object, the old bytes are written
 * out first, rewritten, then read back into it, so fields the description leaves out keep their
 * values. A single value has no old data, and what it leaves out becomes zero. The first error
 * stops the walk and is handed back with the path of its field.
 */
#include "Tools/DataBuilder/ObjectFields.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/DataBuilder/EnumeratedFields.h"

namespace
{
// Trees from Transfer are shallow; this only stops a runaway walk.
const int kMaxDepth = 64;
// More elements than any description has a use for; a larger list is a
// mistake, and it would size the data before anything else checked it.
const size_t kMaxListLength = 1 << 20;

// Reads an object's existing data; absent (null) where new data starts from
// zeros.
struct Cursor
{
    // The bytes belong to the caller and must outlive the walk. `position` moves on past every
    // field, replaced or kept, since the next field is found only by where the last one ended.
    const std::uint8_t* data;
    size_t size;
    size_t position;
};

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string ChildNames(const TypeTree& node)
{
    // Builds the comma-separated list that error messages show, in the tree's order, which is also
    // the order a positional list of values must follow.
    std::string names;
    for (const TypeTree& child : node.m_Children)
        names += (names.empty() ? "" : ", ") + child.m_FieldName;
    return names;
}

bool IsReferenceNode(const TypeTree& node)
{
    // The two children are the pair of 32-bit words that Reference reads as one block. A PPtr node
    // with another number of children is walked as an ordinary composite instead.
    return StartsWith(node.m_TypeName, "PPtr<") && node.m_Children.size() == 2 && node.m_IsArray == 0;
}

// ColorRGBA32: one unsigned 32-bit word holding the four channel bytes.
bool IsPackedColorNode(const TypeTree& node)
{
    if (node.m_TypeName != "ColorRGBA" || node.m_Children.size() != 1)
        return false;
    const TypeTree& word = node.m_Children.front();
    return word.m_IsArray == 0 && word.m_Children.empty() && word.m_ByteSize == 4 && word.m_TypeName == "UInt32";
}

// Walks one type tree, with `in` and `write` choosing what happens to each field. With old data
// and `write` set, values are copied or replaced; with null `in` they start from zeros; with
// `write` off the old data is only passed over and the output doesn't grow. Each step must consume
// exactly the bytes the tree describes, or every later field would be read from the wrong place.
class Rewriter
{
public:
    Rewriter(FieldReferenceResolver& resolver, FieldError& error, int classID = -1)
        : m_Resolver(resolver)
        , m_Error(error)
        , m_ClassID(classID)
    {
    }

    // Holds a partial result after a failure, so it is to be used only once Node has returned true
    // for the root.
    std::vector<std::uint8_t> m_Output;

    // Walks `node` over the old data (`in`, or zeros when null), writing
    // either the old value or the one `value` gives when `write` is set.
    bool Node(const TypeTree& node, const nlohmann::json* value, Cursor* in, bool write, const std::string& path,
              int depth)
    {
        if (depth > kMaxDepth)
            return Internal(path, "the field is nested too deeply");
        bool done;
        // The order of these tests matters: an array node and a reference node both have children,
        // and would otherwise be walked field by field as composites.
        if (node.m_IsArray != 0)
            done = Array(node, value, in, write, path, depth);
        else if (IsReferenceNode(node))
            done = Reference(node, value, in, write, path);
        else if (node.m_Children.empty())
            done = Leaf(node, value, in, write, path);
        else
            done = Composite(node, value, in, write, path, depth);
        if (!done)
            return false;
        // Alignment follows the field's bytes, and input and output are rounded up separately
        // because a replaced list or string can leave them at different offsets. Rounding goes to
        // the next multiple of four: 5 becomes 8, and 8 stays 8. The added output bytes are zero.
        if ((node.m_MetaFlags & kAlignBytesFlag) != 0)
        {
            if (in != nullptr)
                in->position = (in->position + 3) & ~static_cast<size_t>(3);
            if (write)
                m_Output.resize((m_Output.size() + 3) & ~static_cast<size_t>(3), 0);
        }
        return true;
    }

    bool Fail(const std::string& path, const std::string& message)
    {
        // Returns false so that a caller can fail in one statement. Each level passes that false
        // straight up, so the path and message of the innermost failure are the ones reported.
        m_Error.field = path;
        m_Error.message = message;
        return false;
    }

private:
    bool Internal(const std::string& path, const std::string& what)
    {
        // For mismatches between the tree and the stored bytes, as opposed to mistakes in the
        // description.
        return Fail(path, "the class's stored data does not follow its type tree (" + what + ")");
    }

    bool Take(Cursor* in, void* bytes, size_t count, const std::string& path)
    {
        // Without old data each value reads as zero, which also makes an array's count zero and a
        // reference null.
        if (in == nullptr)
        {
            std::memset(bytes, 0, count);
            return true;
        }
        if (count > in->size - in->position)
            return Internal(path, "the data ends early");
        std::memcpy(bytes, in->data + in->position, count);
        in->position += count;
        return true;
    }

    void Put(const void* bytes, size_t count)
    {
        const std::uint8_t* begin = static_cast<const std::uint8_t*>(bytes);
        m_Output.insert(m_Output.end(), begin, begin + count);
    }

    bool Array(const TypeTree& node, const nlohmann::json* value, Cursor* in, bool write, const std::string& path,
               int depth)
    {
        if (node.m_Children.empty())
            return Internal(path, "an array without elements");
        // The element's description is the array node's last child. The count isn't walked as a
        // child: it is read and written here as a 32-bit number ahead of the elements.
        const TypeTree& element = node.m_Children.back();
        std::int32_t count = 0;
        if (!Take(in, &count, sizeof(count), path))
            return false;
        // Every element is taken to need at least one byte, so a count above the bytes that remain
        // can't be right. Checking here keeps a corrupt count from driving a very long loop.
        if (count < 0 || (in != nullptr && static_cast<size_t>(count) > in->size - in->position))
            return Internal(path, "a bad element count");

        // With no new value the count and the elements are copied, or merely passed over when
        // `write` is off. A null `in` gave a count of zero, so the result is an empty array.
        if (value == nullptr)
        {
            if (write)
                Put(&count, sizeof(count));
            for (std::int32_t i = 0; i < count; i++)
            {
                if (!Node(element, nullptr, in, write, path, depth + 1))
                    return false;
            }
            return true;
        }

        // A string written as text, into its array of characters.
        nlohmann::json characters;
        if (value->is_string() && element.m_TypeName == "char")
        {
            characters = nlohmann::json::array();
            // Going through unsigned char turns bytes from 0x80 up into 128 to 255 and not
            // negative numbers. The two UTF-8 bytes of "é", for example, become 195 and 169, which
            // Encode accepts for the type `char`.
            for (unsigned char c : value->get_ref<const std::string&>())
                characters.push_back(static_cast<int>(c));
            value = &characters;
        }
        if (!value->is_array())
            return Fail(path, "expected a list, got " + DescribeJsonType(*value));
        if (value->size() > kMaxListLength)
            return Fail(path, "the list has " + std::to_string(value->size()) + " elements, more than " +
                                  std::to_string(kMaxListLength));
        // The old elements are passed over; the new ones start from zeros.
        for (std::int32_t i = 0; i < count; i++)
        {
            // Elements can vary in size, so the end of the old list is found only by walking it.
            // Replacing five 4-byte integers with [1, 2] passes over 20 bytes here, then writes
            // the count 2 and 8 bytes of elements.
            if (!Node(element, nullptr, in, false, path, depth + 1))
                return false;
        }
        // The length limit above keeps this conversion within 32 bits.
        const std::int32_t newCount = static_cast<std::int32_t>(value->size());
        if (write)
            Put(&newCount, sizeof(newCount));
        for (size_t i = 0; i < value->size(); i++)
        {
            // A null cursor means that an object in the list doesn't inherit from the old element
            // at its index: fields it leaves out are zero.
            if (!Node(element, &(*value)[i], nullptr, write, path + "[" + std::to_string(i) + "]", depth + 1))
                return false;
        }
        return true;
    }

    bool Reference(const TypeTree& node, const nlohmann::json* value, Cursor* in, bool write, const std::string& path)
    {
        std::int32_t words[2];
        // The old words are read even when they are about to be replaced, to move the cursor past
        // them.
        if (!Take(in, words, sizeof(words), path))
            return false;
        if (value != nullptr)
        {
            // A JSON null leaves both words zero and so clears the reference. Otherwise only the
            // first word is filled, with the target's instance ID.
            words[0] = 0;
            words[1] = 0;
            if (!value->is_null())
            {
                std::string message;
                // The class wanted by the field goes to the resolver, and the object it returns is
                // then checked against the field's type as well. Either step supplies the message
                // reported on failure.
                Object* target = m_Resolver.ResolveReference(*value, ReferencedClassID(node.m_TypeName), message);
                if (target == nullptr || !m_Resolver.AcceptsTarget(node.m_TypeName, *target, message))
                    return Fail(path, message);
                words[0] = target->GetInstanceID();
            }
        }
        if (write)
            Put(words, sizeof(words));
        return true;
    }

    bool Leaf(const TypeTree& node, const nlohmann::json* value, Cursor* in, bool write, const std::string& path)
    {
        const int size = node.m_ByteSize;
        // The buffer below holds eight bytes, so a larger or negative size has to be turned away
        // before anything is read into it.
        if (size < 0 || size > 8)
            return Internal(path, "a value of " + std::to_string(size) + " bytes");
        std::uint8_t bytes[8];
        if (!Take(in, bytes, static_cast<size_t>(size), path))
            return false;
        // The values an enumerated field takes say more than its type's range.
        if (value != nullptr && (!EnumeratedValue(*value, path) || !Encode(node, *value, bytes, path)))
            return false;
        if (write)
            Put(bytes, static_cast<size_t>(size));
        return true;
    }

    // A field of the engine's that takes a few values takes no other.
    bool EnumeratedValue(const nlohmann::json& value, const std::string& path)
    {
        // Any other kind of value passes on to Encode, which reports it in terms of the field's
        // type.
        if (!value.is_number_integer())
            return true;
        const EnumeratedField* field = FindEnumeratedField(m_ClassID, path);
        if (field == nullptr)
            return true;
        // An unsigned value above the signed 64-bit maximum would change its meaning when read as
        // signed. It therefore skips the lookup and is reported as not being one of the field's
        // values.
        const bool fits =
            !value.is_number_unsigned() ||
            value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (fits && IsEnumeratedFieldValue(*field, value.get<std::int64_t>()))
            return true;
        return Fail(path,
                    value.dump() + " is not one of the field's values (" + DescribeEnumeratedFieldValues(*field) + ")");
    }

    bool Encode(const TypeTree& node, const nlohmann::json& value, std::uint8_t* bytes, const std::string& path)
    {
        const std::string& type = node.m_TypeName;
        const int size = node.m_ByteSize;
        if (type == "bool")
        {
            if (!value.is_boolean())
                return Fail(path, "expected true or false, got " + DescribeJsonType(value));
            bytes[0] = value.get<bool>() ? 1 : 0;
            return true;
        }
        if (type == "float" || type == "double")
        {
            if (!value.is_number())
                return Fail(path, "expected a number, got " + DescribeJsonType(value));
            const double number = value.get<double>();
            if (size == 4)
            {
                // Written as a negated comparison so that NaN fails as well as infinity and values
                // too large for a float; a plain `>` would let NaN through.
                if (!(std::fabs(number) <= FLT_MAX))
                    return Fail(path, value.dump() + " is out of range for float");
                const float stored = static_cast<float>(number);
                std::memcpy(bytes, &stored, sizeof(stored));
                return true;
            }
            if (size == 8)
            {
                std::memcpy(bytes, &number, sizeof(number));
                return true;
            }
            return Internal(path, type + " of " + std::to_string(size) + " bytes");
        }
        if (size != 1 && size != 2 && size != 4 && size != 8)
            return Fail(path, "a " + type + " can't be set from a description");
        // Even 3.0 is refused, because JSON numbers written with a fraction or an exponent are
        // held as floating point.
        if (value.is_number_float())
            return Fail(path, "expected a whole number, got " + value.dump());
        if (!value.is_number_integer())
            return Fail(path, "expected a whole number, got " + DescribeJsonType(value));

        // Characters may be given as bytes either way round.
        const bool isUnsigned = StartsWith(type, "U") || StartsWith(type, "unsigned");
        const int bits = size * 8;
        // The library keeps signed and unsigned integers apart, and a signed one may still be
        // positive, as the characters made in Array are. Only values below zero take the signed
        // path.
        const bool negative = value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
        bool inRange;
        std::uint64_t pattern;
        if (negative)
        {
            const std::int64_t number = value.get<std::int64_t>();
            // For 16 bits the lowest value is -(1 << 15), or -32768. The 64-bit minimum is named
            // directly, since the same shift and negation would overflow.
            const std::int64_t lowest =
                bits == 64 ? std::numeric_limits<std::int64_t>::min() : -(static_cast<std::int64_t>(1) << (bits - 1));
            inRange = (!isUnsigned || type == "char") && number >= lowest;
            // The conversion keeps the two's complement pattern, whose low bytes are what gets
            // stored: -2 in a 16-bit field becomes FE FF.
            pattern = static_cast<std::uint64_t>(number);
        }
        else
        {
            const std::uint64_t number = value.get<std::uint64_t>();
            const bool roomForTopBit = isUnsigned || type == "char";
            // With 16 bits the highest value is 65535 where the top bit may be used, and 32767
            // where it is the sign. 64 bits are handled apart because shifting by the full width
            // is undefined.
            const std::uint64_t highest =
                bits == 64 ? (roomForTopBit ? std::numeric_limits<std::uint64_t>::max()
                                            : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                           : (static_cast<std::uint64_t>(1) << (roomForTopBit ? bits : bits - 1)) - 1;
            inRange = number <= highest;
            pattern = number;
        }
        if (!inRange)
            return Fail(path, value.dump() + " is out of range for " + type);
        // Little-endian, like the streamed writer on this machine.
        for (int i = 0; i < size; i++)
            bytes[i] = static_cast<std::uint8_t>((pattern >> (8 * i)) & 0xFF);
        return true;
    }

    bool Composite(const TypeTree& node, const nlohmann::json* value, Cursor* in, bool write, const std::string& path,
                   int depth)
    {
        // Gives dotted paths such as `a.b`, with no leading dot for the fields of the root, whose
        // own path is empty.
        const std::string prefix = path.empty() ? "" : path + ".";
        if (value == nullptr)
        {
            for (const TypeTree& child : node.m_Children)
            {
                if (!Node(child, nullptr, in, write, prefix + child.m_FieldName, depth + 1))
                    return false;
            }
            return true;
        }

        // A vector, a map or a string: the list (or text) is the array's.
        if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0 &&
            (value->is_array() || value->is_string()))
            return Node(node.m_Children.front(), value, in, write, path, depth + 1);

        // An 8-bit colour, stored as one packed word, is written as its four
        // bytes [r, g, b, a] (a list of one is the packed word).
        if (IsPackedColorNode(node) && value->is_array() && value->size() != 1)
            return PackedColor(*value, in, write, path);

        if (value->is_array())
        {
            // The list is matched to the children by position and must give them all: [1, 2, 3]
            // fits a node with three children, while [1, 2] is an error and doesn't leave the
            // third as it was.
            if (value->size() != node.m_Children.size())
                return Fail(path, "expected a list of " + std::to_string(node.m_Children.size()) + " values (" +
                                      ChildNames(node) + "), got " + std::to_string(value->size()));
            size_t i = 0;
            for (const TypeTree& child : node.m_Children)
            {
                if (!Node(child, &(*value)[i++], in, write, prefix + child.m_FieldName, depth + 1))
                    return false;
            }
            return true;
        }
        if (!value->is_object())
            return Fail(path, "expected an object of the fields " + ChildNames(node) + " or a list of them, got " +
                                  DescribeJsonType(*value));

        // Names are checked before the walk below, which looks up only the tree's own children and
        // would pass over a misspelt field without a word.
        for (const auto& item : value->items())
        {
            bool known = false;
            for (const TypeTree& child : node.m_Children)
                known = known || child.m_FieldName == item.key();
            if (!known)
                return Fail(prefix + item.key(),
                            "unknown field (the fields of " + node.m_TypeName + " are " + ChildNames(node) + ")");
        }
        // The walk follows the tree's order, not the JSON's, because the bytes have to come out in
        // the order the class reads them.
        for (const TypeTree& child : node.m_Children)
        {
            const auto found = value->find(child.m_FieldName);
            // A missing field gives a null pointer and keeps its old value. A field written as
            // JSON null gives a pointer to that null, which a reference takes as "no object" and a
            // plain number refuses.
            const nlohmann::json* childValue = found == value->end() ? nullptr : &*found;
            if (!Node(child, childValue, in, write, prefix + child.m_FieldName, depth + 1))
                return false;
        }
        return true;
    }

    // The channel bytes in memory order (r, g, b, a) are the word's bytes as
    // the little-endian stream holds it.
    bool PackedColor(const nlohmann::json& value, Cursor* in, bool write, const std::string& path)
    {
        std::uint8_t bytes[4];
        if (!Take(in, bytes, sizeof(bytes), path))
            return false;
        // Once one channel fails, `valid` ends the loop, and nothing is written.
        bool valid = value.size() == 4;
        for (size_t i = 0; valid && i < 4; i++)
        {
            const nlohmann::json& channel = value[i];
            valid =
                channel.is_number_integer() && channel.get<std::int64_t>() >= 0 && channel.get<std::int64_t>() <= 255;
            if (valid)
                bytes[i] = static_cast<std::uint8_t>(channel.get<std::int64_t>());
        }
        if (!valid)
            return Fail(path, "expected the colour's bytes [r, g, b, a], each a whole number from 0 to 255, got " +
                                  value.dump());
        if (write)
            Put(bytes, sizeof(bytes));
        return true;
    }

    FieldReferenceResolver& m_Resolver;
    FieldError& m_Error;
    // The class of the object whose fields are set; -1 for a script's own.
    int m_ClassID;
};
} // namespace

int ReferencedClassID(const std::string& typeName)
{
    // "PPtr<Texture2D>" has 15 characters, so the name starts at 5 and runs for 15 - 1 - 5 = 9 of
    // them. With a '$' it starts at 6 in a text one longer, which gives the same 9. Text of any
    // other form gives -1.
    if (typeName.size() < 6 || typeName.compare(0, 5, "PPtr<") != 0 || typeName.back() != '>')
        return -1;
    // A script's field names its engine class after a '$'.
    const size_t start = typeName[5] == '$' ? 6 : 5;
    return Object::StringToClassID(typeName.substr(start, typeName.size() - 1 - start));
}

bool FieldReferenceResolver::AcceptsTarget(const std::string& typeName, Object& target, std::string& message)
{
    // When the type name yields no class there is nothing to compare with, so every target is
    // accepted. Otherwise the target may be of the wanted class or one derived from it.
    const int wanted = ReferencedClassID(typeName);
    if (wanted < 0 || target.IsDerivedFrom(wanted))
        return true;
    message = "expected a reference to a " + Object::ClassIDToString(wanted) + ", got a " + target.GetClassName();
    return false;
}

bool EncodeFieldValue(const TypeTree& node, const nlohmann::json& value, FieldReferenceResolver& resolver,
                      const std::string& path, std::vector<std::uint8_t>& data, FieldError& error)
{
    // No class ID is given, so the rewriter keeps its default of -1 for the lookup of enumerated
    // fields. Alignment is counted from the start of this value's own bytes, not from the start of
    // `data`.
    Rewriter rewriter(resolver, error);
    if (!rewriter.Node(node, &value, nullptr, true, path, 0))
        return false;
    // Appended only after the whole value has been encoded, so a failure leaves `data` as it was.
    data.insert(data.end(), rewriter.m_Output.begin(), rewriter.m_Output.end());
    return true;
}

std::string DescribeJsonType(const nlohmann::json& value)
{
    // The phrases complete "expected ..., got ...". Numbers are quoted with their value, the other
    // kinds only named.
    switch (value.type())
    {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true or false";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_float: return "the number " + value.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "the number " + value.dump();
    default: return "a value of another kind";
    }
}

bool SetObjectFields(Object& object, const nlohmann::json& fields, FieldReferenceResolver& resolver,
                     const std::set<std::string>& builderOwned, FieldError& error)
{
    Rewriter rewriter(resolver, error, object.GetClassID());
    if (!fields.is_object())
        return rewriter.Fail("", "expected an object of field values, got " + DescribeJsonType(fields));
    for (const auto& item : fields.items())
    {
        // Only top-level names are compared, and all of them before the object's data is written
        // out.
        if (builderOwned.count(item.key()) != 0)
            return rewriter.Fail(item.key(), "the builder sets this field itself");
    }

    TypeTree tree;
    // The tree gives the layout, while the lengths of lists come from the bytes, so both are taken
    // from the same object.
    GenerateTypeTree(object, tree);
    std::vector<std::uint8_t> old;
    WriteObjectToVector(object, old);

    Cursor in = {old.data(), old.size(), 0};
    if (!rewriter.Node(tree, &fields, &in, true, "", 0))
        return false;
    // Only the alignment after the last field may go undescribed.
    if (((in.position + 3) & ~static_cast<size_t>(3)) < old.size())
        return rewriter.Fail("", "the class's stored data does not follow its type tree (data left over)");
    // The object's fields are replaced only at this point; an error found during the walk returns
    // before it. The end of the read must match the output's size, which shows that the class
    // consumed exactly the bytes that were built.
    const int end = ReadObjectFromVector(object, rewriter.m_Output);
    if (end != static_cast<int>(rewriter.m_Output.size()))
        return rewriter.Fail("", "the class did not read back the data it was given");
    return true;
}

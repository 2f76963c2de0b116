#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/TypeTree.h"

class FieldReferenceResolver;
class MonoManager;
struct FieldError;

// The game's script classes as the built assemblies declare them, so that a
// scene description's script components are checked against them and can set
// their own fields. The assemblies are loaded into the embedded runtime
// (started once per process) and only their metadata is read: no constructor,
// no initializer and no script method runs.
class ScriptClasses
{
public:
    // Starts the runtime on `folder` when it is not running yet, then loads
    // the engine assembly and the script assemblies `files` of `folder` into
    // `manager`, which must be the script manager of the manager context (the
    // engine's script serialization asks it for its common classes). False,
    // with `error` set, when the runtime or an assembly can't be loaded.
    bool Load(MonoManager& manager, const std::string& folder, const std::vector<std::string>& files,
              std::string& error);

    // The class a script component names, from the first script assembly
    // that has it; `assembly` is that assembly's file name. Null with
    // `message` set when no script assembly has it (the message names the
    // classes they have with a close name) or it is no class a game object
    // can run (an abstract class, or one not derived from MonoBehaviour).
    MonoClass* Find(const std::string& name, std::string& assembly, std::string& message) const;

    // The classes of the script assemblies that a game object can run, in
    // assembly order.
    std::vector<std::string> RunnableClassNames() const;

    MonoManager* GetManager() const { return m_Manager; }

private:
    // Null for a class a game object can run, else what keeps it from that.
    const char* WhyNotRunnable(MonoClass* klass) const;

    MonoManager* m_Manager = nullptr;
    std::vector<std::string> m_Files;
};

// A script behaviour's own fields as a scene description sets them, laid out
// as the engine stores them: `fields` is a node whose children are the given
// fields, described exactly as the engine's script serialization describes
// them (the player reads them back by name, so fields not given keep what the
// script's constructor gives them), and `data` their values in this machine's
// byte order with references as instance IDs (SerializedFileWriter::
// AppendFields takes both).
struct ScriptFieldValues
{
    TypeTree fields;
    std::vector<std::uint8_t> data;
};

// The fields the engine stores for instances of `klass`, in the order it
// stores them, as one node's children.
void DescribeScriptFields(MonoClass* klass, const MonoManager& manager, TypeTree& tree);

// Encodes `values` (a JSON object of field name -> value) for a behaviour
// running `klass`. Numbers, strings, booleans, the engine's math values,
// arrays of them, references to engine objects and to other script
// behaviours, and objects of the script's serializable classes (a JSON
// object of some of their fields) can be set. False with `error` naming the
// field ("levelNames[2]") and what is wrong on the first mistake: an unknown
// field (the message lists `engineFields`, the behaviour's own, and then the
// class's), or a value of the wrong type (the message says what the field
// takes).
bool EncodeScriptFields(const ScriptClasses& classes, MonoClass* klass, const nlohmann::json& values,
                        const std::vector<std::string>& engineFields, FieldReferenceResolver& resolver,
                        ScriptFieldValues& out, FieldError& error);

#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags/Tags.h"

// The global manager (context slot 2, no accessor of its own) whose stored form
// is the project's tags and layers. It holds no state: reading it refills the
// process-wide tables, writing it takes their contents.
//
// Stored fields, in order: "tags" (the user tag names, ascending from
// kFirstUserTag), "Builtin Layer 0" to "Builtin Layer 7", "User Layer 8" to
// "User Layer 31".
class TagManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::string LayerNames[kNumberOfLayers];

    explicit TagManager(ObjectCreationMode mode);
    virtual ~TagManager();

    void Update() {}

    // The user tag list as it is written: the tags numbered kFirstUserTag to
    // kLastUserTag, always ending with an empty name (appended when the list is
    // empty or its last name is not).
    static void GetTagsForWriting(std::vector<std::string>& tags);
    // The current name of every layer, empty where unnamed.
    static void GetLayerNames(LayerNames& layers);
    // What a read does with the stored names: starts again from the built-in
    // tables, numbers the stored tags from kFirstUserTag (empty names included)
    // and registers the names of layers 8 to 31. Stored names of layers 0 to 7
    // are ignored: the built-in names always win.
    static void RegisterReadTagsAndLayers(const std::vector<std::string>& tags, const LayerNames& layers);
};

#pragma once

#include <set>

// Which components need another component on the same game object, and which
// kinds a game object may carry more than once. Both tables are built on first
// use from the classes registered at that moment, so the first lookup must
// come after start-up has registered every class.

typedef std::set<int> RequiredClassIDs;

// Builds the tables on the first call; later calls return at once.
void InitComponentRequirements();

// Records that `klass` and every class derived from it require `requiredClass`.
// A name that no registered class carries records nothing.
void AddRequiredClassIMPL(const char* klass, const char* requiredClass);

// The classes a component of this class requires; empty when none.
const RequiredClassIDs& FindRequiredComponentsForComponent(int classID);

// True only for the exact classes given the permission; derived classes do not
// inherit it.
bool DoesComponentAllowMultipleInclusion(int classID);

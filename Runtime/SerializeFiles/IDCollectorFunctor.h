#pragma once

#include <set>

#include "Runtime/Serialize/GenerateIDFunctor.h"

// Collects the island of an object: every object reachable from it along
// references marked kStrongPPtrMask (the targets that belong to it). Each
// followed reference is dereferenced, which loads a file object on demand;
// references to objects that do not exist are neither collected nor
// followed. The references themselves are never changed.
//
// Each object is entered in the set before its own references are visited,
// so cycles end at the second visit. The walk keeps its own stack instead of
// recursing through nested transfers: a long chain (a deep hierarchy) costs
// heap, not call stack. Objects are still reached in the order a depth-first
// recursion would reach them, so on-demand loading happens in that order.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>& ids);
    ~IDCollectorFunctor() override;

    int GenerateInstanceID(int instanceID, int metaFlags) override;

private:
    std::set<int>& m_IDs;
};

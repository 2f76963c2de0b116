/*
 * Walks strong references outward from a given reference and adds the instance ID of each existing
 * object it meets to the caller's set. For every object entered, a separate remapping pass with a
 * listing functor gathers its strong references, and an explicit stack works through these lists.
 * The set outlives a single call, so a later call does not walk again what an earlier one entered.
 */
#include "Runtime/SerializeFiles/IDCollectorFunctor.h"

#include <cstddef>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Lists, in transfer order, the strong references an object holds without
// following any of them.
class StrongReferenceLister : public GenerateIDFunctor
{
public:
    explicit StrongReferenceLister(std::vector<int>& ids)
        : m_IDs(ids)
    {
    }

    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        if ((metaFlags & kStrongPPtrMask) != 0)
            m_IDs.push_back(instanceID);
        return instanceID;
    }

private:
    std::vector<int>& m_IDs;
};

void ListStrongReferences(Object& object, std::vector<int>& ids)
{
    StrongReferenceLister lister(ids);
    RemapPPtrTransfer transfer(0);
    transfer.SetGenerateIDFunctor(&lister);
    object.VirtualRedirectTransfer(transfer);
}

struct PendingReferences
{
    std::vector<int> ids;
    // Index of the first entry of ids not yet visited; equal to ids.size() when the list is used
    // up.
    size_t next = 0;
};
} // namespace

IDCollectorFunctor::IDCollectorFunctor(std::set<int>& ids)
    : m_IDs(ids)
{
}

IDCollectorFunctor::~IDCollectorFunctor()
{
}

int IDCollectorFunctor::GenerateInstanceID(int instanceID, int metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr)
        return instanceID;
    if (!m_IDs.insert(instanceID).second)
        return instanceID;

    std::vector<PendingReferences> stack(1);
    ListStrongReferences(*object, stack.back().ids);
    while (!stack.empty())
    {
        PendingReferences& top = stack.back();
        if (top.next == top.ids.size())
        {
            stack.pop_back();
            continue;
        }
        // The ID is copied and next advanced before emplace_back below, which may move the stack's
        // elements and leave top dangling.
        const int id = top.ids[top.next++];
        Object* referenced = PPtr<Object>(id);
        if (referenced == nullptr || !m_IDs.insert(id).second)
            continue;
        stack.emplace_back();
        // The new list is worked off before the one beneath it: if A refers to B and C, and B to
        // D, the order is A, B, D, C.
        ListStrongReferences(*referenced, stack.back().ids);
    }
    return instanceID;
}

/*
 * Keeps running ORs of nested fields' meta flags on a stack, so popping a level restores the outer
 * flags exactly.
 */
#include "Runtime/Serialize/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(int options)
    : TransferBase(options)
    , m_GenerateIDFunctor(nullptr)
    , m_CurrentMetaFlags(0)
{
    m_MetaMaskStack.push_back(0);
}

void RemapPPtrTransfer::PushMetaFlag(int flags)
{
    // Pushing 1 and then 4 stores 1 and 5; one pop brings back 1.
    m_MetaMaskStack.push_back(flags | m_MetaMaskStack.back());
    m_CurrentMetaFlags = m_MetaMaskStack.back();
}

void RemapPPtrTransfer::PopMetaFlag()
{
    // The bottom entry (0) is never popped.
    if (m_MetaMaskStack.size() > 1)
        m_MetaMaskStack.pop_back();
    m_CurrentMetaFlags = m_MetaMaskStack.back();
}

/*
 * Keeps one pointer to a hook table it never frees; it is null until set.
 */
#include "Runtime/Mono/MonoBehaviourHooks.h"

namespace
{
const MonoBehaviourHooks* gMonoBehaviourHooks = nullptr;
}

void SetMonoBehaviourHooks(const MonoBehaviourHooks* hooks)
{
    gMonoBehaviourHooks = hooks;
}

const MonoBehaviourHooks* GetMonoBehaviourHooks()
{
    return gMonoBehaviourHooks;
}

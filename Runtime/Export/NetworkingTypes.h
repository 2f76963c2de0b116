#pragma once

// The networking value types as the managed TorvuEngine.NetworkViewID and
// TorvuEngine.NetworkPlayer lay them out. This platform has no networking:
// they only cross the inert networking internal calls.

struct NetworkViewID
{
    int a;
    int b;
    int c;
};

struct NetworkPlayer
{
    int index;
};

// The ping records alive now: made by TorvuEngine.Ping's constructor and not
// yet destroyed (by DestroyPing or the finalizer).
int GetLivePingRecordCount();

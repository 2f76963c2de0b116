#pragma once

// How a lower layer calls into a layer above it.
//
// Only that: a library calls what it links directly, and the layering check
// (Tests/Layering/check_layers.py) fails on a table whose installer the
// declaring library links.
//
// The lower layer declares a hook table: a plain struct of function pointers
// (a single function is a table of one member). The layer that provides the
// functions owns the table, usually a static const one, and installs a pointer
// to it; the table must outlive its installation. Until something is
// installed the slot is null, and the caller does what it does for a missing
// service (skips the step, answers a default, logs), as it does for a null
// entry of an installed table.
//
//     const CallDelayedHooks kHooks = { &CallDelayed };
//     InstallHooks(&kHooks);                          // null uninstalls
//     if (const CallDelayedHooks* hooks = GetInstalledHooks<CallDelayedHooks>())
//         ...
//     if (void (*present)(const TorvuFrameStats*) = GetHook(&GfxSurfaceHooks::presentSurface))
//         present(&stats);                            // no table or no entry: skipped
//
// A table has one installer. Entries that different installers provide live in
// separate tables, so that installing one never undoes another. An installer
// that gathers entries from several sources (the player's start-up, a test)
// keeps its own mutable table, fills it, and installs that.
//
// Tests put fakes in with ScopedHooks, which puts back whatever was installed
// before. Install from the main thread, at start-up or in a test's set-up.

template<class Table>
struct InstalledHookSlot
{
    static inline const Table* table = nullptr;
};

// Returns the table it replaces (null when there was none).
template<class Table>
const Table* InstallHooks(const Table* table)
{
    const Table* previous = InstalledHookSlot<Table>::table;
    InstalledHookSlot<Table>::table = table;
    return previous;
}

template<class Table>
const Table* GetInstalledHooks()
{
    return InstalledHookSlot<Table>::table;
}

// One entry of the installed table; null when no table is installed or the
// entry is empty.
template<class Table, class Entry>
Entry GetHook(Entry Table::*entry)
{
    const Table* table = InstalledHookSlot<Table>::table;
    return table != nullptr ? table->*entry : Entry();
}

// Installs a table for the lifetime of the scope (null: none), then puts the
// previous one back.
template<class Table>
class ScopedHooks
{
public:
    explicit ScopedHooks(const Table* table)
        : m_Previous(InstallHooks(table))
    {
    }
    ~ScopedHooks() { InstallHooks(m_Previous); }

    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

    const Table* GetPrevious() const { return m_Previous; }

private:
    const Table* m_Previous;
};

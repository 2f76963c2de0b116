/*
 * Checks the slot that each table type has for one installed table of function pointers. The tests
 * install constant tables, read entries back through GetHook, and nest ScopedHooks to see the
 * earlier pointer come back. A slot outlives the test that fills it, so the tests that install end
 * by putting null back; the first test depends on finding the slot empty.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Hooks.h"

namespace
{
struct CounterHooks
{
    int (*count)();
    void (*reset)();
};

// A second table type with the same layout: its slot must stay separate.
struct OtherHooks
{
    int (*count)();
    void (*reset)();
};

int One()
{
    return 1;
}
int Two()
{
    return 2;
}

const CounterHooks kFirst = {&One, nullptr};
const CounterHooks kSecond = {&Two, nullptr};
} // namespace

TEST(Hooks, NothingIsInstalledUntilSomeoneInstalls)
{
    EXPECT_EQ(nullptr, GetInstalledHooks<CounterHooks>());
    EXPECT_EQ(nullptr, GetHook(&CounterHooks::count));
}

TEST(Hooks, InstallReturnsThePreviousTableAndNullUninstalls)
{
    EXPECT_EQ(nullptr, InstallHooks(&kFirst));
    EXPECT_EQ(&kFirst, InstallHooks(&kSecond));
    EXPECT_EQ(&kSecond, GetInstalledHooks<CounterHooks>());
    EXPECT_EQ(&Two, GetHook(&CounterHooks::count));
    // GetHook gives null both for a missing table and for a null entry, so only GetInstalledHooks
    // can tell the two apart.
    EXPECT_EQ(nullptr, GetHook(&CounterHooks::reset)) << "an empty entry of an installed table";
    EXPECT_EQ(nullptr, GetInstalledHooks<OtherHooks>()) << "each table type has its own slot";

    EXPECT_EQ(&kSecond, InstallHooks<CounterHooks>(nullptr));
    EXPECT_EQ(nullptr, GetInstalledHooks<CounterHooks>());
}

TEST(Hooks, ScopedHooksNestAndPutBackWhatWasThere)
{
    InstallHooks(&kFirst);
    {
        ScopedHooks<CounterHooks> outer(&kSecond);
        EXPECT_EQ(&kFirst, outer.GetPrevious());
        {
            // A null scope hides the outer table until it ends.
            ScopedHooks<CounterHooks> none(nullptr);
            EXPECT_EQ(nullptr, GetInstalledHooks<CounterHooks>());
        }
        EXPECT_EQ(&kSecond, GetInstalledHooks<CounterHooks>());
    }
    EXPECT_EQ(&kFirst, GetInstalledHooks<CounterHooks>());

    // A mutable table is read where it stands: later changes are seen.
    CounterHooks table = kFirst;
    {
        ScopedHooks<CounterHooks> scope(&table);
        table.count = &Two;
        EXPECT_EQ(2, GetHook(&CounterHooks::count)());
    }
    InstallHooks<CounterHooks>(nullptr);
}

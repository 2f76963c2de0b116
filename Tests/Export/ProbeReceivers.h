#pragma once

#include <string>

// What the probe's receiver rows forward to: one counter per receiver form,
// so a test can tell which one a row reached (Tests/Export/ProbeBindings.cpp).
class ProbeCounter
{
public:
    int Get() const { return m_Value; }
    void Set(int value) { m_Value = value; }
    int Add(int amount) { return m_Value += amount; }
    // An overload of the same name: its row's entry point is a C++ overload too.
    int Add() { return Add(1); }

private:
    int m_Value = 0;
};

// Reached as an object ('.').
ProbeCounter& GetProbeCounter();
// Reached through a pointer ('->').
ProbeCounter* GetProbeCounterPointer();
// Reached through a pointer that may be null ('?->'): null unless present.
ProbeCounter* GetOptionalProbeCounter();
void SetOptionalProbeCounterPresent(bool present);

// Reached by scope ('::').
namespace probes
{
namespace scoped
{
int GetValue();
void SetValue(int value);
int Add(int amount);
} // namespace scoped

// A free function row with a string argument and result and an enum argument:
// the text `times` times, then ':' and the kind's value.
std::string Describe(const std::string& text, int times, int kind);
} // namespace probes

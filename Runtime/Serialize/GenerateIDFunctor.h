#pragma once

// Decides, for every object reference the remapping pass visits, which
// instance ID the reference holds afterwards. metaFlags are the reference's
// own flags ORed with those of every enclosing field.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    virtual int GenerateInstanceID(int instanceID, int metaFlags) = 0;
};

using TorvuEngine;

// Bases shared by the test scripts of the second assembly.
public class ProbeBase
{
    public int value;
}

public class ProbeDerived : ProbeBase
{
}

public class BaseWithUpdate : MonoBehaviour
{
    void Update()
    {
    }

    public void OnlyInBase()
    {
    }
}

// Method lookups along the ancestry.
public class LookupBase
{
    public void Foo() {}
    public object get_Current() { return null; }
    public void Bar(int value) {}
    public void Bar() {}
}

public class LookupDerived : LookupBase
{
    public static new void Foo() {}
    public void Bar(string value) {}
}

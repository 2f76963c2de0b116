// Calls into each referenced library: the runtime loads a library by name when
// the first method that uses it is compiled.
public static class HelperUser
{
    public static int UseListed()
    {
        return ListedHelper.Value();
    }

    public static int UseUnlisted()
    {
        return UnlistedHelper.Value();
    }

    public static int UseDamaged()
    {
        return DamagedHelper.Value();
    }
}

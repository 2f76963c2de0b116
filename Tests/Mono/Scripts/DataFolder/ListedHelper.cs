// A library that a script assembly of the data folder references by name.
public static class ListedHelper
{
    public static int Value()
    {
        return 7;
    }
}

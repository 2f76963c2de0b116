namespace TorvuTests
{
    public class AotTests
    {
        // The same tests run in the everyday build and in the ahead-of-time
        // one; this reports which one ran them.
        [Test]
        void ReportsTheExecutionMode()
        {
            System.Console.WriteLine(Native.IsAotOnly() ? "mode: ahead-of-time only" : "mode: JIT");
        }
    }
}

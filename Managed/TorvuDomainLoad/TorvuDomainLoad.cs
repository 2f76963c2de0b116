using System.Runtime.CompilerServices;

namespace TorvuEngine
{
    // Names the root domain. The player never runs it: all assemblies load
    // into the root domain.
    public class TorvuDomainLoad
    {
        public static void Main()
        {
            RegisterDomainAndLoadAssemblies(0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void RegisterDomainAndLoadAssemblies(int unused);
    }
}

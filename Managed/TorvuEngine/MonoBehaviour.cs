using System.Collections;

namespace TorvuEngine
{
    // The base of script components. The engine creates behaviours and binds
    // their script instances itself.
    public partial class MonoBehaviour : Behaviour
    {
        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        public bool IsInvoking()
        {
            return Internal_IsInvokingAll();
        }

        // Runs the enumerator up to its first yield now; null when it ended there.
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return (Coroutine)StartCoroutine_Auto(routine);
        }

        public Coroutine StartCoroutine(string methodName)
        {
            return (Coroutine)StartCoroutine(methodName, null);
        }
    }
}

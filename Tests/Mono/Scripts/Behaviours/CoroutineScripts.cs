using System.Collections;
using TorvuEngine;

// Coroutines that report each step.

public class CoroutineScript : MonoBehaviour
{
    public Coroutine kept;
    public Coroutine result;

    IEnumerator YieldNull()
    {
        BehaviourLog.Record("null before");
        yield return null;
        BehaviourLog.Record("null after");
    }

    IEnumerator YieldSecondsZero()
    {
        BehaviourLog.Record("seconds0 before");
        yield return new WaitForSeconds(0.0f);
        BehaviourLog.Record("seconds0 after");
    }

    IEnumerator YieldSecondsShort()
    {
        BehaviourLog.Record("seconds before");
        yield return new WaitForSeconds(0.05f);
        BehaviourLog.Record("seconds after");
    }

    IEnumerator YieldFixedUpdate()
    {
        BehaviourLog.Record("fixed before");
        yield return new WaitForFixedUpdate();
        BehaviourLog.Record("fixed after");
    }

    IEnumerator YieldEndOfFrame()
    {
        BehaviourLog.Record("eof before");
        yield return new WaitForEndOfFrame();
        BehaviourLog.Record("eof after");
    }

    IEnumerator YieldOther()
    {
        BehaviourLog.Record("other before");
        yield return "something else";
        BehaviourLog.Record("other after");
    }

    IEnumerator FinishAtOnce()
    {
        BehaviourLog.Record("finish at once");
        yield break;
    }

    IEnumerator Ticker()
    {
        for (int i = 1; ; i++)
        {
            BehaviourLog.Record("tick " + i);
            yield return null;
        }
    }

    IEnumerator Throws()
    {
        BehaviourLog.Record("throws before");
        yield return null;
        throw new System.InvalidOperationException("coroutine failure");
    }

    IEnumerator WithArgument(int value)
    {
        BehaviourLog.Record("argument " + value);
        yield return null;
    }

    void NotACoroutine(int value)
    {
        BehaviourLog.Record("plain " + value);
    }

    // Waiting for another coroutine.
    IEnumerator Inner()
    {
        BehaviourLog.Record("inner before");
        yield return null;
        BehaviourLog.Record("inner after");
    }

    IEnumerator Outer()
    {
        BehaviourLog.Record("outer before");
        yield return StartCoroutine("Inner");
        BehaviourLog.Record("outer after");
    }

    IEnumerator StartKept()
    {
        kept = StartCoroutine("Inner");
        yield break;
    }

    IEnumerator WaitForKept()
    {
        BehaviourLog.Record("waiter before");
        yield return kept;
        BehaviourLog.Record("waiter after");
    }

    IEnumerator SecondWaiterForKept()
    {
        BehaviourLog.Record("second waiter before");
        yield return kept;
        BehaviourLog.Record("second waiter after");
    }

    // Yields a coroutine that finished frames ago.
    IEnumerator WaitForFinished()
    {
        Coroutine shortOne = StartCoroutine("Inner");
        yield return new WaitForSeconds(0.05f);
        BehaviourLog.Record("waiting for finished");
        yield return shortOne;
        BehaviourLog.Record("after finished");
    }

    // Yields a coroutine that was stopped: it will never finish.
    IEnumerator WaitForStopped()
    {
        Coroutine ticker = StartCoroutine("Ticker");
        yield return null;
        StopCoroutine("Ticker");
        BehaviourLog.Record("waiting for stopped");
        yield return ticker;
        BehaviourLog.Record("after stopped");
    }

    public void StartFromEnumerator()
    {
        result = StartCoroutine(Ticker());
    }

    public void StartFinishingEnumerator()
    {
        result = StartCoroutine(FinishAtOnce());
    }

    public void StartAndForget()
    {
        StartCoroutine("Inner");
    }

    public void StopByName(string methodName)
    {
        StopCoroutine(methodName);
    }

    public void StopAll()
    {
        StopAllCoroutines();
    }

    public void ForgetResults()
    {
        kept = null;
        result = null;
    }
}

// Coroutines of another behaviour that wait for those of the first.
public class CoroutineWaiter : MonoBehaviour
{
    public Coroutine awaited;

    IEnumerator WaitForAwaited()
    {
        BehaviourLog.Record("foreign waiter before");
        yield return awaited;
        BehaviourLog.Record("foreign waiter after");
    }
}

// An enumerator without a Current getter.
public class NoCurrent
{
    public bool MoveNext() { return false; }
}

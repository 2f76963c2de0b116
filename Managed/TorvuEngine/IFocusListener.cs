namespace TorvuEngine
{
    // A control's state object that wants to know when its control gains or
    // loses keyboard focus (GUIUtility.focusedControl).
    public interface IFocusListener
    {
        void OnFocusGained();

        void OnFocusLost();
    }
}

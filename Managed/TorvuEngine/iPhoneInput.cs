namespace TorvuEngine
{
    public partial class iPhoneInput
    {
        // The touches of the last input frame, in slot order; empty, never null.
        public static iPhoneTouch[] allTouches
        {
            get
            {
                int count = touchCount;
                iPhoneTouch[] touches = new iPhoneTouch[count];
                for (int i = 0; i < count; i++)
                    touches[i] = GetTouch(i);
                return touches;
            }
        }
    }
}

namespace TorvuEngine
{
    // Anything attached to a game object.
    public partial class Component : Object
    {
        public void SendMessage(string methodName, object value, SendMessageOptions options)
        {
            SendMessage(methodName, value, (int)options);
        }

        public void SendMessage(string methodName, object value)
        {
            SendMessage(methodName, value, (int)SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, (int)SendMessageOptions.RequireReceiver);
        }

        public void SendMessage(string methodName, SendMessageOptions options)
        {
            SendMessage(methodName, null, (int)options);
        }

        public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, value, (int)options);
        }

        public void SendMessageUpwards(string methodName, object value)
        {
            SendMessageUpwards(methodName, value, (int)SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName)
        {
            SendMessageUpwards(methodName, null, (int)SendMessageOptions.RequireReceiver);
        }

        public void SendMessageUpwards(string methodName, SendMessageOptions options)
        {
            SendMessageUpwards(methodName, null, (int)options);
        }

        public void BroadcastMessage(string methodName, object parameter, SendMessageOptions options)
        {
            BroadcastMessage(methodName, parameter, (int)options);
        }

        public void BroadcastMessage(string methodName, object parameter)
        {
            BroadcastMessage(methodName, parameter, (int)SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName)
        {
            BroadcastMessage(methodName, null, (int)SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, (int)options);
        }
    }
}

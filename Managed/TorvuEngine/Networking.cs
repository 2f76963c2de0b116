using System;
using System.Runtime.InteropServices;

// The multiplayer networking API. This platform has no networking behind it:
// nothing connects, nothing is sent and every query answers "not connected",
// so that scripts written against the API keep running.

namespace TorvuEngine
{
    public enum NetworkPeerType
    {
        Disconnected = 0,
        Server = 1,
        Client = 2,
        Connecting = 3,
    }

    public enum NetworkConnectionError
    {
        NoError = 0,
        CreateSocketOrThreadFailure = -1,
        IncorrectParameters = -2,
        EmptyConnectTarget = -3,
        InternalDirectConnectFailed = -4,
        ConnectionFailed = 15,
        AlreadyConnectedToAnotherServer = 16,
        TooManyConnectedPlayers = 18,
        InvalidPassword = 23,
    }

    public enum ConnectionTesterStatus
    {
        Undetermined = 0,
        Error = 1,
        PrivateIPNoNATPunchthrough = 2,
        PrivateIPHasNATPunchThrough = 3,
        PublicIPIsConnectable = 4,
        PublicIPPortBlocked = 5,
        PublicIPNoServerStarted = 6,
    }

    public enum RPCMode
    {
        Server = 0,
        Others = 1,
        All = 2,
        OthersBuffered = 5,
        AllBuffered = 6,
    }

    public enum NetworkStateSynchronization
    {
        Off = 0,
        ReliableDeltaCompressed = 1,
        Unreliable = 2,
    }

    // A peer of the network session, by index.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(string ip, int port)
        {
            index = Internal_GetPlayerIndex();
        }

        public string ipAddress { get { return Internal_GetIPAddress(index); } }
        public int port { get { return Internal_GetPort(index); } }
        public string externalIP { get { return Internal_GetExternalIP(); } }
        public int externalPort { get { return Internal_GetExternalPort(); } }
        public string localIP { get { return Internal_GetLocalIP(); } }
        public int localPort { get { return Internal_GetLocalPort(); } }

        public override int GetHashCode()
        {
            return index.GetHashCode();
        }

        public override bool Equals(object other)
        {
            return other is NetworkPlayer && ((NetworkPlayer)other).index == index;
        }

        public override string ToString()
        {
            return index.ToString();
        }

        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index == rhs.index;
        }

        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index != rhs.index;
        }
    }

    // Names a network view across the peers. No ID is ever assigned here, so
    // no two compare equal, not even two copies of one.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkViewID
    {
        int a;
        int b;
        int c;

        public bool isMine { get { return Internal_IsMine(this); } }

        public NetworkPlayer owner
        {
            get
            {
                NetworkPlayer player;
                Internal_GetOwner(this, out player);
                return player;
            }
        }

        public override int GetHashCode()
        {
            return a ^ b ^ c;
        }

        public override bool Equals(object other)
        {
            return other is NetworkViewID && Internal_Compare(this, (NetworkViewID)other);
        }

        public override string ToString()
        {
            return Internal_GetString(this);
        }

        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return Internal_Compare(lhs, rhs);
        }

        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
        {
            return !Internal_Compare(lhs, rhs);
        }
    }

    // What a network message carries about itself.
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;

        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkView networkView { get { return NetworkView.Find(m_ViewID); } }
    }

    // One game listed by the master server.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class HostData
    {
        int m_Nat;
        string m_GameType = "";
        string m_GameName = "";
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP = new string[0];
        int m_Port;
        int m_PasswordProtected;
        string m_Comment = "";

        public bool useNat { get { return m_Nat != 0; } set { m_Nat = value ? 1 : 0; } }
        public string gameType { get { return m_GameType; } set { m_GameType = value; } }
        public string gameName { get { return m_GameName; } set { m_GameName = value; } }
        public int connectedPlayers { get { return m_ConnectedPlayers; } set { m_ConnectedPlayers = value; } }
        public int playerLimit { get { return m_PlayerLimit; } set { m_PlayerLimit = value; } }
        public string[] ip { get { return m_IP; } set { m_IP = value; } }
        public int port { get { return m_Port; } set { m_Port = value; } }
        public bool passwordProtected { get { return m_PasswordProtected != 0; } set { m_PasswordProtected = value ? 1 : 0; } }
        public string comment { get { return m_Comment; } set { m_Comment = value; } }
    }

    // The stream handed to OnSerializeNetworkView; native code finds the
    // stream through the first field. None is ever made on this platform.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class BitStream
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        public void Serialize(ref bool value)
        {
            int word = value ? 1 : 0;
            Serializeb(ref word);
            value = word != 0;
        }

        public void Serialize(ref char value)
        {
            short unit = (short)value;
            Serializec(ref unit);
            value = (char)unit;
        }

        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serialize(ref value, 0.00001F);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            Serialize(ref value, 0.00001F);
        }

        public void Serialize(ref Quaternion value, float maxDelta)
        {
            Serializeq(ref value, maxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            Serialize(ref value, 0.00001F);
        }

        public void Serialize(ref Vector3 value, float maxDelta)
        {
            Serializev(ref value, maxDelta);
        }

        public void Serialize(ref NetworkViewID viewID)
        {
            Serializen(ref viewID);
        }
    }

    // A ping of an address; the record lives in native memory, found through
    // the first field. Nothing ever answers it here: not done, time -1.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Ping
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        // Runs on the runtime's finalizer thread; DestroyPing does nothing
        // when the script destroyed the record already.
        ~Ping()
        {
            DestroyPing();
        }
    }

    public partial class NetworkView
    {
        public void RPC(string name, RPCMode mode, params object[] args)
        {
            Internal_RPC(name, mode, args);
        }

        public void RPC(string name, NetworkPlayer target, params object[] args)
        {
            Internal_RPC_Target(name, target, args);
        }

        public NetworkViewID viewID
        {
            get
            {
                NetworkViewID id;
                Internal_GetViewID(out id);
                return id;
            }
            set { Internal_SetViewID(value); }
        }

        public NetworkPlayer owner { get { return viewID.owner; } }
        public bool isMine { get { return viewID.isMine; } }
    }

    public partial class Network
    {
        public static NetworkConnectionError Connect(string IP, int remotePort)
        {
            return Connect(IP, remotePort, "");
        }

        public static NetworkConnectionError Connect(string IP, int remotePort, string password)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, 0, password);
        }

        public static NetworkConnectionError Connect(string[] IPs, int remotePort)
        {
            return Connect(IPs, remotePort, "");
        }

        public static NetworkConnectionError Connect(string[] IPs, int remotePort, string password)
        {
            return Internal_ConnectToIPs(IPs, remotePort, 0, password);
        }

        public static NetworkPlayer player
        {
            get
            {
                NetworkPlayer self;
                self.index = Internal_GetPlayer();
                return self;
            }
        }

        public static NetworkViewID AllocateViewID()
        {
            NetworkViewID viewID;
            Internal_AllocateViewID(out viewID);
            return viewID;
        }

        // The object's network view, when it has one, goes; nothing else does.
        public static void Destroy(GameObject gameObject)
        {
            if (gameObject == null)
                return;
            NetworkView view = gameObject.networkView;
            if (view != null)
                Destroy(view.viewID);
        }

        public static void RemoveRPCs(NetworkPlayer playerID)
        {
            Internal_RemoveRPCs(playerID, NetworkViewID.unassigned, 0xFFFFFFFFu);
        }

        public static void RemoveRPCs(NetworkPlayer playerID, int group)
        {
            Internal_RemoveRPCs(playerID, NetworkViewID.unassigned, 1u << group);
        }

        public static void RemoveRPCs(NetworkViewID viewID)
        {
            NetworkPlayer everyone;
            everyone.index = -1;
            Internal_RemoveRPCs(everyone, viewID, 0xFFFFFFFFu);
        }

        public static void RemoveRPCsInGroup(int group)
        {
            NetworkPlayer everyone;
            everyone.index = -1;
            Internal_RemoveRPCs(everyone, NetworkViewID.unassigned, 1u << group);
        }

        public static void SetSendingEnabled(int group, bool enabled)
        {
            Internal_SetSendingGlobal(group, enabled);
        }

        public static void SetSendingEnabled(NetworkPlayer player, int group, bool enabled)
        {
            Internal_SetSendingSpecific(player, group, enabled);
        }

        public static double time
        {
            get
            {
                double t;
                Internal_GetTime(out t);
                return t;
            }
        }
    }
}

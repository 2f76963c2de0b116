using System;
using System.Reflection;
using TorvuEngine;

namespace TorvuTests
{
    static class Make
    {
        // Sets a bit stream's native stream (field 1) to a stand-in that is
        // only ever tested against null.
        public static BitStream StreamWithNativeStream()
        {
            BitStream stream = new BitStream();
            FieldInfo field = typeof(BitStream).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic);
            Check.True(field != null, "BitStream keeps its native stream in m_Ptr");
            field.SetValue(stream, new IntPtr(0x1000));
            return stream;
        }
    }

    // Run one by one from Tests/Export/NetworkingBindingsTests.cpp.
    // Steps the engine-side checks drive.
    public static class NetworkingProbes
    {
        // Runs every finalizer due; twice, as finalizers may drop the last
        // references to more finalizable objects.
        public static void CollectGarbage()
        {
            for (int i = 0; i < 2; i++)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        // Pings made and dropped on a thread of their own, so that no stale
        // reference on the caller's stack keeps one alive: some are destroyed
        // by script (one of them twice), all are then left to the finalizer.
        public static void DropPings(int count)
        {
            System.Threading.Thread thread = new System.Threading.Thread(() =>
            {
                for (int i = 0; i < count; i++)
                {
                    Ping dropped = new Ping("192.0.2." + i);
                    if (i % 2 == 0)
                        dropped.DestroyPing();
                    if (i == 0)
                        dropped.DestroyPing();
                }
            });
            thread.Start();
            thread.Join();
            CollectGarbage();
        }

        public static Ping NewPing()
        {
            return new Ping("192.0.2.9");
        }
    }

    public static class NetworkingTests
    {
        public static void ViewIDCopiesNeverCompareEqual()
        {
            NetworkViewID id = NetworkViewID.unassigned;
            NetworkViewID copy = id;
            Check.True(!(id == copy), "== of two copies");
            Check.True(id != copy, "!= of two copies");
            Check.True(!id.Equals(copy), "Equals of two copies");
            Check.True(!id.Equals((object)id), "Equals of itself");
            Check.True(!id.Equals(null), "Equals of null");
            Check.Equal(0, id.GetHashCode(), "hash of three zeros");
            Check.Equal("", id.ToString(), "printed");
            Check.True(!id.isMine, "isMine");
            Check.Equal(0, id.owner.GetHashCode(), "owner index");
            NetworkViewID allocated = Network.AllocateViewID();
            Check.Equal(0, allocated.GetHashCode(), "an allocated ID is three zeros");
            Check.True(allocated != id, "an allocated ID matches nothing either");
        }

        public static void PlayersCompareByIndex()
        {
            NetworkPlayer player = Network.player;
            NetworkPlayer same = new NetworkPlayer("10.1.2.3", 25000);
            Check.Equal(0, player.GetHashCode(), "hash is the index");
            Check.Equal("0", player.ToString(), "printed as the index");
            Check.True(player == same, "== by index");
            Check.True(!(player != same), "!= by index");
            Check.True(player.Equals(same), "Equals by index");
            Check.True(!player.Equals(NetworkViewID.unassigned), "Equals of another type");
            Check.Equal("", player.ipAddress, "ipAddress");
            Check.Equal(0, player.port, "port");
            Check.Equal("127.0.0.1", player.externalIP, "externalIP");
            Check.Equal(0, player.externalPort, "externalPort");
            Check.Equal("127.0.0.1", player.localIP, "localIP");
            Check.Equal(0, player.localPort, "localPort");
        }

        public static void ListsAreEmptyArraysNotNull()
        {
            NetworkPlayer[] connections = Network.connections;
            Check.True(connections != null, "connections is an array");
            Check.Equal(0, connections.Length, "no connections");
            Check.True(connections != Network.connections, "a new array per call");
            HostData[] hosts = MasterServer.PollHostList();
            Check.True(hosts != null, "host list is an array");
            Check.Equal(0, hosts.Length, "no hosts");
            MasterServer.RequestHostList("downhill");
            Check.Equal(0, MasterServer.PollHostList().Length, "still no hosts after a request");
        }

        // Every query answers "not connected", also after a setter was given
        // something else, and nothing a script does connects.
        public static void FixedResults()
        {
            Network.sendRate = 30.0F;
            Network.isMessageQueueRunning = true;
            Network.minimumAllocatableViewIDs = 50;
            Network.useNat = true;
            Network.natFacilitatorIP = "nat.example";
            Network.natFacilitatorPort = 50005;
            Network.connectionTesterIP = "tester.example";
            Network.connectionTesterPort = 10737;
            Network.maxConnections = 8;
            Network.proxyIP = "10.0.0.9";
            Network.proxyPort = 1080;
            Network.useProxy = true;
            Network.proxyPassword = "secret";
            Network.incomingPassword = null;
            MasterServer.ipAddress = "master.example";
            MasterServer.port = 23466;
            MasterServer.updateRate = 60;
            MasterServer.dedicatedServer = true;
            Network.InitializeServer(32, 25000);
            Network.InitializeSecurity();
            MasterServer.RegisterHost("downhill", "a game");
            Network.SetSendingEnabled(0, false);
            Network.SetLevelPrefix(3);

            NetworkPlayer player = Network.player;
            object[][] table = {
                new object[] {"isClient", Network.isClient, false},
                new object[] {"isServer", Network.isServer, false},
                new object[] {"peerType", Network.peerType, NetworkPeerType.Disconnected},
                new object[] {"Connect", Network.Connect("192.0.2.1", 25000), NetworkConnectionError.NoError},
                new object[] {"Connect to several", Network.Connect(new string[] {"192.0.2.1", null}, 25000, "pw"),
                              NetworkConnectionError.NoError},
                new object[] {"isClient after Connect", Network.isClient, false},
                new object[] {"GetLastPing", Network.GetLastPing(player), 0},
                new object[] {"GetAveragePing", Network.GetAveragePing(player), 0},
                new object[] {"sendRate", Network.sendRate, 0.0F},
                new object[] {"isMessageQueueRunning", Network.isMessageQueueRunning, false},
                new object[] {"time", Network.time, 0.0},
                new object[] {"minimumAllocatableViewIDs", Network.minimumAllocatableViewIDs, 0},
                new object[] {"useNat", Network.useNat, false},
                new object[] {"natFacilitatorIP", Network.natFacilitatorIP, "dummy-system-address"},
                new object[] {"natFacilitatorPort", Network.natFacilitatorPort, 0},
                new object[] {"connectionTesterIP", Network.connectionTesterIP, "dummy-system-address"},
                new object[] {"connectionTesterPort", Network.connectionTesterPort, 0},
                new object[] {"HavePublicAddress", Network.HavePublicAddress(), false},
                new object[] {"maxConnections", Network.maxConnections, 0},
                new object[] {"TestConnection", Network.TestConnection(), (ConnectionTesterStatus)0},
                new object[] {"TestConnection forced", Network.TestConnection(true), (ConnectionTesterStatus)0},
                new object[] {"TestConnectionNAT", Network.TestConnectionNAT(), (ConnectionTesterStatus)0},
                new object[] {"proxyIP", Network.proxyIP, "127.0.0.1"},
                new object[] {"proxyPort", Network.proxyPort, 0},
                new object[] {"useProxy", Network.useProxy, false},
                new object[] {"proxyPassword", Network.proxyPassword, ""},
                new object[] {"incomingPassword", Network.incomingPassword, ""},
                new object[] {"MasterServer.ipAddress", MasterServer.ipAddress, "127.0.0.1"},
                new object[] {"MasterServer.port", MasterServer.port, 0},
                new object[] {"MasterServer.updateRate", MasterServer.updateRate, 0},
                new object[] {"MasterServer.dedicatedServer", MasterServer.dedicatedServer, false},
                new object[] {"NetworkView.Find", NetworkView.Find(NetworkViewID.unassigned), null},
            };
            foreach (object[] row in table)
                Check.Equal(row[2], row[1], (string)row[0]);

            // Calls with no result change nothing and raise nothing.
            Network.Disconnect();
            Network.Disconnect(50);
            Network.CloseConnection(player, true);
            Network.Destroy(NetworkViewID.unassigned);
            Network.DestroyPlayerObjects(player);
            Network.RemoveRPCs(player);
            Network.RemoveRPCs(player, 31);
            Network.RemoveRPCsInGroup(40);
            Network.SetReceivingEnabled(player, 1, false);
            Network.SetSendingEnabled(player, 1, true);
            MasterServer.UnregisterHost();
            MasterServer.ClearHostList();
            Check.Equal(NetworkPeerType.Disconnected, Network.peerType, "still disconnected");
        }

        public static void PingNeverCompletes()
        {
            Ping ping = new Ping("192.0.2.7");
            for (int look = 0; look < 3; look++)
            {
                Check.True(!ping.isDone, "not done");
                Check.Equal(-1, ping.time, "no time");
            }
            Check.Equal("192.0.2.7", ping.ip, "the address kept");
            Check.Equal("", new Ping(null).ip, "a null address is empty");
        }

        // A script destroys the record, maybe twice: a destroyed ping reads as
        // one that never completes. (NetworkingBindingsTests.cpp counts the
        // records freed by scripts and finalizers together.)
        public static void PingDestroyIsIdempotent()
        {
            Ping ping = new Ping("192.0.2.8");
            ping.DestroyPing();
            Check.True(!ping.isDone, "not done after destruction");
            Check.Equal(-1, ping.time, "no time after destruction");
            Check.Equal("", ping.ip, "no address after destruction");
            ping.DestroyPing();
            Check.True(!ping.isDone, "and after the second");
        }

        public static void RequiredReferencesRaise()
        {
            Check.RaisesNull(() => Network.Instantiate(null, new Vector3(0, 0, 0), new Quaternion(0, 0, 0, 1), 0), "null prefab");
            GameObject gone = new GameObject("gone prefab");
            TorvuEngine.Object.DestroyImmediate(gone);
            Check.RaisesNull(() => Network.Instantiate(gone, new Vector3(0, 0, 0), new Quaternion(0, 0, 0, 1), 0),
                                "destroyed prefab");
            GameObject prefab = new GameObject("prefab");
            Check.True(Network.Instantiate(prefab, new Vector3(1, 1, 1), new Quaternion(0, 0, 0, 1), 1) == null,
                          "nothing is instantiated");
            Check.True(prefab.networkView == null, "no game object has a network view");
            Network.Destroy(prefab);
            Network.Destroy((GameObject)null);

            // A view no engine object stands behind.
            NetworkView view = new NetworkView();
            NetworkPlayer player = Network.player;
            Check.RaisesNull(() => { object o = view.observed; }, "get_observed");
            Check.RaisesNull(() => { view.observed = null; }, "set_observed");
            Check.RaisesNull(() => { object o = view.stateSynchronization; }, "get_stateSynchronization");
            Check.RaisesNull(() => { view.stateSynchronization = NetworkStateSynchronization.Off; },
                                "set_stateSynchronization");
            Check.RaisesNull(() => { int g = view.group; }, "get_group");
            Check.RaisesNull(() => { view.group = 2; }, "set_group");
            Check.RaisesNull(() => { NetworkViewID id = view.viewID; }, "get_viewID");
            Check.RaisesNull(() => { view.viewID = NetworkViewID.unassigned; }, "set_viewID");
            Check.RaisesNull(() => view.SetScope(player, true), "SetScope");
            Check.RaisesNull(() => view.RPC("Jump", RPCMode.All, 1, "two"), "RPC");
            Check.RaisesNull(() => view.RPC("Jump", player), "RPC to a player");
        }

        public static void BitStreamNeedsItsNativeStream()
        {
            BitStream stream = new BitStream();
            bool flag = true;
            char letter = 'x';
            short small = 7;
            int whole = 9;
            float real = 1.5F;
            Quaternion rotation = new Quaternion(0, 0, 0, 1);
            Vector3 point = new Vector3(1, 1, 1);
            NetworkViewID id = NetworkViewID.unassigned;
            NetworkPlayer player = Network.player;
            Check.RaisesNull(() => stream.Serialize(ref flag), "bool");
            Check.RaisesNull(() => stream.Serialize(ref letter), "char");
            Check.RaisesNull(() => stream.Serialize(ref small), "short");
            Check.RaisesNull(() => stream.Serialize(ref whole), "int");
            Check.RaisesNull(() => stream.Serialize(ref real), "float");
            Check.RaisesNull(() => stream.Serialize(ref rotation), "Quaternion");
            Check.RaisesNull(() => stream.Serialize(ref point, 0.5F), "Vector3");
            Check.RaisesNull(() => stream.Serialize(ref id), "NetworkViewID");
            Check.RaisesNull(() => stream.Serialize(ref player), "NetworkPlayer");
            Check.RaisesNull(() => { bool r = stream.isReading; }, "isReading");
            Check.RaisesNull(() => { bool w = stream.isWriting; }, "isWriting");
        }

        public static void BitStreamWithAStreamChangesNothing()
        {
            BitStream stream = Make.StreamWithNativeStream();
            bool flag = true;
            char letter = '\u00e9';
            short small = -7;
            int whole = int.MinValue;
            float real = 1.5F;
            Quaternion rotation = new Quaternion(0.5F, 0.5F, 0.5F, 0.5F);
            Vector3 point = new Vector3(1, 2, 3);
            NetworkPlayer player = Network.player;
            stream.Serialize(ref flag);
            stream.Serialize(ref letter);
            stream.Serialize(ref small);
            stream.Serialize(ref whole);
            stream.Serialize(ref real, 0.1F);
            stream.Serialize(ref rotation);
            stream.Serialize(ref point);
            stream.Serialize(ref player);
            Check.Equal(true, flag, "bool");
            Check.Equal('\u00e9', letter, "char");
            Check.Equal((short)-7, small, "short");
            Check.Equal(int.MinValue, whole, "int");
            Check.Equal(1.5F, real, "float");
            Check.True(rotation.x == 0.5F && rotation.y == 0.5F && rotation.z == 0.5F && rotation.w == 0.5F,
                          "Quaternion");
            Check.True(point.x == 1 && point.y == 2 && point.z == 3, "Vector3");
            Check.Equal(0, player.GetHashCode(), "NetworkPlayer");
            Check.Equal(false, stream.isReading, "isReading");
            Check.Equal(false, stream.isWriting, "isWriting");

            // The boolean form hands its value over as a word and gets 0 or 1 back.
            MethodInfo serializeb = typeof(BitStream).GetMethod("Serializeb", BindingFlags.Instance | BindingFlags.NonPublic);
            Check.True(serializeb != null, "the boolean form");
            int[] words = {0, 1, 5, -1};
            int[] expected = {0, 1, 1, 1};
            for (int i = 0; i < words.Length; i++)
            {
                object[] arguments = {words[i]};
                serializeb.Invoke(stream, arguments);
                Check.Equal(expected[i], arguments[0], "boolean word " + words[i]);
            }
        }
    }
}

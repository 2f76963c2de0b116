using System;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // What the test program (GameScriptTests.cpp) offers the C# tests: the
    // reports logged since the last look, a level loader that records what
    // scripts ask it to load, the objects kept across loads, tags, keys.
    public static class Native
    {
        // One line per report, "error: ", "warning: " or "log: " and the
        // message; the reports are then forgotten. Reports nobody took fail
        // the test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLog();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLoadedLevelName(string name);

        // The loads asked for since the last look, one per line: a scene's
        // name, or '#' and an index.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeLevelRequests();

        // How many objects were kept across level loads since the last look.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TakeKeptCount();

        // Registers a tag of the game once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterTag(string name);

        // Holds or releases a key by its name ("space", "left ctrl").
        public static void SetKey(string name, bool down)
        {
            SetKeyState(name, down ? 1 : 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetKeyState(string name, int down);

        // Frames of the player loop, without drawing: physics (one fixed
        // step of 1/60 s per frame), the scripts, animation, delayed calls.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count);

        // The finger, from the next frame on: down at (x, y) (screen pixels,
        // y from the bottom), or up.
        public static void Press(float x, float y)
        {
            SetPointer(1, x, y);
        }

        public static void Release()
        {
            SetPointer(0, 0.0F, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetPointer(int down, float x, float y);
        // The pointer at (x, y) (screen pixels, y from the bottom) with the
        // first button held or not, at once; the input frame stays open until
        // EndInputFrame, so a press reads as having gone down in it.
        public static void SetPointerNow(float x, float y, bool down)
        {
            SetPointerNow(x, y, down ? 1 : 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetPointerNow(float x, float y, int down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndInputFrame();

        // The accelerometer's reading (at rest, flat: (0, 0, -1)).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTilt(float x, float y, float z);

        // The screen's size in pixels, held on its side (width the longer).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenSize(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetScreenWidth();
        // Game time moves on by `seconds`, the frame time from now on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AdvanceTime(float seconds);

        // One GUI event through the behaviour's OnGUI, as the GUI manager
        // sends it: the kind (EventType), at (x, y) in GUI pixels (from the
        // top left). 1 when a control used it, 0 when not.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SendGUIEvent(MonoBehaviour behaviour, int kind, float x, float y);

        // The addresses the scripts had opened since the last look, one per
        // line (none reaches a program).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeOpenedURLs();
    }

    public class CheckFailed : Exception
    {
        public CheckFailed(string message)
            : base(message)
        {
        }
    }

    public static class Check
    {
        public static void IsTrue(bool condition, string what)
        {
            if (!condition)
                throw new CheckFailed("expected true: " + what);
        }

        public static void IsFalse(bool condition, string what)
        {
            if (condition)
                throw new CheckFailed("expected false: " + what);
        }

        public static void AreEqual(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new CheckFailed(what + ": expected <" + expected + "> but was <" + actual + ">");
        }

        public static void Lists<T>(T[] expected, T[] actual, string what)
        {
            if (actual == null)
                throw new CheckFailed(what + ": the list is null");
            AreEqual(expected.Length, actual.Length, what + ", length");
            for (int i = 0; i < expected.Length; i++)
                AreEqual(expected[i], actual[i], what + "[" + i + "]");
        }

        public static void Raises<E>(Action action, string what) where E : Exception
        {
            try
            {
                action();
            }
            catch (E)
            {
                return;
            }
            throw new CheckFailed("expected " + typeof(E).Name + ": " + what);
        }

        // Exactly these reports were logged since the last look.
        public static void Logged(string what, params string[] lines)
        {
            string log = Native.TakeLog();
            string expected = lines.Length == 0 ? "" : string.Join("\n", lines) + "\n";
            AreEqual(expected, log, what + ", the reports");
        }

        public static void LevelRequests(string what, params string[] names)
        {
            string requests = Native.TakeLevelRequests();
            string expected = names.Length == 0 ? "" : string.Join("\n", names) + "\n";
            AreEqual(expected, requests, what + ", the scenes asked for");
        }

        public static string Error(string message)
        {
            return "error: " + message;
        }

        public static string Warning(string message)
        {
            return "warning: " + message;
        }

        public static string Log(string message)
        {
            return "log: " + message;
        }
    }

    // The game's objects as the start-up scene and a level give them, made
    // here: the keeper with its content, the preview objects, a level's
    // timer, board and set-up record, a save folder of its own.
    public static class Game
    {
        public static string[] Names(string prefix, int count)
        {
            string[] names = new string[count];
            for (int i = 0; i < count; i++)
                names[i] = prefix + i;
            return names;
        }

        public static int[] Prices(int count, int step)
        {
            int[] prices = new int[count];
            for (int i = 0; i < count; i++)
                prices[i] = (i + 1) * step;
            return prices;
        }

        // The sound the test program made for the scripts to play.
        public static AudioClip Beep()
        {
            foreach (TorvuEngine.Object found in TorvuEngine.Object.FindObjectsOfTypeIncludingAssets(typeof(AudioClip)))
            {
                if (found.name == "Beep")
                    return (AudioClip)found;
            }
            throw new CheckFailed("no clip Beep");
        }

        public static Texture[] Textures(int count)
        {
            Texture[] textures = new Texture[count];
            for (int i = 0; i < count; i++)
            {
                Texture2D texture = new Texture2D(2, 2);
                texture.name = "Texture" + i;
                textures[i] = texture;
            }
            return textures;
        }

        public static GameObject Menu()
        {
            Native.RegisterTag(GameTexts.MenuTag);
            GameObject menu = new GameObject("Menu");
            menu.tag = GameTexts.MenuTag;
            return menu;
        }

        // The keeper as the start-up scene makes it: the menu object, the
        // content lists, the default progression. What its start-up did (the
        // menu scene asked for, the keeper kept) is taken.
        public static GameStateKeeper Keeper()
        {
            Menu();
            GameObject state = new GameObject("GameState");
            state.AddComponent("AudioSource");
            GameStateKeeper keeper = (GameStateKeeper)state.AddComponent("GameStateKeeper");
            Native.TakeLevelRequests();
            Native.TakeKeptCount();
            keeper.levelNames = Names("Level", GameStateKeeper.LevelCount);
            keeper.itemNames = Names("Item", GameStateKeeper.ItemCount);
            keeper.animationClipNames = Names("Trick", GameStateKeeper.AnimationCount);
            keeper.boardStanceClips = Names("Stance", GameStateKeeper.ItemCount);
            keeper.riderTextures = Textures(GameStateKeeper.ItemCount);
            keeper.boardTextures = Textures(GameStateKeeper.ItemCount);
            keeper.riderTexturePrices = Prices(GameStateKeeper.ItemCount, 100);
            keeper.boardPrices = Prices(GameStateKeeper.ItemCount, 150);
            keeper.animationPrices = Prices(GameStateKeeper.AnimationCount, 50);
            SaveFile.SetDefaultProgression(keeper);
            return keeper;
        }

        public const string TexturedShader =
            "Shader \"Preview\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader { Pass { SetTexture [_MainTex] { combine texture } } }\n" +
            "}\n";

        // An object whose renderer's material shows a main texture.
        public static GameObject Textured(string name)
        {
            GameObject shown = new GameObject(name);
            Renderer renderer = (Renderer)shown.AddComponent("MeshRenderer");
            renderer.sharedMaterial = new Material(TexturedShader);
            return shown;
        }

        // The board object, the rider object and the animated rider, which
        // knows every stance and trick clip.
        public static void Previews(GameStateKeeper keeper)
        {
            Textured(GameTexts.PreviewBoardObject);
            Textured(GameTexts.PreviewRiderObject);
            Animation rider = (Animation)new GameObject(GameTexts.PreviewAnimatedRider).AddComponent("Animation");
            foreach (string clip in keeper.boardStanceClips)
                rider.AddClip(new AnimationClip(), clip);
            foreach (string clip in keeper.animationClipNames)
                rider.AddClip(new AnimationClip(), clip);
        }

        public static Texture Shown(string previewObject)
        {
            return GameObject.Find(previewObject).renderer.material.mainTexture;
        }

        public static bool RiderPlays(string clip)
        {
            return GameObject.Find(GameTexts.PreviewAnimatedRider).animation.IsPlaying(clip);
        }

        public static RunTimer Timer(float remaining)
        {
            RunTimer timer = (RunTimer)new GameObject("Timer").AddComponent("RunTimer");
            timer.remaining = remaining;
            return timer;
        }

        public static BoardController Board(string state)
        {
            BoardController board = (BoardController)new GameObject("Board").AddComponent("BoardController");
            board.state = state;
            return board;
        }

        // A level's set-up record; made last, since its start prepares the
        // scene, which looks for the level's objects. No frame runs here, so
        // the set-up is applied as the scene's first frame would.
        public static LevelSetup Setup(string sceneName)
        {
            Native.SetLoadedLevelName(sceneName);
            LevelSetup setup = (LevelSetup)new GameObject("Setup").AddComponent("LevelSetup");
            setup.Apply();
            return setup;
        }

        // A level with everything: previews, a timer with `remaining`, a
        // board in `boardState` (none for null), its set-up record.
        public static LevelSetup Level(GameStateKeeper keeper, float remaining, string boardState)
        {
            Previews(keeper);
            Timer(remaining);
            if (boardState != null)
                Board(boardState);
            return Setup(keeper.levelNames[keeper.levelIndex]);
        }

        // A fresh, empty save folder, named to the save file by the variable.
        public static string SaveFolder()
        {
            string folder = Path.Combine(Path.GetTempPath(), "torvu-save-" + Guid.NewGuid().ToString("N"));
            Environment.SetEnvironmentVariable(GameTexts.SaveFolderVariable, folder);
            return folder + "/";
        }

        public static void RemoveSaveFolder(string folder)
        {
            Environment.SetEnvironmentVariable(GameTexts.SaveFolderVariable, null);
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
        }

        // A save file object beside the keeper, its paths built for `folder`
        // (which SaveFolder named), not yet loaded.
        public static SaveFile Save(GameStateKeeper keeper)
        {
            SaveFile save = (SaveFile)keeper.gameObject.AddComponent("SaveFile");
            save.keeper = keeper;
            return save;
        }

        public static string SlotPath(string folder, int slot)
        {
            return folder + GameTexts.SaveSlotPrefix + slot + GameTexts.SaveSlotSuffix;
        }

        public static string IndexPath(string folder)
        {
            return folder + GameTexts.SaveIndexFile;
        }

        public static void Write(string path, string text)
        {
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllText(path, text);
        }

        // Every game object goes at once, as between two scenes of a table.
        public static void Clear()
        {
            foreach (TorvuEngine.Object each in TorvuEngine.Object.FindObjectsOfType(typeof(GameObject)))
            {
                if (TorvuEngine.Object.IsAlive(each))
                    TorvuEngine.Object.DestroyImmediate(each);
            }
        }

        // The game skin of the player's data carries the menu's link style;
        // the tests' data has no built-in resources, so the plain skin that
        // stands in for it gets that one custom style here.
        public static void LinkStyleInSkin()
        {
            BindingFlags hidden = BindingFlags.NonPublic | BindingFlags.Static;
            MethodInfo builtin = typeof(GUIUtility).GetMethod("BuiltinSkin", hidden);
            GUISkin skin = (GUISkin)builtin.Invoke(null, new object[] { 0 });
            if (skin.LookUpStyle(GameTexts.LinkStyleName) != null)
                return;
            GUIStyle link = new GUIStyle();
            link.name = GameTexts.LinkStyleName;
            BindingFlags field = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(GUISkin).GetField("m_CustomStyles", field).SetValue(skin, new GUIStyle[] { link });
            typeof(GUISkin).GetField("m_StyleTable", field).SetValue(skin, null);
        }

        public static int[] Filled(int count, int value)
        {
            int[] list = new int[count];
            for (int i = 0; i < count; i++)
                list[i] = value;
            return list;
        }
    }
}

using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using TorvuEngine;

[assembly: InternalsVisibleTo("GameScriptTests")]

// The player's progression in two small text files: an index file naming the
// current save slot, and one file per slot with the points and six lists of
// the keeper, each section led by its marker line, one decimal integer per
// line. Files are replaced whole: written beside the old one and renamed over
// it, so that a save cut short leaves the previous file as it was.
//
// The folder: $TORVU_SAVE_DIR when set (an absolute path); else the data
// path less its last 4 characters ("Data") followed by "savedata/", the
// folder beside the data; else, where that cannot be written (an installed
// player), $XDG_DATA_HOME (or ~/.local/share) followed by the product's
// folder.
public class SaveFile : MonoBehaviour
{
    // Slot files are a few hundred lines; anything far larger is not ours
    // and is not read.
    public const long MaxSlotFileBytes = 1 << 20;

    public string basePath = "";
    public string slotPath;
    public string indexPath;
    public GameStateKeeper keeper;

    // Tests: stop a write once the temporary file is complete, before it
    // replaces the old file, as a process killed there would.
    internal static bool stopAfterTemporaryFile;

    // The slot's text as last read or written: what the end of the program
    // compares the progression with.
    private string m_SavedText;

    private static readonly UTF8Encoding s_Encoding = new UTF8Encoding(false);

    private static readonly string[] s_Markers = {
        GameTexts.MarkerPoints,      GameTexts.MarkerUnlocked,      GameTexts.MarkerBestScores, GameTexts.MarkerMedals,
        GameTexts.MarkerRiderTextures, GameTexts.MarkerBoards, GameTexts.MarkerAnimations,
    };
    private const int kPointsSection = 0;
    private const int kMedalsSection = 3;
    private const int kRiderTexturesSection = 4;
    private const int kBoardsSection = 5;

    void Awake()
    {
        BuildPaths();
    }

    void Start()
    {
        Begin();
    }

    void OnApplicationQuit()
    {
        SaveChanges();
    }

    public void BuildPaths()
    {
        basePath = ChooseFolder();
        indexPath = basePath + GameTexts.SaveIndexFile;
    }

    public void Begin()
    {
        keeper = (GameStateKeeper)FirstObjectOfType(typeof(GameStateKeeper));
        Load();
    }

    // ---------------------------------------------------------------------
    // The folder.

    private static string ChooseFolder()
    {
        string chosen = Environment.GetEnvironmentVariable(GameTexts.SaveFolderVariable);
        if (!string.IsNullOrEmpty(chosen) && Path.IsPathRooted(chosen))
            return WithSeparator(chosen);

        string dataPath = Application.dataPath;
        if (Application.notPlayer)
            return dataPath;
        string beside = null;
        if (dataPath != null && dataPath.Length >= 4)
        {
            beside = dataPath.Substring(0, dataPath.Length - 4) + GameTexts.SaveFolder;
            if (FolderIsWritable(beside))
                return beside;
        }
        string user = WithSeparator(Path.Combine(UserDataFolder(), GameTexts.SaveProductFolder));
        if (FolderIsWritable(user))
            return user;
        Debug.PrintLevel2(GameTexts.SaveFolderUnusable + (beside ?? user));
        return beside ?? user;
    }

    private static string WithSeparator(string folder)
    {
        return folder.EndsWith("/") ? folder : folder + "/";
    }

    private static string UserDataFolder()
    {
        // Relative values are to be ignored.
        string dataHome = Environment.GetEnvironmentVariable("XDG_DATA_HOME");
        if (!string.IsNullOrEmpty(dataHome) && Path.IsPathRooted(dataHome))
            return dataHome;
        string home = Environment.GetEnvironmentVariable("HOME");
        if (string.IsNullOrEmpty(home))
            home = Environment.GetFolderPath(Environment.SpecialFolder.Personal);
        return Path.Combine(Path.Combine(home, ".local"), "share");
    }

    // Made when missing; writable when a file can be made in it.
    private static bool FolderIsWritable(string folder)
    {
        try
        {
            Directory.CreateDirectory(folder);
            string probe = folder + GameTexts.SaveIndexFile + GameTexts.TemporarySuffix;
            File.WriteAllBytes(probe, new byte[0]);
            File.Delete(probe);
            return true;
        }
        catch (IOException)
        {
            return false;
        }
        catch (UnauthorizedAccessException)
        {
            return false;
        }
    }

    private void SetSlotPath(int slot)
    {
        slotPath = basePath + GameTexts.SaveSlotPrefix + GameNumber.Text(slot) + GameTexts.SaveSlotSuffix;
    }

    // ---------------------------------------------------------------------
    // Reading.

    // The index file's slot (slot 0, with an error, when it names none), then
    // that slot's file.
    public void Load()
    {
        if (keeper == null)
            return;
        if (File.Exists(indexPath))
        {
            int slot;
            if (GameNumber.TryParse(ReadFirstLine(indexPath), out slot))
            {
                keeper.saveSlot = slot;
            }
            else
            {
                Debug.PrintLevel2(GameTexts.SaveIndexUnreadable + indexPath);
                keeper.saveSlot = 0;
                CreateIndex();
            }
        }
        else
        {
            CreateIndex();
        }
        SetSlotPath(keeper.saveSlot);
        ReadSlot();
    }

    private static string ReadFirstLine(string path)
    {
        try
        {
            using (StreamReader reader = new StreamReader(path, s_Encoding))
                return TrimLine(reader.ReadLine());
        }
        catch (IOException)
        {
            return null;
        }
        catch (UnauthorizedAccessException)
        {
            return null;
        }
    }

    private static string TrimLine(string line)
    {
        if (line != null && line.EndsWith("\r"))
            return line.Substring(0, line.Length - 1);
        return line;
    }

    // The slot file into the keeper, over the default progression, so that
    // nothing of the slot read before stays; a missing file is made with the
    // defaults. Lines that are no number, values beyond a list and medals
    // outside 0 to 3 are reported and skipped or clamped; the rest is read.
    public void ReadSlot()
    {
        if (keeper == null)
            return;
        if (slotPath == null)
            SetSlotPath(keeper.saveSlot);
        if (!File.Exists(slotPath))
        {
            CreateDefaults();
        }
        else
        {
            SetDefaultProgression(keeper);
            try
            {
                if (new FileInfo(slotPath).Length > MaxSlotFileBytes)
                    throw new IOException(GameNumber.Text((int)(MaxSlotFileBytes >> 10)) + " KiB at most");
                using (StreamReader reader = new StreamReader(slotPath, s_Encoding))
                    ReadSections(reader);
            }
            catch (IOException e)
            {
                Debug.PrintLevel2(GameTexts.SaveReadFailed + slotPath + " (" + e.Message + ")");
            }
            catch (UnauthorizedAccessException e)
            {
                Debug.PrintLevel2(GameTexts.SaveReadFailed + slotPath + " (" + e.Message + ")");
            }
            keeper.riderTextureIndex = FirstEquipped(keeper.riderTextureStates, keeper.riderTextureIndex);
            keeper.boardIndex = FirstEquipped(keeper.boardStates, keeper.boardIndex);
            m_SavedText = SlotText();
        }
        keeper.allGold = keeper.AllMedalsGold();
    }

    private void ReadSections(StreamReader reader)
    {
        int section = -1;
        int position = 0;
        int lineNumber = 0;
        bool badLineReported = false;
        bool overflowReported = false;
        bool medalReported = false;
        string line;
        while ((line = reader.ReadLine()) != null)
        {
            lineNumber++;
            line = TrimLine(line);
            int marker = Array.IndexOf(s_Markers, line);
            if (marker >= 0)
            {
                section = marker;
                position = 0;
                continue;
            }
            // A value line: counted whether it is stored or not.
            int at = position++;
            if (section < 0)
                continue;
            int value;
            if (!GameNumber.TryParse(line, out value))
            {
                if (!badLineReported)
                    Debug.PrintLevel1(GameTexts.SaveLineUnreadable + slotPath + GameTexts.AtLine + GameNumber.Text(lineNumber));
                badLineReported = true;
                continue;
            }
            if (section == kPointsSection)
            {
                keeper.points = value;
                continue;
            }
            int[] list = SectionList(section);
            if (at >= list.Length)
            {
                if (!overflowReported)
                    Debug.PrintLevel1(GameTexts.SaveSectionTooLong + slotPath + GameTexts.AtLine + GameNumber.Text(lineNumber));
                overflowReported = true;
                continue;
            }
            if (section == kMedalsSection && (value < GameStateKeeper.NoMedal || value > GameStateKeeper.Bronze))
            {
                if (!medalReported)
                    Debug.PrintLevel1(GameTexts.SaveMedalOutOfRange + slotPath + GameTexts.AtLine + GameNumber.Text(lineNumber));
                medalReported = true;
                value = value < GameStateKeeper.NoMedal ? GameStateKeeper.NoMedal : GameStateKeeper.Bronze;
            }
            list[at] = value;
        }
    }

    private int[] SectionList(int section)
    {
        switch (section)
        {
        case 1: return keeper.levelUnlocked;
        case 2: return keeper.bestScores;
        case 3: return keeper.medals;
        case 4: return keeper.riderTextureStates;
        case 5: return keeper.boardStates;
        default: return keeper.animationStates;
        }
    }

    // The first equipped item is the equipped one; any later one is merely
    // owned. Without one the index stays.
    private static int FirstEquipped(int[] states, int index)
    {
        int first = -1;
        for (int i = 0; i < states.Length; i++)
        {
            if (states[i] != GameStateKeeper.Equipped)
                continue;
            if (first < 0)
                first = i;
            else
                states[i] = GameStateKeeper.Owned;
        }
        return first >= 0 ? first : index;
    }

    // ---------------------------------------------------------------------
    // Writing.

    public void CreateIndex()
    {
        if (keeper == null)
            return;
        SetSlotPath(keeper.saveSlot);
        ReplaceFile(indexPath, GameNumber.Text(keeper.saveSlot) + "\n");
    }

    // False (with an error logged) when the file could not be written; the
    // old file then stays as it was.
    public bool WriteSlot()
    {
        if (keeper == null)
            return false;
        if (slotPath == null)
            SetSlotPath(keeper.saveSlot);
        string text = SlotText();
        if (!ReplaceFile(slotPath, text))
            return false;
        m_SavedText = text;
        return true;
    }

    // The end of the program writes the slot when the progression changed
    // since it was last read or written (a run's result, a purchase made in
    // the menu): the keeper writes it only when a level starts, and closing
    // the game must not lose them. An unchanged slot is left alone, a damaged
    // one too. True when it wrote.
    public bool SaveChanges()
    {
        if (keeper == null || slotPath == null || m_SavedText == null)
            return false;
        if (SlotText() == m_SavedText)
            return false;
        return WriteSlot();
    }

    private string SlotText()
    {
        StringBuilder text = new StringBuilder();
        text.Append(GameTexts.MarkerPoints).Append('\n');
        text.Append(GameNumber.Text(keeper.points)).Append('\n');
        for (int section = 1; section < s_Markers.Length; section++)
        {
            text.Append(s_Markers[section]).Append('\n');
            int[] list = SectionList(section);
            if (list == null)
                continue;
            foreach (int value in list)
                text.Append(GameNumber.Text(value)).Append('\n');
        }
        return text.ToString();
    }

    private static bool ReplaceFile(string path, string text)
    {
        try
        {
            string folder = Path.GetDirectoryName(path);
            if (!string.IsNullOrEmpty(folder))
                Directory.CreateDirectory(folder);
            string temporary = path + GameTexts.TemporarySuffix;
            byte[] bytes = s_Encoding.GetBytes(text);
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (stopAfterTemporaryFile)
                return false;
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
            return true;
        }
        catch (IOException e)
        {
            Debug.PrintLevel2(GameTexts.SaveWriteFailed + path + " (" + e.Message + ")");
        }
        catch (UnauthorizedAccessException e)
        {
            Debug.PrintLevel2(GameTexts.SaveWriteFailed + path + " (" + e.Message + ")");
        }
        return false;
    }

    // ---------------------------------------------------------------------
    // Progressions.

    // The default progression, written to the current slot.
    public void CreateDefaults()
    {
        if (keeper == null)
            return;
        SetDefaultProgression(keeper);
        WriteSlot();
    }

    // 100 points, the first level open, rider texture 0 and board 0 equipped
    // and 1 owned, animations 0 to 3 in the four trick slots.
    public static void SetDefaultProgression(GameStateKeeper keeper)
    {
        keeper.points = 100;
        keeper.allGold = false;
        keeper.levelUnlocked = Filled(GameStateKeeper.LevelCount, 0);
        keeper.levelUnlocked[0] = 1;
        keeper.bestScores = Filled(GameStateKeeper.LevelCount, 0);
        keeper.medals = Filled(GameStateKeeper.LevelCount, GameStateKeeper.NoMedal);
        keeper.riderTextureStates = StartingItems();
        keeper.boardStates = StartingItems();
        keeper.animationStates = Filled(GameStateKeeper.AnimationCount, GameStateKeeper.Locked);
        for (int slot = 0; slot < GameStateKeeper.TrickSlotCount; slot++)
            keeper.animationStates[slot] = (slot + 1) * GameStateKeeper.Equipped;
        keeper.riderTextureIndex = 0;
        keeper.boardIndex = 0;
        if (keeper.animationClipNames != null)
        {
            string[] slots = new string[GameStateKeeper.TrickSlotCount];
            for (int slot = 0; slot < slots.Length && slot < keeper.animationClipNames.Length; slot++)
                slots[slot] = keeper.animationClipNames[slot];
            keeper.slotClipNames = slots;
        }
    }

    private static int[] StartingItems()
    {
        int[] states = Filled(GameStateKeeper.ItemCount, GameStateKeeper.Locked);
        states[0] = GameStateKeeper.Equipped;
        states[1] = GameStateKeeper.Owned;
        return states;
    }

    // Everything but the special items unlocked, every medal gold but the
    // first level's bronze; not written until the next slot write. The
    // equipped items stay equipped, and the trick slots' clips stay.
    public void ResetArrays()
    {
        if (keeper == null)
            return;
        keeper.points = 100000;
        keeper.allGold = false;
        keeper.levelUnlocked = Filled(GameStateKeeper.LevelCount, 1);
        keeper.medals = Filled(GameStateKeeper.LevelCount, GameStateKeeper.Gold);
        keeper.medals[0] = GameStateKeeper.Bronze;
        keeper.bestScores = Filled(GameStateKeeper.LevelCount, 0);
        keeper.riderTextureStates = UnlockedItems(GameStateKeeper.ItemCount, 1);
        keeper.boardStates = UnlockedItems(GameStateKeeper.ItemCount, 1);
        KeepEquipped(keeper.riderTextureStates, keeper.riderTextureIndex);
        KeepEquipped(keeper.boardStates, keeper.boardIndex);
        keeper.animationStates = UnlockedItems(GameStateKeeper.AnimationCount, GameStateKeeper.TrickSlotCount);
    }

    // The item worn or ridden stays so (item 0 is then merely owned).
    private static void KeepEquipped(int[] states, int index)
    {
        if (index <= 0 || index >= states.Length)
            return;
        states[0] = GameStateKeeper.Owned;
        states[index] = GameStateKeeper.Equipped;
    }

    // The first `placed` entries equipped (10, 20, ...), the last locked,
    // the rest owned.
    private static int[] UnlockedItems(int count, int placed)
    {
        int[] states = Filled(count, GameStateKeeper.Owned);
        for (int i = 0; i < placed; i++)
            states[i] = (i + 1) * GameStateKeeper.Equipped;
        states[count - 1] = GameStateKeeper.Locked;
        return states;
    }

    private static int[] Filled(int count, int value)
    {
        int[] list = new int[count];
        for (int i = 0; i < count; i++)
            list[i] = value;
        return list;
    }
}

using System;
using TorvuEngine;

// The game's whole menu: one behaviour on the menu object, kept across scene
// loads. Each GUI pass draws at most one page, the one the keeper names, on a
// fixed 480 x 320 layout (absolute GUI coordinates, no automatic layout).
// Everything the pages show and change lives in the keeper; the menu keeps
// only its browsing cursors, two scroll offsets and two sound flags.
public class MenuScreens : MonoBehaviour
{
    public AudioClip resultSound;
    public AudioClip failSound;
    public AudioClip chimeSound;
    public Texture logoTexture;
    public Texture creditsButtonTexture;
    public Texture cornerBadgeTexture;
    public Texture linksTexture;
    public string[] linkSuffixes;
    public Texture controlsTexture;
    public Texture warningTexture;
    public Texture lockTexture;
    public Texture shopBackground;
    public Texture resultBadgeTexture;
    public Texture newBestTexture;
    public Texture levelUnlockTexture;
    public Texture[] medalIcons;
    public Texture[] medalBanners;
    public GUIStyle buttonStyle;
    public GUIStyle inactiveStyle;
    public GUIStyle panelStyle;
    public GUIStyle frameStyle;
    public GUIStyle textStyle;
    public GUIStyle titleStyle;
    public GUIStyle smallStyle;
    public GUIStyle bodyStyle;
    public string creditsText;
    public GameStateKeeper keeper;
    public Rect leftButton1 = new Rect(30, 120, 220, 60);
    public Rect leftButton2 = new Rect(30, 180, 220, 60);
    public Rect leftButton3 = new Rect(30, 240, 220, 60);
    public Rect rightButton1 = new Rect(290, 250, 180, 60);
    public Rect rightButton2 = new Rect(290, 190, 180, 60);
    public Rect rightButton3 = new Rect(290, 130, 180, 60);
    public Rect rightButton4 = new Rect(290, 70, 180, 60);
    public Rect topRightRect = new Rect(385, 0, 95, 60);
    public Rect logoRect = new Rect(20, 5, 230, 102);
    public Rect headerRect = new Rect(120, 20, 240, 40);
    public Rect footerRect = new Rect(120, 210, 240, 40);
    public Rect prevRect = new Rect(30, 250, 100, 60);
    public Rect actionRect = new Rect(140, 250, 200, 60);
    public Rect nextRect = new Rect(350, 250, 100, 60);
    public int riderTextureCursor = 0;
    public int boardCursor = 0;
    public int animationCursor = 0;
    public float listScroll = 0.0F;
    public float listVelocity = 0.0F;
    public bool arrivalSoundPending = true;
    public bool medalSoundPending = true;
    public float creditsScroll = 0.0F;

    // The level list: rows, their spacing and where the list stops.
    public const int ListRows = 30;
    public const float RowHeight = 60.0F;
    public const float ListTop = 0.0F;
    public const float ListBottom = 300.0F - 30.0F - RowHeight * ListRows;
    public const float DragFactor = 0.25F;
    public const float VelocityDecay = 25.0F;
    public const float CreditsSpeed = 30.0F;
    public const float CreditsStart = 850.0F;
    public const float ResultPanelSeconds = 3.0F;
    // Tilt above which the third slot's reset used to skip the confirmation.
    public const float RebuildTilt = 0.9F;

    // The page last reported as unknown, so that each mistake is told once.
    private string m_ReportedPage;

    void Awake()
    {
        Begin();
    }

    void Start()
    {
        FillTables();
    }

    void Update()
    {
        Slide();
    }

    void OnGUI()
    {
        DrawPage();
    }

    public void Begin()
    {
        useGUILayout = false;
        DontDestroyOnLoad(this);
    }

    public void FillTables()
    {
        keeper = (GameStateKeeper)FirstObjectOfType(typeof(GameStateKeeper));
        linkSuffixes = new string[] {
            GameTexts.LinkSuffix1, GameTexts.LinkSuffix2,  GameTexts.LinkSuffix3,  GameTexts.LinkSuffix4,
            GameTexts.LinkSuffix5, GameTexts.LinkSuffix6,  GameTexts.LinkSuffix7,  GameTexts.LinkSuffix8,
            GameTexts.LinkSuffix9, GameTexts.LinkSuffix10, GameTexts.LinkSuffix11, GameTexts.LinkSuffix12,
        };
        creditsText = GameTexts.Credits01 + GameTexts.Credits02 + GameTexts.Credits03 + GameTexts.Credits04 +
                      GameTexts.Credits05 + GameTexts.Credits06 + GameTexts.Credits07 + GameTexts.Credits08 +
                      GameTexts.Credits09 + GameTexts.Credits10 + GameTexts.Credits11 + GameTexts.Credits12 +
                      GameTexts.Credits13 + GameTexts.Credits14 + GameTexts.Credits15 + GameTexts.Credits16 +
                      GameTexts.Credits17 + GameTexts.Credits18 + GameTexts.Credits19 + GameTexts.Credits20 +
                      GameTexts.Credits21 + GameTexts.Credits22 + GameTexts.Credits23 + GameTexts.Credits24 +
                      GameTexts.Credits25 + GameTexts.Credits26 + GameTexts.Credits27 + GameTexts.Credits28 +
                      GameTexts.Credits29 + GameTexts.Credits30 + GameTexts.Credits31 + GameTexts.Credits32 +
                      GameTexts.Credits33 + GameTexts.Credits34 + GameTexts.Credits35 + GameTexts.Credits36 +
                      GameTexts.Credits37 + GameTexts.Credits38;
    }

    // The keeper as found at start-up; found again when that one is gone (a
    // menu that woke before the keeper, or outlived it). Null when there is
    // none: the menu then draws nothing.
    public GameStateKeeper Keeper()
    {
        if (keeper == null)
            keeper = (GameStateKeeper)FirstObjectOfType(typeof(GameStateKeeper));
        return keeper;
    }

    public void Slide()
    {
        GameStateKeeper state = Keeper();
        if (state != null && state.page == GameTexts.PageCredits)
            creditsScroll -= CreditsSpeed * Time.deltaTime;
    }

    public void DrawPage()
    {
        GameStateKeeper state = Keeper();
        if (state == null)
            return;
        string page = state.page;
        if (page == GameTexts.PageSplash)
            DrawSplash();
        else if (page == GameTexts.PageBriefing)
            DrawBriefing(state);
        else if (page == GameTexts.PageAllGold)
            DrawAllGold(state);
        else if (page == GameTexts.PageRewardNotice)
            DrawRewardNotice(state);
        else if (page == GameTexts.PageHowToPlay)
            DrawHowToPlay(state);
        else if (page == GameTexts.PageCredits)
            DrawCredits(state);
        else if (page == GameTexts.PageHelp1)
            DrawFirstHelp(state);
        else if (page == GameTexts.PageHelp2)
            DrawHelp(state, GameTexts.Help2Title, GameTexts.Help2Body, false, GameTexts.PageHelp3);
        else if (page == GameTexts.PageHelp3)
            DrawHelp(state, GameTexts.Help3Title, GameTexts.Help3Body, false, GameTexts.PageHelp4);
        else if (page == GameTexts.PageHelp4)
            DrawHelp(state, GameTexts.Help4Title, GameTexts.Help4Body, false, GameTexts.PageHelp5);
        else if (page == GameTexts.PageHelp5)
            DrawHelp(state, GameTexts.Help5Title, GameTexts.Help5Body, false, GameTexts.PageHelp6);
        else if (page == GameTexts.PageHelp6)
            DrawHelp(state, GameTexts.Help6Title, GameTexts.Help6Body, true, GameTexts.PageLinks);
        else if (page == GameTexts.PageLinks)
            DrawLinks(state);
        else if (page == GameTexts.PageMainMenu)
            DrawHub(state);
        else if (page == GameTexts.PageOptions)
            DrawOptions(state);
        else if (page == GameTexts.PageReset)
            DrawResetConfirmation(state);
        else if (page == GameTexts.PageCustomise)
            DrawCustomise(state);
        else if (page == GameTexts.PageMoveShop)
            DrawBrowser(state, s_Animations);
        else if (page == GameTexts.PageMoveSlots)
            DrawMoveSlots(state);
        else if (page == GameTexts.PageMoveAssign)
            DrawMoveAssign(state);
        else if (page == GameTexts.PageRiderShop)
            DrawBrowser(state, s_RiderTextures);
        else if (page == GameTexts.PageBoardShop)
            DrawBrowser(state, s_Boards);
        else if (page == GameTexts.PagePicture)
            DrawPicture(state);
        else if (page == GameTexts.PagePlay)
            DrawPlay(state);
        else if (page == GameTexts.PageLevelList)
            DrawLevelList(state);
        else if (page == GameTexts.PagePause)
            DrawPause(state);
        else if (page == GameTexts.PageRunFailed)
            DrawRunFailed(state);
        else if (page == GameTexts.PageRetryChoice)
            DrawRetryChoice(state);
        else if (page == GameTexts.PageResults)
            DrawResults(state);
        else if (page == GameTexts.PageAfterRun)
            DrawAfterRun(state);
        else if (page != GameTexts.PageMedalStage && page != GameTexts.PageNewBestStage &&
                 page != GameTexts.PageUnlockStage)
            ReportUnknownPage(page);
    }

    // A page no screen answers to draws nothing; the mistake is logged once,
    // naming the page, however many passes follow.
    private void ReportUnknownPage(string page)
    {
        if (page == m_ReportedPage)
            return;
        m_ReportedPage = page;
        Debug.PrintLevel2(GameTexts.MenuUnknownPage + (page != null ? page : GameTexts.MenuNoPage));
    }

    // -------------------------------------------------------------------------
    // Drawing helpers.

    private void Caption(float x, float y, float width, float height, string text, GUIStyle style)
    {
        GUI.ShowCaption(new Rect(x, y, width, height), text, style);
    }

    private void Panel(float x, float y, float width, float height)
    {
        GUI.ShowCaption(new Rect(x, y, width, height), "", panelStyle);
    }

    private static void Image(float x, float y, float width, float height, Texture image)
    {
        GUI.ShowCaption(new Rect(x, y, width, height), image);
    }

    private static void Picture(float x, float y, float width, float height, Texture image)
    {
        GUI.PaintTexture(new Rect(x, y, width, height), image);
    }

    private bool Button(Rect position, string label)
    {
        return GUI.PressButton(position, label, buttonStyle);
    }

    private bool Button(float x, float y, float width, float height, string label)
    {
        return GUI.PressButton(new Rect(x, y, width, height), label, buttonStyle);
    }

    // A button with no text in the skin's link style: a picture drawn over it
    // or the text under it shows where it is.
    private bool Invisible(float x, float y, float width, float height)
    {
        return GUI.PressButton(new Rect(x, y, width, height), "", LinkStyle());
    }

    // The skin's link style, looked up once: a look-up by name makes a
    // lower-case copy of the name every time.
    private GUIStyle m_LinkStyle;

    private GUIStyle LinkStyle()
    {
        if (m_LinkStyle == null)
            m_LinkStyle = GUIStyle.LookUpByName(GameTexts.LinkStyleName);
        return m_LinkStyle;
    }

    private void Play(AudioClip clip)
    {
        AudioSource source = audio;
        if (source != null && clip != null)
            source.PlayOneShot(clip);
    }

    // Link addresses come from data: only web addresses (http or https, no
    // blanks or control characters) are handed to the opener, which starts
    // the desktop's program with the address as its one argument.
    public static bool IsWebAddress(string address)
    {
        if (string.IsNullOrEmpty(address))
            return false;
        string rest;
        if (address.StartsWith(GameTexts.HttpScheme, StringComparison.OrdinalIgnoreCase))
            rest = address.Substring(GameTexts.HttpScheme.Length);
        else if (address.StartsWith(GameTexts.HttpsScheme, StringComparison.OrdinalIgnoreCase))
            rest = address.Substring(GameTexts.HttpsScheme.Length);
        else
            return false;
        if (rest.Length == 0 || rest[0] == '/')
            return false;
        foreach (char c in address)
        {
            if (c <= ' ' || c == (char)0x7F)
                return false;
        }
        return true;
    }

    public static void OpenLink(string address)
    {
        if (!IsWebAddress(address))
        {
            Debug.PrintLevel1(GameTexts.MenuLinkRefused + address);
            return;
        }
        Application.OpenURL(address);
    }

    private static string Number(int value)
    {
        return GameNumber.Text(value);
    }

    // A text joined from three parts, joined again only when a part changes:
    // a page is drawn several times a frame, and what it shows changes far
    // more rarely than that. The middle part is a number or a text.
    private sealed class JoinedText
    {
        private string m_First;
        private string m_Middle;
        private int m_Number;
        private string m_Last;
        private string m_Text;

        // `first`, `number` in decimal, `last`.
        public string Of(string first, int number, string last)
        {
            if (m_Text == null || m_Middle != null || number != m_Number || !string.Equals(first, m_First) ||
                !string.Equals(last, m_Last))
            {
                m_First = first;
                m_Middle = null;
                m_Number = number;
                m_Last = last;
                m_Text = first + Number(number) + last;
            }
            return m_Text;
        }

        // `first`, `middle`, `last`.
        public string Of(string first, string middle, string last)
        {
            if (middle == null)
                middle = "";
            if (m_Text == null || !string.Equals(middle, m_Middle) || !string.Equals(first, m_First) ||
                !string.Equals(last, m_Last))
            {
                m_First = first;
                m_Middle = middle;
                m_Last = last;
                m_Text = first + middle + last;
            }
            return m_Text;
        }
    }

    private readonly JoinedText m_PointsText = new JoinedText();
    private readonly JoinedText m_PriceText = new JoinedText();
    private readonly JoinedText m_NameText = new JoinedText();
    private readonly JoinedText m_PromptText = new JoinedText();
    private readonly JoinedText m_ScoreText = new JoinedText();
    private readonly JoinedText m_HintText = new JoinedText();

    // -------------------------------------------------------------------------
    // Hub, help, credits and links.

    private void DrawSplash()
    {
        Picture(115, 105, 250, 110, logoTexture);
    }

    private void DrawAllGold(GameStateKeeper state)
    {
        Play(chimeSound);
        state.page = GameTexts.PageRewardNotice;
    }

    private void DrawRewardNotice(GameStateKeeper state)
    {
        Panel(20, 10, 270, 290);
        Picture(110, 25, 128, 64, GameList.Get(medalBanners, 0));
        Caption(55, 75, 200, 200, GameTexts.RewardNoticeText, textStyle);
        if (Button(rightButton1, GameTexts.MenuNext))
            state.page = GameTexts.PageMainMenu;
    }

    private void DrawCredits(GameStateKeeper state)
    {
        if (Button(topRightRect, GameTexts.MenuNext))
            state.page = GameTexts.PageLinks;
        Caption(0, CreditsStart + creditsScroll, 400, 100, creditsText, textStyle);
    }

    private void DrawFirstHelp(GameStateKeeper state)
    {
        Panel(30, 5, 420, 310);
        Caption(40, 20, 400, 30, GameTexts.Help1Title, textStyle);
        Picture(-16, 40, 512, 256, controlsTexture);
        if (Button(topRightRect, GameTexts.MenuNext))
            state.page = GameTexts.PageHelp2;
    }

    private void DrawHelp(GameStateKeeper state, string title, string body, bool withLink, string next)
    {
        Panel(30, 5, 420, 310);
        Caption(40, 25, 400, 30, title, textStyle);
        Caption(55, 65, 360, 280, body, bodyStyle);
        if (withLink && Invisible(90, 255, 130, 30))
            OpenLink(GameTexts.HelpLinkAddress);
        if (Button(topRightRect, GameTexts.MenuNext))
            state.page = next;
    }

    private void DrawLinks(GameStateKeeper state)
    {
        Panel(60, 5, 360, 310);
        Caption(40, 18, 400, 20, GameTexts.LinksHeading, smallStyle);
        Picture(90, 40, 300, 256, linksTexture);
        if (Button(topRightRect, GameTexts.MenuNext))
            state.page = GameTexts.PageMainMenu;
        for (int row = 0; row < 3; row++)
        {
            for (int column = 0; column < 4; column++)
            {
                if (Invisible(97 + 76 * column, 44 + 88 * row, 57, 57))
                    OpenLink(GameTexts.LinkPrefix + GameList.Get(linkSuffixes, 4 * row + column));
            }
        }
    }

    private void DrawHub(GameStateKeeper state)
    {
        if (Invisible(370, 10, 105, 33))
        {
            creditsScroll = 0.0F;
            state.page = GameTexts.PageCredits;
        }
        Picture(370, 10, 105, 33, creditsButtonTexture);
        Picture(400, 250, 64, 64, cornerBadgeTexture);
        GUI.PaintTexture(logoRect, logoTexture);
        if (Button(leftButton1, GameTexts.MenuPlay))
            state.page = GameTexts.PagePlay;
        if (Button(leftButton2, GameTexts.MenuCustomise))
            state.page = GameTexts.PageCustomise;
        if (Button(leftButton3, GameTexts.MenuOptions))
            state.page = GameTexts.PageOptions;
    }

    private void DrawPicture(GameStateKeeper state)
    {
        Image(20, 0, 270, 120, logoTexture);
        if (Button(topRightRect, GameTexts.MenuBackB))
            state.page = GameTexts.PageMainMenu;
    }

    private void DrawPlay(GameStateKeeper state)
    {
        GUI.PaintTexture(logoRect, logoTexture);
        if (Button(topRightRect, GameTexts.MenuBackB))
            state.page = GameTexts.PageMainMenu;
        if (Button(leftButton1, GameTexts.MenuQuickStart))
        {
            state.returnPage = GameTexts.PageMainMenu;
            state.StartLevel(GameTexts.LevelA);
        }
        if (Button(leftButton2, GameTexts.MenuLevelList))
        {
            state.returnPage = GameTexts.PageLevelList;
            state.page = GameTexts.PageLevelList;
        }
        if (Button(leftButton3, GameTexts.MenuHelp))
            state.page = GameTexts.PageHelp1;
    }

    // -------------------------------------------------------------------------
    // Options and save slots.

    static readonly string[] s_CurrentSlotTexts = { GameTexts.SlotCurrent1, GameTexts.SlotCurrent2,
                                                    GameTexts.SlotCurrent3 };
    static readonly string[] s_SlotTexts = { GameTexts.SlotChoose1, GameTexts.SlotChoose2, GameTexts.SlotChoose3 };

    private void DrawOptions(GameStateKeeper state)
    {
        Caption(20, 10, 240, 100,
                m_PointsText.Of(GameTexts.OptionsPointsLabel, state.points,
                                GameTexts.MenuJoiner + GameTexts.OptionsClosing),
                textStyle);
        if (Button(topRightRect, GameTexts.MenuBackA))
            state.page = GameTexts.PageMainMenu;
        for (int k = 0; k < 3; k++)
        {
            Rect row = k == 0 ? leftButton1 : k == 1 ? leftButton2 : leftButton3;
            if (state.saveSlot == k)
            {
                GUI.ShowCaption(row, s_CurrentSlotTexts[k], inactiveStyle);
                // Every reset, the third slot's too whatever the device's
                // tilt, asks first: the slot's progress is lost for good.
                if (Button(260, 120 + 60 * k, 95, 60, GameTexts.PageReset))
                    state.page = GameTexts.PageReset;
            }
            else if (Button(row, s_SlotTexts[k]))
            {
                state.SaveAndReload(k);
            }
        }
    }

    private void DrawResetConfirmation(GameStateKeeper state)
    {
        Panel(40, 65, 400, 200);
        Image(70, 90, 64, 64, warningTexture);
        Caption(140, 70, 240, 100, GameTexts.ResetQuestion, textStyle);
        if (Button(260, 170, 95, 60, GameTexts.ResetYes))
        {
            state.ResetSave();
            state.page = GameTexts.PageOptions;
        }
        if (Button(140, 170, 95, 60, GameTexts.ResetNo))
            state.page = GameTexts.PageOptions;
    }

    // -------------------------------------------------------------------------
    // Customisation: the hub, the three browsers, the animation slots.

    private void DrawCustomise(GameStateKeeper state)
    {
        if (Button(topRightRect, GameTexts.MenuBackA))
            state.page = GameTexts.PageMainMenu;
        Caption(20, 10, 240, 100,
                m_PointsText.Of(GameTexts.CustomisePointsLabel, state.points,
                                GameTexts.MenuJoiner + GameTexts.CustomiseClosing),
                textStyle);
        if (Button(leftButton1, GameTexts.CustomiseRiders))
        {
            riderTextureCursor = state.riderTextureIndex;
            state.page = GameTexts.PageRiderShop;
        }
        if (Button(leftButton2, GameTexts.CustomiseBoards))
        {
            boardCursor = state.boardIndex;
            state.page = GameTexts.PageBoardShop;
        }
        if (Button(leftButton3, GameTexts.CustomiseMoves))
        {
            animationCursor = 0;
            state.PreviewAnimation(0);
            state.page = GameTexts.PageMoveSlots;
        }
    }

    // What tells the three browsers apart.
    private sealed class Browser
    {
        public Func<MenuScreens, int> getCursor;
        public Action<MenuScreens, int> setCursor;
        public Func<GameStateKeeper, int[]> states;
        public Func<GameStateKeeper, int[]> prices;
        public Func<GameStateKeeper, string[]> names;
        public int special;
        public bool showsSlots;
        public string ownedLabel;
        public Action<MenuScreens, GameStateKeeper, int> owned;
        public string lockedText;
        public string buyLabel;
        public Action<GameStateKeeper, int> buy;
        public Action<GameStateKeeper, int> preview;
        public Action<GameStateKeeper> leave;
        public string leavePage;
        public string nameSuffix;
    }

    static readonly Browser s_Animations = new Browser {
        getCursor = m => m.animationCursor,
        setCursor = (m, c) => m.animationCursor = c,
        states = k => k.animationStates,
        prices = k => k.animationPrices,
        names = k => k.animationClipNames,
        special = GameStateKeeper.SpecialAnimation,
        showsSlots = true,
        ownedLabel = GameTexts.MenuUse,
        owned = (m, k, c) => k.page = GameTexts.PageMoveAssign,
        lockedText = GameTexts.MoveLockedText,
        buyLabel = GameTexts.MoveBuy,
        buy = (k, c) => k.BuyAnimation(c),
        preview = (k, c) => k.PreviewAnimation(c),
        leave = k => k.SelectRiderAnimation(),
        leavePage = GameTexts.PageMainMenu,
        nameSuffix = GameTexts.MoveNameSuffix,
    };

    static readonly Browser s_RiderTextures = new Browser {
        getCursor = m => m.riderTextureCursor,
        setCursor = (m, c) => m.riderTextureCursor = c,
        states = k => k.riderTextureStates,
        prices = k => k.riderTexturePrices,
        names = k => k.itemNames,
        special = GameStateKeeper.SpecialItem,
        showsSlots = false,
        ownedLabel = GameTexts.MenuUse,
        owned = (m, k, c) => {
            k.EquipRiderTexture(c);
            k.page = GameTexts.PageCustomise;
        },
        lockedText = GameTexts.RiderLockedText,
        buyLabel = GameTexts.RiderBuy,
        buy = (k, c) => k.BuyRiderTexture(c),
        preview = (k, c) => k.SelectRiderTexture(c),
        leave = k => k.SelectRiderTexture(k.riderTextureIndex),
        leavePage = GameTexts.PageCustomise,
        nameSuffix = GameTexts.MenuNameSuffix,
    };

    static readonly Browser s_Boards = new Browser {
        getCursor = m => m.boardCursor,
        setCursor = (m, c) => m.boardCursor = c,
        states = k => k.boardStates,
        prices = k => k.boardPrices,
        names = k => k.itemNames,
        special = GameStateKeeper.SpecialItem,
        showsSlots = false,
        ownedLabel = GameTexts.BoardEquip,
        owned = (m, k, c) => {
            k.EquipBoard(c);
            k.page = GameTexts.PageCustomise;
        },
        lockedText = GameTexts.BoardLockedText,
        buyLabel = GameTexts.BoardBuy,
        buy = (k, c) => k.BuyBoard(c),
        preview = (k, c) => k.SelectBoard(c),
        leave = k => k.SelectBoard(k.boardIndex),
        leavePage = GameTexts.PageCustomise,
        nameSuffix = GameTexts.MenuNameSuffix,
    };

    private bool InSlot(GameStateKeeper state, string name)
    {
        if (state.slotClipNames == null)
            return false;
        foreach (string clip in state.slotClipNames)
        {
            if (clip == name)
                return true;
        }
        return false;
    }

    private void DrawBrowser(GameStateKeeper state, Browser kind)
    {
        int c = kind.getCursor(this);
        int[] states = kind.states(state);
        string[] names = kind.names(state);

        if (kind.showsSlots && InSlot(state, GameList.Get(names, c)))
        {
            GUI.PressButton(actionRect, GameTexts.MoveInSlot, inactiveStyle);
        }
        else if (GameList.Get(states, c) >= GameStateKeeper.Owned)
        {
            if (Button(actionRect, kind.ownedLabel))
                kind.owned(this, state, c);
        }
        else if (c == kind.special && !state.allGold)
        {
            Picture(0, 0, Screen.width, Screen.height, shopBackground);
            GUI.ShowCaption(headerRect, GameTexts.MenuLockedHeading, textStyle);
            GUI.ShowCaption(footerRect, kind.lockedText, textStyle);
            Picture(190, 90, 100, 100, lockTexture);
            GUI.ShowCaption(actionRect, GameTexts.MenuUnavailable, inactiveStyle);
        }
        else
        {
            int price = GameList.Get(kind.prices(state), c);
            Picture(0, 0, Screen.width, Screen.height, shopBackground);
            GUI.ShowCaption(headerRect, m_PointsText.Of(GameTexts.MenuPointsPrefix, state.points, ""), textStyle);
            GUI.ShowCaption(footerRect, m_PriceText.Of(GameTexts.MenuPricePrefix, price, ""), textStyle);
            Picture(190, 90, 100, 100, lockTexture);
            if (price <= state.points)
            {
                if (Button(actionRect, kind.buyLabel))
                    kind.buy(state, c);
            }
            else
            {
                GUI.ShowCaption(actionRect, GameTexts.MenuUnavailable, inactiveStyle);
            }
        }

        if (Button(prevRect, GameTexts.MenuPrevious))
        {
            c -= 1;
            if (c < 0)
                c = states.Length - 1;
            kind.setCursor(this, c);
            kind.preview(state, c);
        }
        if (Button(nextRect, GameTexts.MenuNext))
        {
            c += 1;
            if (c >= states.Length)
                c = 0;
            kind.setCursor(this, c);
            kind.preview(state, c);
        }
        if (Button(topRightRect, GameTexts.MenuBackB))
        {
            kind.leave(state);
            state.page = kind.leavePage;
        }
        Caption(290, 140, 200, 30, m_NameText.Of("", GameList.Get(names, c), kind.nameSuffix), textStyle);
    }

    static readonly Rect[] s_SlotButtons = { new Rect(120, 78, 100, 70), new Rect(250, 78, 100, 70),
                                             new Rect(120, 160, 100, 70), new Rect(250, 160, 100, 70) };

    private void DrawMoveSlots(GameStateKeeper state)
    {
        if (Button(topRightRect, GameTexts.MenuBackA))
        {
            state.SelectRiderAnimation();
            state.page = GameTexts.PageCustomise;
        }
        Caption(80, 0, 300, 60, GameTexts.SlotsTitle, textStyle);
        Caption(55, 28, 370, 256, "", frameStyle);
        if (Button(140, 250, 200, 60, GameTexts.SlotsChange))
            state.page = GameTexts.PageMoveShop;
        for (int s = 0; s < GameStateKeeper.TrickSlotCount; s++)
        {
            string clip = GameList.Get(state.slotClipNames, s);
            if (GUI.PressButton(s_SlotButtons[s], clip))
                state.PlayPreviewClip(clip);
        }
    }

    private void DrawMoveAssign(GameStateKeeper state)
    {
        if (Button(topRightRect, GameTexts.MenuBackA))
            state.page = GameTexts.PageMoveSlots;
        Caption(80, 250, 300, 60,
                m_PromptText.Of(GameTexts.SlotsPrompt, GameList.Get(state.animationClipNames, animationCursor), ""),
                textStyle);
        Caption(55, 28, 370, 256, "", frameStyle);
        for (int s = 0; s < GameStateKeeper.TrickSlotCount; s++)
        {
            if (GUI.PressButton(s_SlotButtons[s], GameList.Get(state.slotClipNames, s)))
            {
                state.AssignAnimation(animationCursor, s);
                state.page = GameTexts.PageMoveSlots;
            }
        }
    }

    // -------------------------------------------------------------------------
    // The level list.

    // One step of the list's motion: the fingers that moved drag it, else it
    // coasts and loses a 25th of its speed; it stops at both ends. True when
    // it rests at its top.
    public bool MoveList(iPhoneTouch[] touches)
    {
        float drag = 0.0F;
        if (touches != null)
        {
            foreach (iPhoneTouch touch in touches)
                drag = Dragged(drag, touch);
        }
        return Coast(drag);
    }

    // The same step with the fingers of this pass, read one at a time.
    private bool MoveListWithFingers()
    {
        float drag = 0.0F;
        int count = iPhoneInput.touchCount;
        for (int i = 0; i < count; i++)
            drag = Dragged(drag, iPhoneInput.GetTouch(i));
        return Coast(drag);
    }

    private static float Dragged(float drag, iPhoneTouch touch)
    {
        if (touch.stage == iPhoneTouchPhase.Moved)
            drag -= touch.frameMovement.y * DragFactor;
        return drag;
    }

    private bool Coast(float drag)
    {
        if (drag != 0.0F)
            listVelocity = drag;
        else
            listVelocity += (drag - listVelocity) / VelocityDecay;
        listScroll += listVelocity;
        bool atTop = false;
        if (!(listScroll < ListTop))
        {
            listScroll = ListTop;
            atTop = true;
        }
        if (listScroll + 30.0F + RowHeight * ListRows < 300.0F)
            listScroll = ListBottom;
        return atTop;
    }

    // The rows' labels, made once.
    static readonly string[] s_LevelLabels = RowLabels(GameTexts.ListLevelLabel);
    static readonly string[] s_LockedLabels = RowLabels(GameTexts.ListLockedLabel);

    private static string[] RowLabels(string label)
    {
        string[] labels = new string[ListRows];
        for (int k = 0; k < ListRows; k++)
            labels[k] = label + Number(k + 1);
        return labels;
    }

    // Each row's best score as shown, made again when the score changes.
    private readonly JoinedText[] m_BestScoreTexts = new JoinedText[ListRows];

    private string BestScoreText(int row, int score)
    {
        JoinedText text = m_BestScoreTexts[row];
        if (text == null)
            m_BestScoreTexts[row] = text = new JoinedText();
        return text.Of("", score, "");
    }

    // The list steps in every GUI pass of its page, as often as the GUI
    // receives events (at least the repaint of each frame).
    private void DrawLevelList(GameStateKeeper state)
    {
        if (Button(topRightRect, GameTexts.MenuBackB))
            state.page = GameTexts.PageMainMenu;
        if (MoveListWithFingers())
            Caption(270, 280, 250, 20, GameTexts.ListDragHint, smallStyle);
        for (int k = 0; k < ListRows; k++)
        {
            float y = listScroll + 40.0F + RowHeight * k;
            if (!(-20.0F < y && y < 325.0F))
                continue;
            if (GameList.Get(state.levelUnlocked, k) == 1)
            {
                Caption(275, y - 7, 32, 32, BestScoreText(k, GameList.Get(state.bestScores, k)), textStyle);
                if (Button(47, y - 22, 200, 60, s_LevelLabels[k]))
                {
                    state.levelIndex = k;
                    state.StartLevel(GameList.Get(state.levelNames, k));
                }
                // An edited save may hold any number: only a medal with an
                // icon is shown.
                int medal = GameList.Get(state.medals, k);
                if (medal > 0 && medalIcons != null && medal <= medalIcons.Length)
                    Image(13, y - 12, 40, 40, medalIcons[medal - 1]);
            }
            else
            {
                Image(13, y - 12, 40, 40, lockTexture);
                GUI.PressButton(new Rect(47, y - 22, 200, 60), s_LockedLabels[k], inactiveStyle);
            }
        }
    }

    // -------------------------------------------------------------------------
    // Level start, pause, run end and results.

    private void StartRun(GameStateKeeper state)
    {
        arrivalSoundPending = true;
        medalSoundPending = true;
        state.Resume();
    }

    private void DrawBriefing(GameStateKeeper state)
    {
        Panel(40, 75, 400, 170);
        Image(10, 0, 200, 88, logoTexture);
        Caption(40, 50, 400, 200, state.briefingText, textStyle);
        if (Button(rightButton1, GameTexts.BriefingStart))
        {
            string scene = Application.loadedLevelName;
            if (scene == GameTexts.LevelA || scene == GameTexts.LevelB)
                state.page = GameTexts.PageHowToPlay;
            else
                StartRun(state);
        }
    }

    private void DrawHowToPlay(GameStateKeeper state)
    {
        Panel(40, 5, 400, 280);
        Picture(-16, 10, 512, 256, controlsTexture);
        if (Button(rightButton1, GameTexts.HowToPlayOk))
            StartRun(state);
    }

    private void DrawPause(GameStateKeeper state)
    {
        Image(10, 0, 200, 88, logoTexture);
        if (Button(rightButton1, GameTexts.MenuMainMenu))
            state.StartLevel(GameTexts.MenuSceneName);
        if (Button(rightButton2, GameTexts.PauseRestart))
            state.StartLevel(Application.loadedLevelName);
        if (Button(rightButton3, GameTexts.PauseResume))
        {
            state.runState = GameStateKeeper.Running;
            Time.timeScale = 1.0F;
            AudioListener.volume = 1.0F;
        }
    }

    private void DrawRunFailed(GameStateKeeper state)
    {
        if (arrivalSoundPending)
        {
            arrivalSoundPending = false;
            Play(failSound);
        }
        Image(10, 0, 200, 88, logoTexture);
        Panel(90, 70, 300, 180);
        Caption(40, 80, 400, 60, GameTexts.FailedTitle, titleStyle);
        Caption(40, 170, 400, 60, state.runMessage, textStyle);
        if (Button(rightButton1, GameTexts.MenuContinue))
            state.page = GameTexts.PageRetryChoice;
    }

    private void DrawRetryChoice(GameStateKeeper state)
    {
        Image(10, 0, 200, 88, logoTexture);
        if (Button(rightButton1, GameTexts.MenuMainMenu))
            state.StartLevel(GameTexts.MenuSceneName);
        if (Button(rightButton2, GameTexts.MenuRetry))
            state.StartLevel(Application.loadedLevelName);
    }

    private void DrawResults(GameStateKeeper state)
    {
        if (arrivalSoundPending)
        {
            arrivalSoundPending = false;
            Play(resultSound);
        }
        Image(10, 0, 200, 88, logoTexture);
        Caption(100, 265, 100, 30, m_ScoreText.Of(GameTexts.MenuScorePrefix, state.runScore, ""), textStyle);
        if (!(state.stageTimer < ResultPanelSeconds))
        {
            int g = state.medal;
            if (g > 0)
            {
                if (medalSoundPending)
                {
                    medalSoundPending = false;
                    Play(chimeSound);
                    // The pitch stays on the menu's source: every later sound
                    // of the menu plays at it too.
                    AudioSource source = audio;
                    if (source != null)
                        source.pitch = 1.0F - g / 10.0F;
                }
                Panel(90, 100, 300, 95);
                Picture(140, 115, 64, 64, GameList.Get(medalIcons, g - 1));
                Picture(210, 115, 128, 64, GameList.Get(medalBanners, g - 1));
                if (g >= 2)
                    Caption(0, 255, 300, 95,
                            m_HintText.Of(GameTexts.MedalHintOpen, state.medalHint, GameTexts.MedalHintClose),
                            smallStyle);
            }
            if (state.newBest)
                Picture(15, 113, 64, 64, newBestTexture);
            if (state.newUnlock)
                Picture(395, 113, 64, 64, levelUnlockTexture);
            if (Button(rightButton1, GameTexts.MenuContinue))
                state.page = GameTexts.PageAfterRun;
        }
        Picture(330, 5, 128, 128, resultBadgeTexture);
    }

    private void DrawAfterRun(GameStateKeeper state)
    {
        Image(10, 0, 200, 88, logoTexture);
        Caption(100, 265, 100, 30, m_ScoreText.Of(GameTexts.MenuScorePrefix, state.runScore, ""), textStyle);
        if (Button(rightButton1, GameTexts.MenuMainMenu))
            state.StartLevel(GameTexts.MenuSceneName);
        if (Button(rightButton2, GameTexts.MenuCustomise))
        {
            state.returnPage = GameTexts.PageCustomise;
            state.StartLevel(GameTexts.MenuSceneName);
        }
        if (Button(rightButton3, GameTexts.MenuRetry))
            state.StartLevel(Application.loadedLevelName);
        int levels = state.levelNames != null ? state.levelNames.Length : 0;
        if (state.levelIndex < levels - 1)
        {
            // The next level opens only once it is unlocked, as in the list.
            int next = state.levelIndex + 1;
            if (GameList.Get(state.levelUnlocked, next) == 1)
            {
                if (Button(rightButton4, GameTexts.AfterRunNextLevel))
                {
                    state.levelIndex = next;
                    state.StartLevel(GameList.Get(state.levelNames, next));
                }
            }
            else
            {
                GUI.PressButton(rightButton4, GameTexts.AfterRunNextLevel, inactiveStyle);
            }
        }
    }
}

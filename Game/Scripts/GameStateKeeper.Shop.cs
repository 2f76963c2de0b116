using TorvuEngine;

// The keeper's items: buying and equipping rider textures and boards, buying
// trick animations and placing them in the four trick slots, and showing the
// equipment on the scene's preview objects (found by name at each call).
public partial class GameStateKeeper
{
    // Cross-fade times of the animated preview rider.
    public const float StanceFadeSeconds = 0.1F;
    public const float PreviewFadeSeconds = 0.5F;
    public const int TrickSlotCount = 4;

    // A purchase needs an item that is locked, not a special one, and a price
    // the points cover. Refused purchases change nothing and return false.
    public bool BuyBoard(int i)
    {
        if (!CanBuy(boardStates, boardPrices, i, SpecialItem))
            return false;
        points -= GameList.Get(boardPrices, i);
        PutOnBoard(i);
        return true;
    }

    public bool BuyRiderTexture(int i)
    {
        if (!CanBuy(riderTextureStates, riderTexturePrices, i, SpecialItem))
            return false;
        points -= GameList.Get(riderTexturePrices, i);
        PutOnRiderTexture(i);
        return true;
    }

    public bool BuyAnimation(int i)
    {
        if (!CanBuy(animationStates, animationPrices, i, SpecialAnimation))
            return false;
        points -= GameList.Get(animationPrices, i);
        GameList.Set(animationStates, i, Owned);
        return true;
    }

    private bool CanBuy(int[] states, int[] prices, int i, int special)
    {
        int index = GameList.Index(states, i);
        return states[index] == Locked && index != special && GameList.Get(prices, i) <= points;
    }

    // Equipping needs an item the player has.
    public bool EquipBoard(int i)
    {
        if (GameList.Get(boardStates, i) == Locked)
            return false;
        PutOnBoard(i);
        return true;
    }

    public bool EquipRiderTexture(int i)
    {
        if (GameList.Get(riderTextureStates, i) == Locked)
            return false;
        PutOnRiderTexture(i);
        return true;
    }

    // The equipped board becomes merely owned and `i` equipped (also when it
    // is the same board); then the board is shown.
    private void PutOnBoard(int i)
    {
        GameList.Set(boardStates, boardIndex, Owned);
        boardIndex = GameList.Index(boardStates, i);
        boardStates[boardIndex] = Equipped;
        SelectBoard(boardIndex);
    }

    private void PutOnRiderTexture(int i)
    {
        GameList.Set(riderTextureStates, riderTextureIndex, Owned);
        riderTextureIndex = GameList.Index(riderTextureStates, i);
        riderTextureStates[riderTextureIndex] = Equipped;
        SelectRiderTexture(riderTextureIndex);
    }

    // Places an owned animation in trick slot `slot` (0 to 3). The animation
    // that held the slot becomes merely owned, or, when the new one comes
    // from another slot, takes that slot: an animation is never in two slots.
    public bool AssignAnimation(int animation, int slot)
    {
        int a = GameList.Index(animationStates, animation);
        if (animationStates[a] == Locked)
            return false;
        string[] slots = TrickSlots();
        int s = GameList.Index(slots, slot);
        string clip = GameList.Get(animationClipNames, a);
        int target = (s + 1) * Equipped;
        int from = SlotOf(animationStates[a]);
        if (from == s)
        {
            slots[s] = clip;
            return true;
        }

        string displaced = slots[s];
        int displacedState = from >= 0 ? (from + 1) * Equipped : Owned;
        for (int i = 0; i < animationClipNames.Length; i++)
        {
            if (i != a && animationClipNames[i] == displaced)
                GameList.Set(animationStates, i, displacedState);
        }
        slots[s] = clip;
        if (from >= 0)
            slots[from] = displaced;
        animationStates[a] = target;
        return true;
    }

    // The trick slot an animation state names, or -1.
    private static int SlotOf(int state)
    {
        if (state % Equipped != 0 || state < Equipped || state > TrickSlotCount * Equipped)
            return -1;
        return state / Equipped - 1;
    }

    // The four slot clip names, made when the scene gave fewer.
    private string[] TrickSlots()
    {
        if (slotClipNames == null || slotClipNames.Length < TrickSlotCount)
        {
            string[] slots = new string[TrickSlotCount];
            if (slotClipNames != null)
                slotClipNames.CopyTo(slots, 0);
            slotClipNames = slots;
        }
        return slotClipNames;
    }

    // The slot clip names from the animation states; a slot no state names
    // keeps its clip, and of two states naming one slot the later wins.
    public void ApplyAnimationSlots()
    {
        if (animationStates == null)
            return;
        string[] slots = TrickSlots();
        for (int i = 0; i < animationStates.Length; i++)
        {
            int slot = SlotOf(animationStates[i]);
            if (slot >= 0)
                slots[slot] = GameList.Get(animationClipNames, i);
        }
    }

    // ---------------------------------------------------------------------
    // Previews. A preview object missing from the scene is reported; the
    // operation goes on without showing anything on it.

    public void SelectBoard(int i)
    {
        Renderer shown = PreviewRenderer(GameTexts.PreviewBoardObject);
        Texture texture = GameList.Get(boardTextures, i);
        if (shown != null)
            shown.material.mainTexture = texture;
        stanceBoardIndex = i;
        SelectRiderAnimation();
    }

    public void SelectRiderTexture(int i)
    {
        Renderer shown = PreviewRenderer(GameTexts.PreviewRiderObject);
        Texture texture = GameList.Get(riderTextures, i);
        if (shown != null)
            shown.material.mainTexture = texture;
    }

    public void SelectRiderAnimation()
    {
        string clip = GameList.Get(boardStanceClips, stanceBoardIndex);
        Animation rider = AnimatedPreviewRider();
        if (rider != null)
            rider.CrossFade(clip, StanceFadeSeconds);
    }

    public void PreviewAnimation(int i)
    {
        PlayPreviewClip(GameList.Get(animationClipNames, i));
    }

    public void PlayPreviewClip(string clip)
    {
        Animation rider = AnimatedPreviewRider();
        if (rider != null)
            rider.CrossFade(clip, PreviewFadeSeconds);
    }

    private static GameObject FindPreview(string name)
    {
        GameObject found = GameObject.Find(name);
        if (found == null)
            Debug.PrintLevel2(GameTexts.PreviewMissing + name);
        return found;
    }

    private static Renderer PreviewRenderer(string name)
    {
        GameObject found = FindPreview(name);
        if (found == null)
            return null;
        Renderer renderer = found.renderer;
        if (renderer == null)
            Debug.PrintLevel2(GameTexts.PreviewIncomplete + name);
        return renderer;
    }

    private static Animation AnimatedPreviewRider()
    {
        GameObject found = FindPreview(GameTexts.PreviewAnimatedRider);
        if (found == null)
            return null;
        Animation animation = found.animation;
        if (animation == null)
            Debug.PrintLevel2(GameTexts.PreviewIncomplete + GameTexts.PreviewAnimatedRider);
        return animation;
    }
}

namespace TorvuEngine
{
    // The scene object: a name, a layer, a tag, an active flag and an ordered
    // list of components, the first of which is its Transform.
    public sealed partial class GameObject : Object
    {
        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        public static GameObject FindOneWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }
    }
}

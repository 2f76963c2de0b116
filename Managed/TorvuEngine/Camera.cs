namespace TorvuEngine
{
    // The members scripts build on top of the camera's internal calls.
    public partial class Camera : Behaviour
    {
        // The tag that marks the scene's main camera.
        const string kMainCameraTag = "MainCamera";

        // The first enabled camera of the objects tagged as the main camera,
        // searched anew on every read; null when none qualifies.
        public static Camera taggedMain
        {
            get
            {
                GameObject[] tagged = GameObject.FindGameObjectsWithTag(kMainCameraTag);
                for (int i = 0; i < tagged.Length; i++)
                {
                    Camera camera = tagged[i].camera;
                    if (camera != null && camera.enabled)
                        return camera;
                }
                return null;
            }
        }

        public static Camera main
        {
            get { return taggedMain; }
        }

        // Bit i of faceMask renders cube face i; all six by default.
        public bool RenderToCubemap(Cubemap cubemap, int faceMask)
        {
            return Internal_RenderToCubemapTexture(cubemap, faceMask);
        }

        public bool RenderToCubemap(Cubemap cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }

        public bool RenderToCubemap(RenderTexture cubemap, int faceMask)
        {
            return Internal_RenderToCubemapRT(cubemap, faceMask);
        }

        public bool RenderToCubemap(RenderTexture cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }
    }
}

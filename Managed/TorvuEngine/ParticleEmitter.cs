namespace TorvuEngine
{
    // The emitter of a particle system; the shape (ellipsoid, mesh) is the
    // engine class behind it.
    public partial class ParticleEmitter : Component
    {
        // Emits `count` particles now through the emitter's shape and settings,
        // from where the emitter is; never more than the emitter holds.
        public void Emit(int count)
        {
            Emit2(count);
        }

        // Adds one particle as given (energy in seconds); nothing while the
        // emitter is full.
        public void Emit(Vector3 pos, Vector3 velocity, float size, float energy, Color color)
        {
            Emit3(pos, velocity, size, energy, color);
        }
    }
}

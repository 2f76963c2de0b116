#pragma once

// Two-dimensional gradient noise: Ken Perlin's improved noise (2002) evaluated
// in the plane z = 0.
class PerlinNoise
{
public:
    // Roughly -1 to 1; 0 on every integer lattice point. Mirror-symmetric about
    // both axes, since the absolute values of the coordinates are used.
    static float Noise(float x, float y);

    // The improved-noise gradient for the hash with z = 0.
    static float grad2(int hash, float x, float y);

    // Perlin's reference permutation of 0 to 255, stored twice so that indices
    // up to 511 need no wrapping.
    static const int p[512];
};

#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

class AudioClip;
class Mesh;
class Texture2D;

// Assets that scene descriptions declare, made from the files of the content
// folder or from named generators. Each maker returns null with `field` (the
// key below the asset that is wrong, or empty) and `message` set on a
// mistake; the caller owns what it returns.

// Reads a whole file of at most `maxSize` bytes into `bytes`; each caller words
// its own messages. `error` says why when the size can't be learned.
enum CappedReadResult
{
    kCappedReadOk = 0,
    kCappedReadNoSize,
    kCappedReadTooLarge,
    kCappedReadFailed
};
CappedReadResult ReadCappedFile(const std::string& path, std::uintmax_t maxSize, std::string& bytes,
                                std::error_code& error);

// A path a description gives, resolved inside the content folder: relative,
// without "..", and still inside the folder once links are followed. False,
// with the reason, otherwise or when no such file exists.
bool ResolveContentPath(const std::string& contentFolder, const std::string& relative, std::string& path,
                        std::string& message);

// A PNG file under the content folder as an ARGB32 texture named `name`.
Texture2D* MakeContentTexture(const std::string& contentFolder, const std::string& relative, bool mipMaps,
                              const std::string& name, std::string& field, std::string& message);

// A mesh named `name` from {"generator": NAME, ...} or {"file": OBJ path}:
//   "cube", "sphere", "capsule", "cylinder", "plane"  the built-in primitives
//   "grid"         {"size": [x, z], "cells": [x, z]}: a flat grid facing up,
//                  centred on the origin (default 10 x 10 units in 10 x 10 cells)
//   "heightfield"  {"image": PNG, "size": [x, y, z]}: one vertex per pixel, the
//                  pixel's brightness the height (0 to y); or
//                  {"cells": [x, z], "size": [x, y, z], "frequency": f, "offset": [u, v]}:
//                  heights from Perlin noise sampled every 1/f cells
// or {"rig": FILE}: the skinned mesh of a rig file (RigContent.h).
// Indices are 16-bit: a mesh has at most 65535 vertices.
Mesh* MakeContentMesh(const std::string& contentFolder, const nlohmann::json& description, const std::string& name,
                      std::string& field, std::string& message);

// A WAV file (16-bit PCM, mono or stereo) under the content folder as an audio
// clip named `name`, or a file named *.mp3 (MPEG audio Layer III) as a native
// clip for the music track; any other form of file is refused with its path
// and the reason.
AudioClip* MakeContentAudioClip(const std::string& contentFolder, const std::string& relative, const std::string& name,
                                std::string& field, std::string& message);

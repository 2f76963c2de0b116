#pragma once

#include "Runtime/Math/AnimationCurve.h"

// Editing operations on keyframe curves: smooth tangents, keys added or moved
// without landing on a neighbour, in-between keys that keep a curve's shape,
// float curves merged into one component of vector and rotation curves,
// cutting a curve to frames, a looping frame, and rotation keys kept in one
// hemisphere. Every function that changes keys leaves the cache invalidated.

// dv / dt, or zero when |dt| is too small to divide by.
template<class T>
T SafeDeltaDivide(const T& deltaValue, float deltaTime);

// Smooth tangents for key `index` from its neighbours' chords: bias 0
// averages the two chords, 1 takes the incoming one, -1 the outgoing one.
template<class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int index, float bias);
// The same with neighbours wrapped around the ends (looping curves).
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias);

// A key with smooth tangents (its neighbours' recomputed too); its index, or
// -1 when a key already has that time.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
// Moves key `index` to `key`; a time that would land on another key keeps
// the old time. The key's new index, or -1.
int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key);

// The derivative of HermiteInterpolate with respect to s.
float HermiteInterpolateDerived(float s, float p0, float m0, float m1, float p1);
template<class T>
T HermiteInterpolateDerived(float s, const T& p0, const T& m0, const T& m1, const T& p1);

// A key at `time` reproducing the segment's value and derivative there;
// outside the segment a copy of the nearer end key with flat tangents.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const AnimationCurveTpl<T>& curve, float time);

// Writes the float curve into component `component` (0 x .. 3 w) of `dest`.
template<class T>
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& dest);

// Keeps the part between two frames, moved to start at time 0.
template<class T>
void ClipAnimationCurve(AnimationCurveTpl<T>& curve, int firstFrame, int lastFrame, float sampleRate);
// Adds a copy of the first key at `frame`, with looping tangents at both ends.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, int frame, float sampleRate);

// Negates keys so that each lies in the hemisphere of the one before (the
// first compared with the last), then smooths every tangent.
void EnsureQuaternionContinuity(AnimationCurveTpl<Quaternionf>& curve);
// The last key agrees with the one before it; its tangents loop.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);

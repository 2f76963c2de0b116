#pragma once

// How a transform scales, as the hierarchy classifies it. The values are bits:
// a mirrored transform adds kOddNegativeScaleTransform to one of the scaled kinds.
enum TransformType : int
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 2,
    kNonUniformScaleTransform = 4,
    kOddNegativeScaleTransform = 8
};

inline TransformType operator|(TransformType a, TransformType b)
{
    return static_cast<TransformType>(static_cast<int>(a) | static_cast<int>(b));
}

// True when the matrix of a transform of this type carries any scale.
inline bool IsScaledTransformType(TransformType type)
{
    return (type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0;
}

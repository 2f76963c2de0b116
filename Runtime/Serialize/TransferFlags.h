#pragma once

// Transfer options: one word given to a transfer when it is created. The
// serialized-file reader and the persistent manager set them; classes may
// test them in their Transfer.
enum TransferInstructionFlags
{
    kNoTransferInstructionFlags = 0,
    // References are stored as (local file index, file ID) and converted
    // through the persistent manager; otherwise as instance ID followed by 0.
    kReadWriteFromSerializedFile = 1 << 0,
    // A component leaves out its game-object reference.
    kSkipGameObjectReference = 1 << 1,
    // Type-tree generation gives nodes flagged kDebugPropertyMask index -1.
    kIgnoreDebugPropertiesForIndex = 1 << 5,
    // The data is byte-swapped relative to this processor.
    kSwapEndianess = 1 << 9,
    // Objects get CheckConsistency after loading.
    kCheckConsistencyAfterLoad = 1 << 11,
    // Passed by the serialized-file reader when it generates a class's tree.
    kSerializedFileTypeTree = 1 << 13
};

// Meta flags of a field: given with each Transfer call, recorded in type
// trees, and seen by the reference-remapping pass. A field's flags include
// those of every enclosing field.
enum TransferMetaFlags
{
    kNoTransferFlags = 0,
    // A reference's "m_FileID" and "m_PathID", and a string's "Array".
    kHideInEditorMask = 1 << 0,
    // Remapping leaves the reference as it is.
    kDontRemapReferenceMask = 1 << 1,
    // Remapping clears the reference when the remap flags ask for it.
    kClearReferenceOnRemapMask = 1 << 2,
    // Collecting follows the reference: the target belongs to this object.
    kStrongPPtrMask = 1 << 6,
    // Remapping clears a reference that the map does not know.
    kClearUnmappedReferenceMask = 1 << 7,
    // Given by owners to the plain fields of components and settings; only
    // recorded in type trees: no transfer or remapping pass tests it.
    kSettingFieldMask = 1 << 11,
    // With kIgnoreDebugPropertiesForIndex the node takes index -1.
    kDebugPropertyMask = 1 << 12,
    // Set on the node of Vector3f, Quaternionf, Vector4f and colour values.
    kValueTypeMask = 1 << 13,
    // The data is aligned to 4 bytes after this field.
    kAlignBytesFlag = 1 << 14,
    // Some descendant carries kAlignBytesFlag.
    kAnyChildUsesAlignBytesFlag = 1 << 15
};

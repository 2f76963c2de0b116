/*
 * Checks how audio clips are stored, read back, given OpenAL buffers and judged ready to play. The
 * storage tests build a clip or an older stored form of one, turn it into a type tree and bytes,
 * change those bytes where needed, and read them into a fresh clip. The playback tests put a
 * recording OpenAL in place first and then compare the exact calls a clip makes. The table that
 * maps clip formats to OpenAL formats is static, so it outlives each test and the fixture rebuilds
 * it afterwards.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Audio/RecordingOpenAL.h"
#include "Tests/Audio/StandInDownload.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Recorded OpenAL calls as text, one string per call in call order. Comparing a whole list
// therefore also proves that no extra call was made.
typedef std::vector<std::string> Lines;

// A clip as files of the older class version store it: the frequency is
// "m_Freq".
struct OldAudioClip
{
    // Takes the real class's name, not this struct's own, because the data stands for a stored
    // AudioClip.
    DECLARE_SERIALIZE_NO_PPTR(AudioClip)
    std::string m_Name;
    int m_Format = 0;
    float m_Length = 0.0F;
    int m_Freq = 0;
    int m_Size = 0;
    bool m_DecompressOnLoad = false;
    std::vector<uint8_t> m_AudioData;
};

// Describes the old layout both for building the type tree and for writing the bytes, so the two
// agree. The order of the calls is the order in the file. It does not resize m_AudioData from a
// stored size, so it serves those two uses and not reading.
template<class TransferFunction>
void OldAudioClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    // Stored under the type name "SInt32" rather than "int", the same name the current class uses
    // for this field.
    transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Freq, "m_Freq");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_DecompressOnLoad, "m_DecompressOnLoad");
    // The bool before this takes a single byte, so the stream is padded before the size of the
    // audio data follows.
    transfer.Align();
    int byteSize = static_cast<int>(m_AudioData.size());
    int position = 0;
    transfer.TransferTypeless(&byteSize, &position, "audio data");
    // The size goes first and the bytes second. An empty vector passes a null pointer together
    // with a byte count of zero.
    transfer.TransferTypelessData(position, 0, byteSize, m_AudioData.empty() ? nullptr : m_AudioData.data());
}

// Makes a clip the way the object system does, by class ID, and resets it before any test data
// goes in. The handle owns the clip: resetting the handle or letting it go out of scope destroys
// the clip.
ObjectHandle NewClip()
{
    ObjectHandle clip(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    return clip;
}

// The cast is unchecked, so the handle must hold an AudioClip. The reference is good only while
// the handle keeps the clip alive.
AudioClip& AsClip(const ObjectHandle& handle)
{
    return static_cast<AudioClip&>(*handle);
}

// Writes the old layout to bytes and reads them into a current clip through the type-tree reader.
// That reader gets the old tree alongside the data, so fields are matched by what the file says
// and not by the current layout.
ObjectHandle ReadOldClip(const OldAudioClip& stored)
{
    // Transfer is not const, because one function serves every direction, so the const argument is
    // copied first.
    OldAudioClip copy = stored;
    TypeTree tree;
    GenerateTypeTreeForData(copy, tree);
    Bytes data;
    WriteDataToVector(copy, data);
    ObjectHandle clip = NewClip();
    SafeReadObjectFromBuffer(*clip, tree, data.data(), static_cast<int>(data.size()));
    return clip;
}

// Where `pattern` first appears in `data`.
size_t Find(const Bytes& data, const Bytes& pattern)
{
    auto at = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
    EXPECT_NE(data.end(), at);
    return static_cast<size_t>(at - data.begin());
}

// Eight different bytes, usable as eight 8-bit or four 16-bit samples. As no value repeats, any
// swapped pair shows up: 01 02 would read 02 01.
const Bytes kSamples = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

// Restores the shared format table after each test. Without this, the test that turns on the
// Vorbis extension would leave 0x10003 in the table for whichever test runs next.
class AudioClipTest : public ::testing::Test
{
protected:
    // The format table as the environment's library leaves it.
    void TearDown() override
    {
        // The recorder has to exist before the table is rebuilt, since the rebuild asks the
        // library that is in place at that moment.
        RecordingOpenAL al;
        AudioClip::InitOpenALFormats();
    }
};
} // namespace

TEST_F(AudioClipTest, StoredFieldsInOrderWithTheirTypesAndFlags)
{
    ObjectHandle clip = NewClip();
    TypeTree tree;
    GenerateTypeTree(*clip, tree);
    EXPECT_EQ(2, tree.m_Version);
    // Expected children of the clip's tree, in file order. Names are compared exactly, so the
    // leading blanks and the spelling are part of the stored format and must stay as they are.
    const struct
    {
        const char* name;
        const char* type;
        int flags;
    } fields[] = {
        {"m_Name", "string", 1}, // the named-object base's
        {"m_Format", "SInt32", 0x10},
        {"m_Length", "float", 0x10},
        {"m_Frequency", "int", 0x10},
        {"m_Size", "int", 0x10},
        {"m_DecompressOnLoad", "bool", 0x10},
        {"audio data", "TypelessData", 1},
        {"m_AppleNative", "int", 0x10},
        {"m_AudioStreamDescription", "AudioClip_AudioStreamBasicDescription", 0x11},
        {"magic cookie data", "TypelessData", 1},
        {"channel layout data", "TypelessData", 1},
        {" m_PacketDesc", "vector", 0x11},
        {" m_MaxPacketsize", "UInt32", 0x11},
        {"comressed audio data", "TypelessData", 1},
    };
    // Stops the test on a mismatch, because the loop below indexes the table once per child and
    // would run past its end if the tree had more.
    ASSERT_EQ(sizeof fields / sizeof fields[0], tree.m_Children.size());
    size_t i = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child, ++i)
    {
        EXPECT_EQ(fields[i].name, child->m_FieldName);
        EXPECT_EQ(fields[i].type, child->m_TypeName) << fields[i].name;
        // The low byte holds the transfer flags; higher bits (alignment)
        // belong to the type tree.
        EXPECT_EQ(fields[i].flags, child->m_MetaFlags & 0xFF) << fields[i].name;
    }

    // The packet table's elements are stored under their own type name.
    const TypeTree& packets = *std::next(tree.m_Children.begin(), 11);
    // Index 11 is " m_PacketDesc". A vector holds one array node, and that node has two children,
    // the size and then the element, so the element type is the last one.
    ASSERT_EQ(1U, packets.m_Children.size());
    const TypeTree& array = packets.m_Children.front();
    ASSERT_EQ(2U, array.m_Children.size());
    EXPECT_EQ("AudioClip_AudioStreamPacketDescription", array.m_Children.back().m_TypeName);
}

TEST_F(AudioClipTest, OlderFilesNamingTheFrequencyMFreqStillSetIt)
{
    OldAudioClip stored;
    stored.m_Name = "Beep";
    stored.m_Format = AudioClip::kFormatMono16;
    stored.m_Length = 0.5F;
    stored.m_Freq = 22050;
    stored.m_Size = 4;
    stored.m_AudioData = {1, 2, 3, 4};
    ObjectHandle clip = ReadOldClip(stored);
    EXPECT_EQ(22050, AsClip(clip).GetFrequency());
    EXPECT_EQ(AudioClip::kFormatMono16, AsClip(clip).GetFormat());
    EXPECT_EQ(0.5F, AsClip(clip).GetLength());
    EXPECT_EQ(4, AsClip(clip).GetSize());
    EXPECT_STREQ("Beep", AsClip(clip).GetName());
}

// Covers the ways a format can arrive: from a file, through the consistency check, in the OpenAL
// lookup and through SetData.
TEST_F(AudioClipTest, FormatsOutsideTheTableBecomeNoneWhereverTheyComeIn)
{
    // Pairs of stored format and expected format. 5 is the highest value kept, 6 is the first
    // beyond the table, and -1 checks the lower end.
    const int cases[][2] = {{7, 0}, {-1, 0}, {6, 0}, {5, 5}, {4, 4}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("stored format " + std::to_string(c[0]));
        OldAudioClip stored;
        stored.m_Format = c[0];
        stored.m_AudioData = {1, 2};
        ObjectHandle clip = ReadOldClip(stored);
        EXPECT_EQ(c[1], AsClip(clip).GetFormat());
        // A second pass over an already corrected value must leave it alone.
        AsClip(clip).CheckConsistency();
        EXPECT_EQ(c[1], AsClip(clip).GetFormat());
        if (c[1] == 0)
        {
            // A clip without a format answers buffer 0 and must not touch OpenAL at all, not even
            // to generate a name.
            RecordingOpenAL al;
            EXPECT_EQ(0U, AsClip(clip).GetBufferID());
            EXPECT_TRUE(al.Calls().empty());
        }
        // A rejected value is looked up raw, so 7 and -1 must give 0 instead of indexing outside
        // the table. A kept format such as 5 may have a real OpenAL value, so 0 is looked up in
        // its place.
        EXPECT_EQ(0, AudioClip::GetALFormat(c[0] == c[1] ? 0 : c[0]));
    }

    // SetData refuses what it cannot index, and changes nothing.
    ObjectHandle clip = NewClip();
    ASSERT_TRUE(AsClip(clip).SetData(AudioClip::kFormatMono8, 8000, 2, 0.25F, kSamples.data()));
    // Starts after the successful SetData, so the two entries counted below are one for each
    // refused call.
    LogCapture log;
    for (int format : {7, -1})
        EXPECT_FALSE(AsClip(clip).SetData(format, 8000, 4, 0.5F, kSamples.data()));
    EXPECT_EQ(2U, log.Count());
    EXPECT_EQ(AudioClip::kFormatMono8, AsClip(clip).GetFormat());
    EXPECT_EQ(2, AsClip(clip).GetSize());
}

TEST_F(AudioClipTest, ByteSwappedFilesPlayTheSameSixteenBitSamplesAndLeaveEightBitOnesAlone)
{
    // Both 8-bit formats and Ogg Vorbis are expected back byte for byte, and only the two 16-bit
    // formats need their data swapped.
    const int formats[] = {AudioClip::kFormatMono8, AudioClip::kFormatMono16, AudioClip::kFormatStereo8,
                           AudioClip::kFormatStereo16, AudioClip::kFormatOggVorbis};
    for (int format : formats)
    {
        SCOPED_TRACE("format " + std::to_string(format));
        ObjectHandle original = NewClip();
        ASSERT_TRUE(
            AsClip(original).SetData(format, 11025, static_cast<int>(kSamples.size()), 0.125F, kSamples.data()));
        const Bytes native = WriteNative(*original);
        TypeTree tree;
        GenerateTypeTree(*original, tree);

        // A file written on a machine of the other byte order: every scalar
        // reversed, and 16-bit samples stored in that order too.
        Bytes foreign = SwapStoredData(tree, native);
        const bool sixteenBit = format == AudioClip::kFormatMono16 || format == AudioClip::kFormatStereo16;
        if (sixteenBit)
        {
            // SwapStoredData leaves typeless bytes as they are, so the samples can still be found
            // in native order. Each pair is then turned round by hand: 01 02 03 04 becomes 02 01
            // 04 03.
            const size_t at = Find(foreign, kSamples);
            for (size_t i = at; i < at + kSamples.size(); i += 2)
                std::swap(foreign[i], foreign[i + 1]);
        }

        // The two readers take separate paths. The streamed one relies on the current field order
        // alone, while the other is led by the tree, and both have to convert the samples.
        for (bool safe : {false, true})
        {
            SCOPED_TRACE(safe ? "type-tree reader" : "streamed reader");
            ObjectHandle copy = NewClip();
            if (safe)
                SafeReadObjectFromBuffer(*copy, tree, foreign.data(), static_cast<int>(foreign.size()), kSwapEndianess);
            else
                ReadObjectFromBuffer(*copy, foreign.data(), static_cast<int>(foreign.size()), kSwapEndianess);
            const AudioClip& read = AsClip(copy);
            EXPECT_EQ(format, read.GetFormat());
            EXPECT_EQ(11025, read.GetFrequency());
            EXPECT_EQ(0.125F, read.GetLength());
            ASSERT_EQ(static_cast<int>(kSamples.size()), read.GetSize());
            EXPECT_EQ(kSamples, Bytes(read.GetAudioData(), read.GetAudioData() + read.GetSize()));
            // Writing the copy out again also covers fields that have no check of their own above.
            EXPECT_EQ(PrintBytes(native), PrintBytes(WriteNative(*copy)));
        }
    }
}

// For native clips the scalars are still converted, but the compressed bytes arrive as stored and
// one error is logged.
TEST_F(AudioClipTest, ByteSwappedNativeClipsAreReadUnconvertedWithAnError)
{
    ObjectHandle original = NewClip();
    AudioClip& clip = AsClip(original);
    clip.SetAppleNative(1);
    AudioClip::TransferableAudioStreamBasicDescription description;
    description.mSampleRate = 44100.0;
    description.mFormatID = 0x2E6D7033;
    description.mChannelsPerFrame = 2;
    clip.SetAudioStreamDescription(description);
    AudioClip::TransferableAudioStreamPacketDescription packet;
    packet.mStartOffset = 0;
    packet.mDataByteSize = 6;
    const Bytes compressed = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
    // The parts agree with each other: one packet starting at 0 with 6 bytes, a largest packet of
    // 6, and 6 compressed bytes.
    clip.SetNativeData({0xC1, 0xC2}, {0xD1}, {packet}, 6, compressed);

    TypeTree tree;
    GenerateTypeTree(clip, tree);
    const char* const names[] = {"m_Name",
                                 "m_Format",
                                 "m_Length",
                                 "m_Frequency",
                                 "m_Size",
                                 "m_DecompressOnLoad",
                                 "audio data",
                                 "m_AppleNative",
                                 "m_AudioStreamDescription",
                                 "magic cookie data",
                                 "channel layout data",
                                 " m_PacketDesc",
                                 " m_MaxPacketsize",
                                 "comressed audio data"};
    ASSERT_EQ(sizeof names / sizeof names[0], tree.m_Children.size());
    size_t i = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child, ++i)
        EXPECT_EQ(names[i], child->m_FieldName);
    EXPECT_EQ(2, tree.m_Version);

    const Bytes native = WriteNative(clip);
    const Bytes swapped = SwapStoredData(tree, native);
    ObjectHandle copy = NewClip();
    LogCapture log;
    ReadObjectFromBuffer(*copy, swapped.data(), static_cast<int>(swapped.size()), kSwapEndianess);
    // Must stop on failure, since the next lines read the first log entry. The logged file and
    // line are compared too, so they have to stay the same along with the text.
    ASSERT_EQ(1, log.CountExact("Endianess conversion is not supported for compressed audio files on iPhone!", kError))
        << log.Dump();
    EXPECT_EQ("Runtime/Audio/AudioClip", log.Entries()[0].file);
    EXPECT_EQ(630, log.Entries()[0].line);
    const AudioClip& read = AsClip(copy);
    EXPECT_TRUE(read.IsAppleNative());
    EXPECT_EQ(44100.0, read.GetAudioStreamDescription().mSampleRate);
    EXPECT_EQ(compressed, read.GetCompressedData());
    ASSERT_EQ(1U, read.GetPacketDescriptions().size());
    EXPECT_EQ(6U, read.GetPacketDescriptions()[0].mDataByteSize);

    // Native clips are the music track's: never an OpenAL buffer.
    RecordingOpenAL al;
    EXPECT_EQ(0U, AsClip(copy).GetBufferID());
    AsClip(copy).AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(al.Calls().empty());
}

TEST_F(AudioClipTest, StaticClipsGetOneFilledBufferThatGoesWithTheClip)
{
    // Declared before the clip so that it is destroyed after it and still records the deletion of
    // the buffer.
    RecordingOpenAL al;
    ObjectHandle clip = NewClip();
    ASSERT_TRUE(AsClip(clip).SetData(AudioClip::kFormatStereo16, 22050, 8, 0.1F, kSamples.data()));
    EXPECT_TRUE(al.Calls().empty()) << "SetData fills only a buffer that exists";
    AsClip(clip).AwakeFromLoad(kDidLoadFromDisk);
    // AwakeFromLoad both generates the buffer and fills it, with 0x1103 for 16-bit stereo, 8 bytes
    // and 22050 Hz. TakeCalls empties the record, so later checks see only newer calls.
    EXPECT_EQ((Lines{"alGenBuffers(1) = 1001", "alBufferData(1001, 0x1103, 8, 22050)"}), al.TakeCalls());
    ASSERT_NE(nullptr, al.GetBufferContents(1001));
    EXPECT_EQ(kSamples, al.GetBufferContents(1001)->bytes);
    EXPECT_EQ(1001U, AsClip(clip).GetBufferID());
    EXPECT_TRUE(al.Calls().empty());

    const Bytes other = {9, 9, 9, 9};
    // With a buffer already there, SetData refills it at once under the same name, and no second
    // one is generated.
    ASSERT_TRUE(AsClip(clip).SetData(AudioClip::kFormatMono8, 8000, 4, 0.5F, other.data()));
    EXPECT_EQ((Lines{"alBufferData(1001, 0x1100, 4, 8000)"}), al.TakeCalls());
    clip.reset();
    EXPECT_EQ((Lines{"alDeleteBuffers(1, 1001)"}), al.TakeCalls());
}

TEST_F(AudioClipTest, VorbisClipsStreamOrDecodeDependingOnTheLibrary)
{
    const Bytes ogg = {'O', 'g', 'g', 'S', 0, 2};
    {
        RecordingOpenAL al;
        // Has to follow the recorder, because the table depends on whether the library in place
        // offers the Vorbis extension. Here it does not, so the entry is 0 and clips must be
        // decoded.
        AudioClip::InitOpenALFormats();
        EXPECT_EQ(0, AudioClip::GetALFormat(AudioClip::kFormatOggVorbis));
        ObjectHandle streamed = NewClip();
        ASSERT_TRUE(AsClip(streamed).SetData(AudioClip::kFormatOggVorbis, 44100, 6, 1.0F, ogg.data()));
        EXPECT_EQ(kStreamTypeDecoded, AsClip(streamed).GetStreamType());
        // Drops what has been recorded so far, so the check below sees only what AwakeFromLoad
        // does.
        al.ClearCalls();
        AsClip(streamed).AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(al.Calls().empty()) << "a streamed clip has no buffer of its own";

        // Decoded on load: the buffer is made, but this build's decoder
        // reports failure and leaves it empty.
        ObjectHandle decoded = NewClip();
        AsClip(decoded).SetDecompressOnLoad(true);
        ASSERT_TRUE(AsClip(decoded).SetData(AudioClip::kFormatOggVorbis, 44100, 6, 1.0F, ogg.data()));
        EXPECT_EQ(kStreamTypeStatic, AsClip(decoded).GetStreamType());
        // Asking for the buffer creates it on demand. It gets 1001, the first name, which also
        // shows the streamed clip took none.
        EXPECT_EQ(1001U, AsClip(decoded).GetBufferID());
        EXPECT_FALSE(AsClip(decoded).SetAudioBufferData());
        EXPECT_TRUE(al.CallsTo({"alBufferData"}).empty());

        // SetOggVorbis asks the decoder first and changes nothing when it cannot read the file.
        EXPECT_FALSE(AsClip(streamed).SetOggVorbis(kSamples.data(), 8));
        // The size is still the 6 bytes set earlier and not the 8 just offered.
        EXPECT_EQ(6, AsClip(streamed).GetSize());
    }
    {
        RecordingOpenAL::Options options;
        options.vorbisExtension = true;
        RecordingOpenAL al(options);
        AudioClip::InitOpenALFormats();
        EXPECT_EQ(0x10003, AudioClip::GetALFormat(AudioClip::kFormatOggVorbis));
        ObjectHandle clip = NewClip();
        ASSERT_TRUE(AsClip(clip).SetData(AudioClip::kFormatOggVorbis, 44100, 6, 1.0F, ogg.data()));
        // Static even though decompression on load was not asked for, because the library can take
        // Vorbis data directly.
        EXPECT_EQ(kStreamTypeStatic, AsClip(clip).GetStreamType());
        al.ClearCalls();
        AsClip(clip).AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ((Lines{"alGenBuffers(1) = 1001", "alBufferData(1001, 0x10003, 6, 44100)"}), al.TakeCalls());
        EXPECT_EQ(ogg, al.GetBufferContents(1001)->bytes) << "the library takes the file as it is";
    }
}

TEST_F(AudioClipTest, DownloadBoundClipsAreReadyOnlyWhenTheRestArrivesInTime)
{
    ObjectHandle loaded = NewClip();
    EXPECT_TRUE(AsClip(loaded).ReadyToPlay());

    // Lives outside the inner scope because the clip releases it when destroyed, and the count of
    // releases is read after that.
    StandInDownload download;
    {
        ObjectHandle handle(new AudioClip(kCreateObjectDefault, &download));
        AudioClip& bound = AsClip(handle);
        EXPECT_EQ(1, download.retains);
        EXPECT_EQ(kStreamTypeDownload, bound.GetStreamType());
        download.eta = 0.0;
        // Even an ETA of 0 is not enough here, as there is no clip length to measure it against.
        EXPECT_FALSE(bound.ReadyToPlay()) << "no duration known yet";
        bound.SetWWWDuration(10);
        // With a duration of 10 the limit is 1.1 times that, 11 seconds. An ETA of 10.9 is in
        // time, while one exactly on the limit already counts as late.
        const struct
        {
            double eta;
            bool ready;
        } cases[] = {{0.0, true}, {10.9, true}, {1.1 * 10.0, false}, {12.0, false}};
        for (const auto& c : cases)
        {
            download.eta = c.eta;
            EXPECT_EQ(c.ready, bound.ReadyToPlay()) << "ETA " << c.eta;
        }
    }
    EXPECT_EQ(1, download.releases);
}

/*
 * Stands in for the OpenAL library in tests: calls made through an installed function table end up
 * as text lines plus a small simulated state of sources, buffers and listener. A static function
 * in the table finds the recorder through g_Current, takes its mutex, updates its maps and then
 * appends the line. The test reads lines and state back through the RecordingOpenAL methods, which
 * take the same mutex. No time passes here: a playing source stays playing, and its queue stays
 * unprocessed, until another call or the test itself changes that. Recorders can nest, as each one
 * remembers the table and recorder it replaced.
 */
#include "Tests/Audio/RecordingOpenAL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Distinct addresses for the fake handles; never dereferenced.
char g_FakeDevice;
char g_FakeContext;

// Written only by the recorder's constructor and destructor. The mutex lives inside the recorder,
// so it does not cover this pointer: no other thread may be inside a table function while a
// recorder is being created or destroyed.
RecordingOpenAL* g_Current = nullptr;

std::string Enum(ALenum value)
{
    // The cast to unsigned is what %X expects. A value of 4114 gives "0x1012".
    char text[24];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string Int(long long value)
{
    return std::to_string(value);
}

std::string Float(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1.0 gives "1" and
    // 0.1234567 gives "0.123457". Expected lines in tests must use the rounded form; the state
    // maps keep the full float.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string Floats(const float* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        text += Float(values[i]);
    }
    return text;
}

// A count of zero or less gives an empty string, so alGenSources(0) is recorded with nothing after
// the equals sign.
std::string Names(const ALuint* names, ALsizei count)
{
    std::string text;
    for (ALsizei i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        text += Int(names[i]);
    }
    return text;
}

// Any device or context prints by its kind: the audio code may hold a
// handle of the real library made before the recorder was installed.
std::string Handle(const ALCdevice* device)
{
    return device != nullptr ? "device" : "null";
}

std::string Handle(const ALCcontext* context)
{
    return context != nullptr ? "context" : "null";
}

std::string Handle(const ALCint* attributes)
{
    return attributes != nullptr ? "attributes" : "null";
}

std::string Text(const char* text)
{
    // Building a std::string from a null pointer is undefined behaviour, hence the test. A null
    // name and the literal text "null" look the same in the recorded line.
    return text != nullptr ? std::string(text) : std::string("null");
}

// How many floats a vector parameter carries.
int VectorSize(ALenum param)
{
    // An orientation is two vectors, "at" followed by "up". Every other parameter is read as three
    // floats, so a caller's array must hold at least that many.
    return param == AL_ORIENTATION ? 6 : 3;
}

// Cuts a recorded line at its first bracket: "alSourcePlay(3)" gives "alSourcePlay". CallsTo
// relies on each line starting with the function name directly followed by the bracket.
std::string FunctionName(const std::string& line)
{
    return line.substr(0, line.find('('));
}
} // namespace

// The table's functions: each forwards to the current recorder. With no
// recorder (a call after the test's recorder went away) they do nothing and
// answer zero, like a library without a context.
struct RecordingOpenALThunks
{
    using Lock = std::lock_guard<std::mutex>;

    // Callers read this once into a local and use only that, so the null test and the later work
    // concern the same recorder.
    static RecordingOpenAL* R() { return g_Current; }

    static ALCdevice* alcOpenDevice(const ALCchar* name)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return nullptr;
        Lock lock(r->m_Mutex);
        // The fake device is the address of a char, cast to the handle type. It may be compared
        // and passed around but never read through.
        ALCdevice* device = r->m_Options.deviceOpens ? reinterpret_cast<ALCdevice*>(&g_FakeDevice) : nullptr;
        r->Record("alcOpenDevice(" + Text(name) + ") = " + Handle(device));
        return device;
    }
    static ALCboolean alcCloseDevice(ALCdevice* device)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return ALC_FALSE;
        Lock lock(r->m_Mutex);
        // No open or closed state is kept, so closing succeeds for any handle, null included, and
        // a test checks pairing by looking at the lines.
        r->Record("alcCloseDevice(" + Handle(device) + ")");
        return ALC_TRUE;
    }
    static ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return nullptr;
        Lock lock(r->m_Mutex);
        ALCcontext* context = r->m_Options.contextCreates ? reinterpret_cast<ALCcontext*>(&g_FakeContext) : nullptr;
        r->Record("alcCreateContext(" + Handle(device) + ", " + Handle(attributes) + ") = " + Handle(context));
        return context;
    }
    static void alcDestroyContext(ALCcontext* context)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            // Only the line is added: m_CurrentContext keeps its value, and it changes solely
            // through a successful alcMakeContextCurrent.
            r->Record("alcDestroyContext(" + Handle(context) + ")");
        }
    }
    static ALCboolean alcMakeContextCurrent(ALCcontext* context)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return ALC_FALSE;
        Lock lock(r->m_Mutex);
        // Passing null means letting go of the current context, which has its own option, so a
        // test can make activation work and release fail, or the reverse.
        bool ok = context == nullptr ? r->m_Options.releaseSucceeds : r->m_Options.contextMakesCurrent;
        // A failed call leaves the earlier context current. With releaseSucceeds false, making
        // null current returns ALC_FALSE and alcGetCurrentContext still answers the old context.
        if (ok)
            r->m_CurrentContext = context;
        r->Record("alcMakeContextCurrent(" + Handle(context) + ") = " + (ok ? "1" : "0"));
        return ok ? ALC_TRUE : ALC_FALSE;
    }
    static void alcProcessContext(ALCcontext* context)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->Record("alcProcessContext(" + Handle(context) + ")");
        }
    }
    static void alcSuspendContext(ALCcontext* context)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->Record("alcSuspendContext(" + Handle(context) + ")");
        }
    }
    static ALCcontext* alcGetCurrentContext()
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return nullptr;
        Lock lock(r->m_Mutex);
        r->Record("alcGetCurrentContext() = " + Handle(r->m_CurrentContext));
        return r->m_CurrentContext;
    }
    static ALCdevice* alcGetContextsDevice(ALCcontext* context)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return nullptr;
        Lock lock(r->m_Mutex);
        // Only the recorder's own context has a device. A context from elsewhere prints as
        // "context" but is answered with null.
        ALCdevice* device = context == reinterpret_cast<ALCcontext*>(&g_FakeContext)
                                ? reinterpret_cast<ALCdevice*>(&g_FakeDevice)
                                : nullptr;
        r->Record("alcGetContextsDevice(" + Handle(context) + ") = " + Handle(device));
        return device;
    }
    static ALCenum alcGetError(ALCdevice* device)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return 0;
        Lock lock(r->m_Mutex);
        // The error comes straight from the options and reading it does not clear it, so repeated
        // calls give the same answer until SetOptions changes it.
        r->Record("alcGetError(" + Handle(device) + ") = " + Enum(r->m_Options.deviceError));
        return r->m_Options.deviceError;
    }

    static ALboolean alIsExtensionPresent(const ALchar* name)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return AL_FALSE;
        Lock lock(r->m_Mutex);
        // The null test must come first because strcmp may not be given null. Any other extension
        // name is answered as absent, whatever the options say.
        bool present = name != nullptr && std::strcmp(name, "AL_EXT_vorbis") == 0 && r->m_Options.vorbisExtension;
        r->Record("alIsExtensionPresent(" + Text(name) + ") = " + (present ? "1" : "0"));
        return present ? AL_TRUE : AL_FALSE;
    }
    static ALenum alGetEnumValue(const ALchar* name)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return 0;
        Lock lock(r->m_Mutex);
        ALenum value = 0;
        // The format value is given out only while the extension is switched on. With
        // vorbisExtension false the answer is 0, even though vorbisFormat has a nonzero default;
        // with it true the default is recorded as 0x10003.
        if (name != nullptr && std::strcmp(name, "AL_FORMAT_VORBIS_EXT") == 0 && r->m_Options.vorbisExtension)
            value = r->m_Options.vorbisFormat;
        r->Record("alGetEnumValue(" + Text(name) + ") = " + Enum(value));
        return value;
    }
    static void alSpeedOfSound(ALfloat value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->Record("alSpeedOfSound(" + Float(value) + ")");
        }
    }
    static void alDopplerFactor(ALfloat value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->Record("alDopplerFactor(" + Float(value) + ")");
        }
    }
    static void alDistanceModel(ALenum model)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->Record("alDistanceModel(" + Enum(model) + ")");
        }
    }

    static void alListenerf(ALenum param, ALfloat value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            r->m_ListenerFloats[param] = value;
            r->Record("alListenerf(" + Enum(param) + ", " + Float(value) + ")");
        }
    }
    static void alListenerfv(ALenum param, const ALfloat* values)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            int count = VectorSize(param);
            // The values are copied, so the caller's array need not outlive the call. Assigning
            // replaces the whole previous vector for this parameter.
            r->m_ListenerVectors[param].assign(values, values + count);
            r->Record("alListenerfv(" + Enum(param) + ", " + Floats(values, count) + ")");
        }
    }

    // Without a recorder the caller's array is left unwritten, so it keeps whatever it held before
    // the call.
    static void alGenSources(ALsizei count, ALuint* sources)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            for (ALsizei i = 0; i < count; ++i)
            {
                // The counter only goes up. On a new recorder a request for two writes 1 and 2,
                // leaves the counter at 3 and is recorded as "alGenSources(2) = 1 2"; deleting
                // them does not bring the numbers back.
                sources[i] = r->m_NextSource++;
                r->m_Sources[sources[i]] = RecordingOpenAL::Source();
            }
            r->Record("alGenSources(" + Int(count) + ") = " + Names(sources, count));
        }
    }
    static void alDeleteSources(ALsizei count, const ALuint* sources)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            for (ALsizei i = 0; i < count; ++i)
                r->m_Sources.erase(sources[i]);
            r->Record("alDeleteSources(" + Int(count) + ", " + Names(sources, count) + ")");
        }
    }
    static void alSourcef(ALuint source, ALenum param, ALfloat value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            // An unknown or deleted source gets no state, yet the call is recorded below. That
            // lets a test see calls made on a source after its deletion.
            if (found != r->m_Sources.end())
                found->second.floats[param] = value;
            r->Record("alSourcef(" + Int(source) + ", " + Enum(param) + ", " + Float(value) + ")");
        }
    }
    static void alSourcefv(ALuint source, ALenum param, const ALfloat* values)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            int count = VectorSize(param);
            auto found = r->m_Sources.find(source);
            if (found != r->m_Sources.end())
                found->second.vectors[param].assign(values, values + count);
            r->Record("alSourcefv(" + Int(source) + ", " + Enum(param) + ", " + Floats(values, count) + ")");
        }
    }
    static void alSourcei(ALuint source, ALenum param, ALint value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            if (found != r->m_Sources.end())
            {
                // Stored for every parameter, AL_BUFFER included, so GetSourceInt reports the last
                // value set even where the queue is handled as well.
                found->second.ints[param] = value;
                // Setting a buffer replaces the queue with that one buffer.
                if (param == AL_BUFFER)
                {
                    found->second.queue.clear();
                    found->second.processed = 0;
                    // Buffer 0 means no buffer, so setting it leaves the queue empty instead of
                    // queueing a name 0.
                    if (value != 0)
                        found->second.queue.push_back(static_cast<ALuint>(value));
                }
            }
            r->Record("alSourcei(" + Int(source) + ", " + Enum(param) + ", " + Int(value) + ")");
        }
    }
    static void alGetSourcei(ALuint source, ALenum param, ALint* value)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            std::string line = "alGetSourcei(" + Int(source) + ", " + Enum(param) + ")";
            if (found != r->m_Sources.end())
            {
                RecordingOpenAL::Source& s = found->second;
                ALint result = 0;
                // These three answers come from the simulated state and not from the ints map. A
                // value stored for them with SetSourceInt is therefore not seen here; use
                // SetSourceState or SetBuffersProcessed.
                if (param == AL_SOURCE_STATE)
                    result = s.state;
                else if (param == AL_BUFFERS_PROCESSED)
                    result = s.processed;
                else if (param == AL_BUFFERS_QUEUED)
                    result = static_cast<ALint>(s.queue.size());
                else
                {
                    auto value_found = s.ints.find(param);
                    // For a parameter nobody has set, the value already in the caller's variable
                    // is written back and recorded, so the caller must initialise it before the
                    // call.
                    result = value_found != s.ints.end() ? value_found->second : *value;
                }
                *value = result;
                // A state is an enum and prints in hex, such as 0x1012; other results print in
                // decimal. For an unknown source this part is skipped: the caller's variable stays
                // as it was and the line has no result.
                line += " = " + (param == AL_SOURCE_STATE ? Enum(result) : Int(result));
            }
            r->Record(line);
        }
    }
    // Shared by play, pause, stop and rewind. The function argument is the name written to the
    // line, which is recorded even when the source is unknown or its state does not change.
    static void SetState(ALuint source, ALint state, const char* function)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            if (found != r->m_Sources.end())
            {
                RecordingOpenAL::Source& s = found->second;
                // A source that was never played stays AL_INITIAL when paused, and one already
                // paused stays paused.
                if (state == AL_PAUSED && s.state != AL_PLAYING)
                    state = s.state; // pausing only affects a playing source
                if (state == AL_STOPPED)
                    s.processed = static_cast<ALint>(s.queue.size());
                s.state = state;
            }
            r->Record(std::string(function) + "(" + Int(source) + ")");
        }
    }
    static void alSourcePlay(ALuint source) { SetState(source, AL_PLAYING, "alSourcePlay"); }
    static void alSourcePause(ALuint source) { SetState(source, AL_PAUSED, "alSourcePause"); }
    static void alSourceStop(ALuint source) { SetState(source, AL_STOPPED, "alSourceStop"); }
    static void alSourceRewind(ALuint source) { SetState(source, AL_INITIAL, "alSourceRewind"); }
    static void alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            if (found != r->m_Sources.end())
                found->second.queue.insert(found->second.queue.end(), buffers, buffers + count);
            r->Record("alSourceQueueBuffers(" + Int(source) + ", " + Int(count) + ", " + Names(buffers, count) + ")");
        }
    }
    static void alSourceUnqueueBuffers(ALuint source, ALsizei count, ALuint* buffers)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Sources.find(source);
            std::string line = "alSourceUnqueueBuffers(" + Int(source) + ", " + Int(count) + ")";
            if (found != r->m_Sources.end())
            {
                // OpenAL refuses the whole call when asked for more than
                // have been processed; so does the recorder.
                RecordingOpenAL::Source& s = found->second;
                // The test against the queue size is needed besides the one against processed,
                // because SetBuffersProcessed accepts any count, even one larger than the queue.
                // Without it the copy below could run past the end.
                if (count >= 0 && count <= s.processed && static_cast<size_t>(count) <= s.queue.size())
                {
                    // Oldest buffers leave first, and they must be copied out before the erase.
                    // With 1001 1002 1003 queued and 2 processed, asking for 2 returns 1001 1002,
                    // leaves 1003 queued and lowers processed to 0. Asking for 3 is refused and
                    // leaves the array, queue and count untouched.
                    std::copy(s.queue.begin(), s.queue.begin() + count, buffers);
                    s.queue.erase(s.queue.begin(), s.queue.begin() + count);
                    s.processed -= count;
                    line += " = " + Names(buffers, count);
                }
                else
                    line += " = refused";
            }
            r->Record(line);
        }
    }

    static void alGenBuffers(ALsizei count, ALuint* buffers)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            for (ALsizei i = 0; i < count; ++i)
            {
                // Buffers are counted separately from sources and start much higher, so the two
                // kinds are easy to tell apart in short recordings.
                buffers[i] = r->m_NextBuffer++;
                r->m_Buffers[buffers[i]] = RecordingOpenAL::BufferContents();
            }
            r->Record("alGenBuffers(" + Int(count) + ") = " + Names(buffers, count));
        }
    }
    static void alDeleteBuffers(ALsizei count, const ALuint* buffers)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            for (ALsizei i = 0; i < count; ++i)
                r->m_Buffers.erase(buffers[i]);
            r->Record("alDeleteBuffers(" + Int(count) + ", " + Names(buffers, count) + ")");
        }
    }
    static ALboolean alIsBuffer(ALuint buffer)
    {
        RecordingOpenAL* r = R();
        if (r == nullptr)
            return AL_FALSE;
        Lock lock(r->m_Mutex);
        bool alive = r->m_Buffers.count(buffer) != 0;
        r->Record("alIsBuffer(" + Int(buffer) + ") = " + (alive ? "1" : "0"));
        return alive ? AL_TRUE : AL_FALSE;
    }
    static void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)
    {
        if (RecordingOpenAL* r = R())
        {
            Lock lock(r->m_Mutex);
            auto found = r->m_Buffers.find(buffer);
            if (found != r->m_Buffers.end())
            {
                found->second.format = format;
                // The bytes are copied, so the caller may free or reuse its memory afterwards.
                // Null data or a size of zero or less stores an empty buffer, but format and
                // frequency are kept and the line shows the size as passed.
                const unsigned char* bytes = static_cast<const unsigned char*>(data);
                if (bytes != nullptr && size > 0)
                    found->second.bytes.assign(bytes, bytes + size);
                else
                    found->second.bytes.clear();
                found->second.frequency = frequency;
            }
            r->Record("alBufferData(" + Int(buffer) + ", " + Enum(format) + ", " + Int(size) + ", " + Int(frequency) +
                      ")");
        }
    }

    static OpenALTable MakeTable()
    {
        // Starts from an empty table, so each function added to OpenALTable also needs a thunk
        // above and an assignment here before it can be called.
        OpenALTable t = {};
        t.alcOpenDevice = &alcOpenDevice;
        t.alcCloseDevice = &alcCloseDevice;
        t.alcCreateContext = &alcCreateContext;
        t.alcDestroyContext = &alcDestroyContext;
        t.alcMakeContextCurrent = &alcMakeContextCurrent;
        t.alcProcessContext = &alcProcessContext;
        t.alcSuspendContext = &alcSuspendContext;
        t.alcGetCurrentContext = &alcGetCurrentContext;
        t.alcGetContextsDevice = &alcGetContextsDevice;
        t.alcGetError = &alcGetError;
        t.alIsExtensionPresent = &alIsExtensionPresent;
        t.alGetEnumValue = &alGetEnumValue;
        t.alSpeedOfSound = &alSpeedOfSound;
        t.alDopplerFactor = &alDopplerFactor;
        t.alDistanceModel = &alDistanceModel;
        t.alListenerf = &alListenerf;
        t.alListenerfv = &alListenerfv;
        t.alGenSources = &alGenSources;
        t.alDeleteSources = &alDeleteSources;
        t.alSourcef = &alSourcef;
        t.alSourcefv = &alSourcefv;
        t.alSourcei = &alSourcei;
        t.alGetSourcei = &alGetSourcei;
        t.alSourcePlay = &alSourcePlay;
        t.alSourcePause = &alSourcePause;
        t.alSourceStop = &alSourceStop;
        t.alSourceRewind = &alSourceRewind;
        t.alSourceQueueBuffers = &alSourceQueueBuffers;
        t.alSourceUnqueueBuffers = &alSourceUnqueueBuffers;
        t.alGenBuffers = &alGenBuffers;
        t.alDeleteBuffers = &alDeleteBuffers;
        t.alIsBuffer = &alIsBuffer;
        t.alBufferData = &alBufferData;
        return t;
    }
};

RecordingOpenAL::RecordingOpenAL()
    : RecordingOpenAL(Options())
{
}

RecordingOpenAL::RecordingOpenAL(const Options& options)
    : m_Options(options)
    , m_Table(RecordingOpenALThunks::MakeTable())
{
    // Both previous values are kept for the destructor. g_Current is set before the table goes in,
    // so the first call through the new table already finds this recorder.
    m_PreviousRecorder = g_Current;
    g_Current = this;
    m_PreviousTable = InstallOpenAL(&m_Table);
}

RecordingOpenAL::~RecordingOpenAL()
{
    // Undoes the constructor in reverse: the table goes first, then the pointer its functions use.
    // Nested recorders must be destroyed in the opposite order of their creation, otherwise the
    // inner one would put back a recorder that no longer exists.
    InstallOpenAL(m_PreviousTable);
    g_Current = m_PreviousRecorder;
}

RecordingOpenAL* RecordingOpenAL::Current()
{
    return g_Current;
}

void RecordingOpenAL::SetOptions(const Options& options)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Affects later calls only: a context that is already current and the lines recorded so far
    // stay as they are.
    m_Options = options;
}

// The caller must already hold m_Mutex. Locking here would deadlock or worse, since std::mutex
// cannot be taken twice by one thread; for the same reason the table functions must not call the
// public methods that lock.
void RecordingOpenAL::Record(std::string line)
{
    m_Calls.push_back(std::move(line));
}

std::vector<std::string> RecordingOpenAL::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

std::vector<std::string> RecordingOpenAL::CallsTo(std::initializer_list<const char*> functions) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> result;
    for (const std::string& line : m_Calls)
    {
        std::string name = FunctionName(line);
        for (const char* function : functions)
        {
            // Compares whole names, so asking for alSourcef does not also return the alSourcefv
            // calls.
            if (name == function)
            {
                result.push_back(line);
                // Stops at the first match, so a line is returned once even if the same function
                // is listed twice.
                break;
            }
        }
    }
    return result;
}

std::vector<std::string> RecordingOpenAL::TakeCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> result;
    // Swapping with an empty vector hands over the lines and clears the list under one lock.
    // Calls() followed by ClearCalls() could lose a line recorded by another thread in between.
    result.swap(m_Calls);
    return result;
}

void RecordingOpenAL::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}

// The same address whatever deviceOpens says and whichever recorder is asked, since the fake
// handles are shared by all recorders.
ALCdevice* RecordingOpenAL::Device() const
{
    return reinterpret_cast<ALCdevice*>(&g_FakeDevice);
}

ALCcontext* RecordingOpenAL::Context() const
{
    return reinterpret_cast<ALCcontext*>(&g_FakeContext);
}

ALCcontext* RecordingOpenAL::CurrentContext() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_CurrentContext;
}

ALint RecordingOpenAL::GetSourceState(ALuint source) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Sources.find(source);
    // The 0 for an unknown source differs from every real state, as these start at AL_INITIAL,
    // 0x1011. A test can thus tell a deleted source from an untouched one.
    return found != m_Sources.end() ? found->second.state : 0;
}

void RecordingOpenAL::SetSourceState(ALuint source, ALint state)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The square brackets create the source if the name is not in the map, and IsSourceAlive then
    // reports it as alive. Use a generated name that has not been deleted. The processed count is
    // not changed, unlike with alSourceStop.
    m_Sources[source].state = state;
}

bool RecordingOpenAL::IsSourceAlive(ALuint source) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Sources.count(source) != 0;
}

bool RecordingOpenAL::IsBufferAlive(ALuint buffer) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Buffers.count(buffer) != 0;
}

float RecordingOpenAL::GetSourceFloat(ALuint source, ALenum param, float fallback) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Sources.find(source);
    // An unknown source and a parameter that was never set both give the fallback, so a default
    // set by OpenAL itself, such as a gain of 1, does not show up here.
    if (found == m_Sources.end())
        return fallback;
    auto value = found->second.floats.find(param);
    return value != found->second.floats.end() ? value->second : fallback;
}

std::vector<float> RecordingOpenAL::GetSourceFloats(ALuint source, ALenum param) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Sources.find(source);
    if (found == m_Sources.end())
        return {};
    auto value = found->second.vectors.find(param);
    return value != found->second.vectors.end() ? value->second : std::vector<float>();
}

ALint RecordingOpenAL::GetSourceInt(ALuint source, ALenum param, ALint fallback) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Sources.find(source);
    if (found == m_Sources.end())
        return fallback;
    auto value = found->second.ints.find(param);
    return value != found->second.ints.end() ? value->second : fallback;
}

void RecordingOpenAL::SetSourceInt(ALuint source, ALenum param, ALint value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Shares its map with alSourcei, so whichever wrote last is what alGetSourcei and GetSourceInt
    // report.
    m_Sources[source].ints[param] = value;
}

void RecordingOpenAL::SetBuffersProcessed(ALuint source, ALint count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Plays the part of the device finishing buffers: the count is the total now waiting to be
    // unqueued, not an amount to add. Setting 1 with three queued allows one to be taken. The
    // state is left alone.
    m_Sources[source].processed = count;
}

std::vector<ALuint> RecordingOpenAL::GetQueuedBuffers(ALuint source) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Sources.find(source);
    return found != m_Sources.end() ? found->second.queue : std::vector<ALuint>();
}

const RecordingOpenAL::BufferContents* RecordingOpenAL::GetBufferContents(ALuint buffer) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Buffers.find(buffer);
    // Points into the map after the lock is released. The entry stays in place while other buffers
    // come and go, but the pointer dies when this buffer is deleted or the recorder is destroyed,
    // and another alBufferData changes what it shows. A buffer that was generated but not filled
    // gives empty contents; null means the name is unknown.
    return found != m_Buffers.end() ? &found->second : nullptr;
}

float RecordingOpenAL::GetListenerFloat(ALenum param, float fallback) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_ListenerFloats.find(param);
    return found != m_ListenerFloats.end() ? found->second : fallback;
}

std::vector<float> RecordingOpenAL::GetListenerFloats(ALenum param) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_ListenerVectors.find(param);
    // Returns a copy: six floats for an orientation, three for the rest, and an empty vector if
    // the parameter was never set.
    return found != m_ListenerVectors.end() ? found->second : std::vector<float>();
}

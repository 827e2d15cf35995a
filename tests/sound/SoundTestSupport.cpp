/*
 * Builds the test material for the sound tests: a small SoundFont 2 file (or its Ogg Vorbis
 * compressed form) holding one 440 Hz sine sample and two presets, written as nested RIFF chunks
 * through a little Writer helper. It also supplies the measuring tools the tests use on rendered
 * audio: an autocorrelation pitch estimate, RMS and peak. TempBaseFolders gives each test its own
 * temporary user and shared folders and deletes them at the end. queue and renderBlocks feed MIDI
 * into a SynthAudioSource and pull audio out of it block by block, the same way a host would.
 */
#include "sound/SoundTestSupport.h"
#include "sound/SynthAudioSource.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <fluidsynth.h>
#include <cmath>
#include <unistd.h>
#include <vector>

namespace soundtest
{
namespace
{
// FluidSynth's warnings about missing drum presets and broken test fonts are noise here.
const bool fluidLogSilenced = []
{
    // Runs once at static initialisation and installs a null log function for every FluidSynth log
    // level.
    for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG })
        fluid_set_log_function (level, nullptr, nullptr);
    return true;
}();

// Appends fields to a growing memory stream; JUCE output streams write shorts and ints in
// little-endian order, which is the byte order RIFF and SoundFont fields use.
struct Writer
{
    juce::MemoryOutputStream out;

    void u8 (int v) { out.writeByte ((char) v); }
    void u16 (int v) { out.writeShort ((short) v); }
    void u32 (juce::uint32 v) { out.writeInt ((int) v); }
    // Fixed 20-byte name field: at most 19 characters are copied, so the field always keeps a
    // terminating zero, and the rest is zero-filled.
    void name20 (const char* text)
    {
        char buffer[20] = {};
        std::strncpy (buffer, text, 19);
        out.write (buffer, 20);
    }
    void bytes (const juce::MemoryBlock& block) { out.write (block.getData(), block.getSize()); }
    juce::MemoryBlock take() { return out.getMemoryBlock(); }
};

// One RIFF chunk: a 4-byte id, the data size, the data, and one pad byte when the size is odd. The
// size field leaves out the pad, so a 7-byte payload makes a 16-byte chunk.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& data)
{
    Writer w;
    w.out.write (id, 4);
    w.u32 ((juce::uint32) data.getSize());
    w.bytes (data);

    if (data.getSize() % 2 != 0)
        w.u8 (0);

    return w.take();
}

// A LIST chunk: its 4-byte type followed by the already complete sub-chunks, all wrapped by
// chunk().
juce::MemoryBlock list (const char* type, std::initializer_list<juce::MemoryBlock> chunks)
{
    Writer w;
    w.out.write (type, 4);

    for (auto& c : chunks)
        w.bytes (c);

    return chunk ("LIST", w.take());
}

// Keeps the terminating zero and pads to an even length; "EMU8000" is 7 characters plus the zero,
// which makes 8 bytes, so no pad is needed there.
juce::MemoryBlock text (const char* s)
{
    juce::MemoryBlock b (s, std::strlen (s) + 1);

    if (b.getSize() % 2 != 0)
        b.append ("", 1);

    return b;
}

// Encodes mono float samples as Ogg Vorbis at the font's sample rate, using the last entry of the
// format's quality options.
juce::MemoryBlock encodeOgg (const std::vector<float>& samples)
{
    juce::MemoryBlock encoded;
    juce::OggVorbisAudioFormat format;
    auto* stream = new juce::MemoryOutputStream (encoded, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, fontSampleRate, 1, 16, {},
                                                                            format.getQualityOptions().size() - 1));
    // When no writer is created the stream is deleted here and an empty block comes back, which
    // makeSineFont would then store as an empty sample.
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    const float* channels[] = { samples.data() };
    writer->writeFromFloatArrays (channels, 1, (int) samples.size());
    writer.reset(); // flushes and deletes the stream
    return encoded;
}
}

juce::MemoryBlock makeSineFont (const SineFontOptions& options)
{
    // In the compressed form the whole sample is encoded; the uncompressed form repeats a single
    // 100-sample period frames times.
    const int frames = options.numFrames;
    // A whole number of periods of 100 samples.
    std::vector<float> sine ((size_t) (options.compressed ? frames : 100));

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 100.0);

    juce::MemoryBlock sampleData;
    juce::uint32 start = 0, end = 0, loopStart = 0, loopEnd = 0;
    int sampleType = 1; // mono
    int sampleModes = 1; // loop

    if (options.compressed)
    {
        // For the compressed sample, end is a byte count of the encoded stream, not a frame count;
        // 64 zero bytes follow the stream, and the sample-mode field is set to 0 instead of the
        // loop value used for the plain form.
        sampleData = encodeOgg (sine);
        end = (juce::uint32) sampleData.getSize();
        sampleData.append (std::vector<char> (64, 0).data(), 64);
        sampleType |= 0x10;
        sampleModes = 0;
        loopStart = 0;
        // The loop bounds still count frames of the decoded sine, so with the default 44000 frames
        // loopEnd is 43999.
        loopEnd = (juce::uint32) frames - 1;
    }
    else
    {
        // 16-bit samples, then the 46 zero samples that close every sample.
        sampleData.setSize ((size_t) (frames + 46) * 2, true);
        auto* out = static_cast<juce::int16*> (sampleData.getData());
        juce::int16 period[100];

        for (int i = 0; i < 100; ++i)
            period[i] = (juce::int16) std::lround (sine[(size_t) i] * 32767.0f);

        for (int i = 0; i < frames; ++i)
            out[i] = juce::ByteOrder::swapIfBigEndian (period[i % 100]);

        // Loop bounds fall on period boundaries: with frames = 44050, loopEnd = 440 × 100 = 44000
        // and loopStart = 100, so the loop holds whole periods and has no jump at its seam.
        end = (juce::uint32) frames;
        loopStart = 100;
        loopEnd = (juce::uint32) (frames / 100) * 100;
    }

    // Presets 0 and 5, each one zone naming instrument 0 or 1.
    Writer phdr, pbag, pgen, inst, ibag, igen, shdr;
    // Each preset header gets a name, its preset number, bank 0 and the index of its bag; each bag
    // points at one generator that names instrument i.
    const int presets[] = { 0, 5 };

    for (int i = 0; i < 2; ++i)
    {
        phdr.name20 (i == 0 ? "Sine" : "Sine Octave");
        phdr.u16 (presets[i]); phdr.u16 (0); phdr.u16 (i);
        phdr.u32 (0); phdr.u32 (0); phdr.u32 (0);
        pbag.u16 (i); pbag.u16 (0);
        pgen.u16 (41); pgen.u16 (i);
    }

    // The terminal records point just past the last real bag (2) and generator, as the hydra lists
    // need one closing record each.
    phdr.name20 ("EOP"); phdr.u16 (0); phdr.u16 (0); phdr.u16 (2); phdr.u32 (0); phdr.u32 (0); phdr.u32 (0);
    pbag.u16 (2); pbag.u16 (0);
    pgen.u16 (0); pgen.u16 (0);

    inst.name20 ("Sine"); inst.u16 (0);
    inst.name20 ("Sine Octave"); inst.u16 (1);
    inst.name20 ("EOI"); inst.u16 (2);

    // Bag records hold generator start indices 0, 2 and 5, which match the two generator pairs of
    // the first instrument, the three of the second and the closing record.
    ibag.u16 (0); ibag.u16 (0);
    ibag.u16 (2); ibag.u16 (0);
    ibag.u16 (5); ibag.u16 (0);

    igen.u16 (54); igen.u16 (sampleModes); igen.u16 (53); igen.u16 (0);
    // The second instrument carries the extra pair with value 57, which the header describes as
    // the root key that makes preset 5 sound an octave higher.
    igen.u16 (58); igen.u16 (57); igen.u16 (54); igen.u16 (sampleModes); igen.u16 (53); igen.u16 (0);
    igen.u16 (0); igen.u16 (0);

    shdr.name20 ("sine");
    shdr.u32 (start); shdr.u32 (end); shdr.u32 (loopStart); shdr.u32 (loopEnd);
    // After the rate come the original key 69, a zero correction, a zero link and the sample type,
    // which is mono and is flagged when the sample is compressed.
    shdr.u32 (fontSampleRate); shdr.u8 (69); shdr.u8 (0); shdr.u16 (0); shdr.u16 (sampleType);
    shdr.name20 ("EOS");
    // 20 name bytes plus 26 zero bytes make the terminal record 46 bytes long, the same size as
    // the real header above it.
    for (int i = 0; i < 26; ++i)
        shdr.u8 (0);

    // A modulator list holding only the 10-byte zero terminal record, used for both pmod and imod.
    juce::MemoryBlock emptyModulator (10, true);

    Writer version;
    // Major version 3 marks the compressed form and 2 the plain one, with minor version 1 in both
    // cases.
    version.u16 (options.compressed ? 3 : 2);
    version.u16 (1);

    auto body = list ("INFO", { chunk ("ifil", version.take()), chunk ("isng", text ("EMU8000")), chunk ("INAM", text ("Sine Test")) });
    const auto sdta = list ("sdta", { chunk ("smpl", sampleData) });
    body.append (sdta.getData(), sdta.getSize());

    auto pdta = list ("pdta", { chunk ("phdr", phdr.take()), chunk ("pbag", pbag.take()), chunk ("pmod", emptyModulator),
                                chunk ("pgen", pgen.take()), chunk ("inst", inst.take()), chunk ("ibag", ibag.take()),
                                chunk ("imod", emptyModulator), chunk ("igen", igen.take()), chunk ("shdr", shdr.take()) });
    body.append (pdta.getData(), pdta.getSize());

    Writer riff;
    riff.out.write ("RIFF", 4);
    // The RIFF size counts the 4-byte "sfbk" form type as well as the body.
    riff.u32 ((juce::uint32) body.getSize() + 4);
    riff.out.write ("sfbk", 4);
    riff.bytes (body);
    return riff.take();
}

void writeSineFont (const juce::File& file, const SineFontOptions& options)
{
    // Creates the parent folder first, so a font can be written into a sounds folder that does not
    // exist yet.
    file.getParentDirectory().createDirectory();
    const auto data = makeSineFont (options);
    file.replaceWithData (data.getData(), data.getSize());
}

juce::File systemPianoFont()
{
    return juce::File ("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

double estimateFrequency (const float* x, int n, double sampleRate, double minHz, double maxHz)
{
    // Turns the frequency range into lags: at 44100 Hz with the defaults, minLag = max(2,
    // floor(22.05)) = 22 and maxLag = ceil(882) = 882.
    const int minLag = juce::jmax (2, (int) std::floor (sampleRate / maxHz));
    const int maxLag = (int) std::ceil (sampleRate / minHz);
    // Every lag is compared over the same span; with n = 8192 that is 8192 − 883 = 7309 products,
    // and the last read, x[7308 + 883], is the last sample.
    const int length = n - maxLag - 1;

    // Gives 0 when there are too few samples to cover the longest lag.
    if (length <= 0)
        return 0.0;

    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double best = 0.0;

    // One extra lag is computed on each side so that both neighbours exist for the interpolation
    // below.
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;

        for (int i = 0; i < length; ++i)
        {
            xy += (double) x[i] * x[i + lag];
            xx += (double) x[i] * x[i];
            yy += (double) x[i + lag] * x[i + lag];
        }

        // Normalised correlation in [−1, 1]; the index clamp keeps the write inside the vector,
        // and a silent window gives 0.
        r[(size_t) juce::jmin (lag, maxLag + 1)] = (xx > 0 && yy > 0) ? xy / std::sqrt (xx * yy) : 0.0;

        if (lag >= minLag && lag <= maxLag)
            best = juce::jmax (best, r[(size_t) lag]);
    }

    if (best <= 0.0)
        return 0.0;

    // Takes the shortest lag whose peak reaches 90% of the best one, so that a multiple of the
    // period, which correlates almost as well, is not picked.
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];

        if (b >= 0.9 * best && b >= a && b >= c)
        {
            const double denominator = a - 2.0 * b + c;
            // A parabola through the three neighbours moves the peak by a fraction of a sample;
            // for 440 Hz at 44100 Hz the true lag is 100.23, found from integer lag 100.
            const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return sampleRate / (lag + shift);
        }
    }

    return 0.0;
}

double rms (const float* samples, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];

    // An empty or negative count gives 0 instead of dividing by zero.
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

float peak (const float* samples, int numSamples)
{
    float p = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        p = juce::jmax (p, std::abs (samples[i]));

    // The largest absolute sample value; 0 for an empty range.
    return p;
}

TempBaseFolders::TempBaseFolders()
{
    // Test processes may run side by side: the name must be this process's alone.
    const auto name = "tonalyx-sound-test-" + juce::String (getpid()) + "-"
                      + juce::String::toHexString (juce::Random().nextInt64());
    // getNonexistentChildFile adds a suffix in case the name is already taken.
    root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false);
    root.createDirectory();
    // Both sounds folders are created up front, so a test can list or write fonts straight away.
    userSounds().createDirectory();
    sharedSounds().createDirectory();
}

TempBaseFolders::~TempBaseFolders()
{
    // Removes the whole tree, including every font and gain file the test wrote.
    root.deleteRecursively();
}

SoundFontFolders TempBaseFolders::folders() const
{
    return { root.getChildFile ("user"), root.getChildFile ("shared") };
}

juce::File TempBaseFolders::userSounds() const { return folders().userSoundsFolder(); }
juce::File TempBaseFolders::sharedSounds() const { return folders().sharedSoundsFolder(); }

void queue (SynthAudioSource& synth, juce::MidiMessage message)
{
    // Stamped ahead: the collector drops a message that is more than 32 blocks old when
    // its block is taken, and with 1-sample blocks a busy machine (or a sanitiser) can hold
    // the test up that long between queueing and rendering. A stamp ahead still lands in
    // the next block taken.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001 + 0.25);
    // Messages go through the collector, which is the path the audio callback reads from.
    synth.midiCollector.addMessageToQueue (message);
}

juce::AudioBuffer<float> renderBlocks (SynthAudioSource& synth, int numChannels, int blockSize, int totalSamples)
{
    juce::AudioBuffer<float> result (numChannels, totalSamples);
    result.clear();
    juce::AudioBuffer<float> block (numChannels, blockSize);

    // The last block may be shorter: 44100 samples in blocks of 512 gives 86 full blocks and one
    // block of 68.
    for (int done = 0; done < totalSamples; done += blockSize)
    {
        const int n = juce::jmin (blockSize, totalSamples - done);
        // avoidReallocating keeps the block's storage while it is resized to the short last block.
        block.setSize (numChannels, n, false, false, true);
        synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));

        for (int ch = 0; ch < numChannels; ++ch)
            result.copyFrom (ch, done, block, ch, 0, n);
    }

    return result;
}
}

#pragma once

#include <memory>

#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::Corvane::Module {

class CompactReverb;
class StereoReverb;

// The instrument's reverb: one of two engines per block, chosen by the reverb type (0 compact
// mono, any other value the stereo reverb). A change of type crossfades: for the glide time the
// engine left runs on, fading out, while the engine taken fades in from silence; the engine left
// is then cleared, so that an old tail is never replayed. Built on the main thread; process and
// reset run on the render thread.
class Reverb {
public:
    Reverb();
    virtual ~Reverb();
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // Takes the sample rate every block runs at, fits the stereo engine's lines to it and sizes
    // every work buffer for blocks of up to maxFrames, so that no render call allocates. Called on
    // the main thread when render resources are allocated; clears the stereo engine.
    void prepare(float sampleRate, unsigned maxFrames);
    // Outputs may be the inputs. A switched-off block passes the input through. With the send at 0
    // (its ramp settled there) and no tail left, the reverb rests: nothing is computed and the
    // output is the dry input. It wakes the block the send opens, from a cleared engine.
    // inputsPlusZero: the inputs are a resting effect's, some signal plus +0 already, which a rest
    // in place leaves as they are.
    void process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                 const Parameters::Reverb& parameters, bool inputsPlusZero = false);
    void reset();
    // A block over silent input while the engine in use has never held anything but silence:
    // every setting moves exactly as in process, whose output would be the input, at a fraction
    // of its cost. A second entry because its caller knows the block silent and the engine empty
    // without reading them, which process could only learn by scanning every sample.
    void idle(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
              const Parameters::Reverb& parameters);

    int lastType() const;
    // Whether the last block rested.
    bool resting() const;
    const CompactReverb& compact() const;
    const StereoReverb& stereo() const;

private:
    // Passes a switched-off block through, else runs or rests the engine of this block's type;
    // silentAndEmpty: the block is an idle one.
    void run(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
             const Parameters::Reverb& parameters, bool silentAndEmpty, bool inputsPlusZero);

    struct Implementation;
    std::unique_ptr<Implementation> impl_;
    float sampleRate_ = 0.0f; // 0 until prepared: no block is rendered
};

} // namespace Lumora::Corvane::Module

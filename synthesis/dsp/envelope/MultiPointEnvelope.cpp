#include "synthesis/dsp/envelope/MultiPointEnvelope.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/common/SpanLevels.h"

#include <algorithm>

namespace Lumora::DSP::ENV {

namespace {

// Seconds times rate as a whole number of samples: truncated, negative or NaN giving 0, and
// limited to what the counter holds.
std::uint32_t toSamples(float seconds, float sampleRate)
{
    const double samples = static_cast<double>(seconds) * static_cast<double>(sampleRate);
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(samples);
}

} // namespace

MultiPointEnvelope::MultiPointEnvelope(unsigned pointCount, unsigned sustainIndex)
    : points_(std::max(pointCount, 2u))
    , impl_(pointCount, sustainIndex)
{
}

MultiPointEnvelope::~MultiPointEnvelope() = default;

void MultiPointEnvelope::setEnvPoint(unsigned index, float seconds, float level)
{
    const unsigned last = pointCount() - 1;
    if (level != level) // NaN
        level = 0.0f;
    if (index > last)
        return;
    Point p{};
    if (index > impl_.sustainIndex() && index == last)
        p = {seconds, 0.0f};
    else if (index != 0)
        p = {seconds, level};
    if (p.seconds != points_[index].seconds || p.level != points_[index].level) {
        points_[index] = p;
        convertedRate_ = std::numeric_limits<float>::quiet_NaN();
    }
}

void MultiPointEnvelope::gateOn(VoicingType type)
{
    impl_.gateOn(type);
}

void MultiPointEnvelope::gateOff()
{
    impl_.gateOff();
}

void MultiPointEnvelope::kill()
{
    impl_.kill();
}

bool MultiPointEnvelope::isActive() const
{
    return impl_.status() != Impl::Idle;
}

// A voice sets its points every block, mostly unchanged; only a change is converted to samples.
void MultiPointEnvelope::convertTimes(float sampleRate)
{
    if (timesConvertedFor(sampleRate))
        return;
    convertedRate_ = sampleRate;
    for (unsigned i = 1; i < pointCount(); ++i)
        impl_.setEnvPoint(i, toSamples(points_[i].seconds, sampleRate), points_[i].level);
}

float MultiPointEnvelope::realign(float sampleRate)
{
    convertTimes(sampleRate);
    return impl_.realign();
}

// In square output mode the levels are written squared as they are rendered.
std::pair<float, float> MultiPointEnvelope::processControlBlock(float* out, unsigned frames, float sampleRate)
{
    convertTimes(sampleRate);
    return impl_.process(out, frames, squareOutput_);
}

// The record of a call of one control block: most often the last call's, overwritten. Starting a
// record anew is out of line, so that the usual call keeps no registers for it.
void MultiPointEnvelope::recordOnlyBlock(std::pair<float, float> levels)
{
    if (oneBlock_) [[likely]]
        blocks_.front() = levels;
    else
        startRecord(levels);
}

void MultiPointEnvelope::startRecord(std::pair<float, float> levels)
{
    blocks_.clear();
    blocks_.push_back(levels);
    oneBlock_ = true;
}

// A sustain, or a run inside a segment whose slope is known, renders without the conversion's look at
// the points and without the flush guard (see rampBlock): block after block of a module's envelope is
// one of these. Anything else is processAfresh's.
bool MultiPointEnvelope::processOnKnownSlope(float* out, unsigned frames, float sampleRate)
{
    if (!timesConvertedFor(sampleRate) || !impl_.renderOnKnownSlope(out, frames, squareOutput_))
        return false;
    recordBlock(frames);
    return true;
}

std::pair<float, float> MultiPointEnvelope::process(float* out, unsigned frames, float sampleRate)
{
    if (processOnKnownSlope(out, frames, sampleRate)) [[likely]]
        return {impl_.levelBefore(), impl_.currentLevel()};
    return processAfresh(out, frames, sampleRate);
}

std::pair<float, float> MultiPointEnvelope::processAfresh(float* out, unsigned frames, float sampleRate)
{
    ScopedFlushDenormals noDenormals;
    totalFrames_ = frames;
    blockLength_ = frames;
    const auto levels = processControlBlock(out, frames, sampleRate);
    recordOnlyBlock(levels);
    return levels;
}

// Sustaining, a block is flat at the sustain level from its first sample (Impl::process), and
// rendered it would be that level squared in square output mode, the product output() takes. With
// the times converted for this rate already, the sustain is all that process() would run: a voice
// held through short blocks asks for it block after block.
bool MultiPointEnvelope::sustainBlock(unsigned frames, float sampleRate, float& level)
{
    if (frames == 0 || impl_.status() != Impl::Sustaining)
        return false;
    if (!timesConvertedFor(sampleRate)) {
        level = output(process(nullptr, frames, sampleRate).second);
        return true;
    }
    impl_.sustain(frames);
    recordBlock(frames);
    level = output(impl_.currentLevel());
    return true;
}

// Block after block of an attack or a decay, the times stand converted for this rate and the slope
// is known: that block needs neither the conversion's look at the points nor the flush guard.
std::optional<MultiPointEnvelope::Ramp> MultiPointEnvelope::rampBlock(unsigned frames, float sampleRate)
{
    Ramp ramp;
    if (timesConvertedFor(sampleRate) && impl_.rampOnKnownSlope(frames, ramp.start, ramp.step)) [[likely]] {
        recordBlock(frames);
        return ramp;
    }
    return rampBlockAfresh(frames, sampleRate);
}

std::optional<MultiPointEnvelope::Ramp> MultiPointEnvelope::rampBlockAfresh(unsigned frames, float sampleRate)
{
    ScopedFlushDenormals noDenormals;
    convertTimes(sampleRate);
    Ramp ramp;
    if (!impl_.rampWithinSegment(frames, ramp.start, ramp.step))
        return std::nullopt;
    recordBlock(frames);
    return ramp;
}

void MultiPointEnvelope::recordBlock(unsigned frames)
{
    totalFrames_ = frames;
    blockLength_ = frames;
    recordOnlyBlock({impl_.levelBefore(), impl_.currentLevel()});
}

bool MultiPointEnvelope::sustains() const
{
    return impl_.status() == Impl::Sustaining;
}

void MultiPointEnvelope::skip(unsigned frames, float sampleRate)
{
    if (!processOnKnownSlope(nullptr, frames, sampleRate)) [[unlikely]]
        processAfresh(nullptr, frames, sampleRate);
}

void MultiPointEnvelope::blockProcess(float* out, unsigned blockLength, unsigned frames, float sampleRate)
{
    ScopedFlushDenormals noDenormals;
    blocks_.clear();
    totalFrames_ = frames;
    if (blockLength == 0 || blockLength >= frames) {
        blockLength_ = frames;
        blocks_.push_back(processControlBlock(out, frames, sampleRate));
        oneBlock_ = true;
        return;
    }
    blockLength_ = blockLength;
    for (unsigned offset = 0; offset < frames; offset += blockLength) {
        const unsigned n = std::min(blockLength, frames - offset);
        blocks_.push_back(processControlBlock(out != nullptr ? out + offset : nullptr, n, sampleRate));
    }
    oneBlock_ = blocks_.size() == 1;
}

void MultiPointEnvelope::reserveBlocks(unsigned frames, unsigned blockLength)
{
    blocks_.reserve(blockLength == 0 || blockLength >= frames ? 1 : (frames + blockLength - 1) / blockLength);
}

float MultiPointEnvelope::level() const
{
    return output(blocks_.empty() ? impl_.currentLevel() : blocks_.front().first);
}

float MultiPointEnvelope::level(unsigned frame) const
{
    if (blocks_.empty())
        return output(impl_.currentLevel());
    return output(interpolateSpans(blocks_, blockLength_, totalFrames_, frame));
}

float MultiPointEnvelope::currentLevel() const
{
    return output(impl_.currentLevel());
}

std::pair<float, float> MultiPointEnvelope::slope() const
{
    if (blocks_.empty()) {
        const float current = output(impl_.currentLevel());
        return {current, current};
    }
    return {output(blocks_.front().first), output(blocks_.back().second)};
}

} // namespace Lumora::DSP::ENV

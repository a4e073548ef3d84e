#include "synthesis/dsp/envelope/MultiPointEnvelopeImpl.h"

#include "platform/vdsp/Vdsp.h"

#include <algorithm>

namespace Lumora::DSP::ENV {

namespace {

float positive(float x)
{
    return x > 0.0f ? x : 0.0f;
}

} // namespace

MultiPointEnvelopeImpl::MultiPointEnvelopeImpl(unsigned pointCount, unsigned sustainIndex)
    : points_(std::max(pointCount, 2u))
    , sustainIndex_(std::min(std::max(pointCount, 2u) - 2u, sustainIndex))
{
}

MultiPointEnvelopeImpl::~MultiPointEnvelopeImpl() = default;

bool MultiPointEnvelopeImpl::isLastIndexPastSustain(unsigned index) const
{
    return index > sustainIndex_ && index + 1 == points_.size();
}

void MultiPointEnvelopeImpl::setEnvPoint(unsigned index, std::uint32_t samples, float level)
{
    if (index == 0) {
        points_[0] = {};
    } else if (isLastIndexPastSustain(index)) {
        points_[index] = {samples, 0.0f};
    } else if (index < points_.size()) {
        points_[index] = {samples, level};
    }
    slopeSegment_ = 0;
    knownLeft_ = 0;
}

void MultiPointEnvelopeImpl::changeStatus(STATUS status)
{
    status_ = status;
    position_ = 0;
    knownLeft_ = 0;
    switch (status) {
    case Releasing: segment_ = sustainIndex_ + 1; break;
    case Sustaining: segment_ = sustainIndex_; break;
    case Running: segment_ = 1; break;
    case Idle:
        segment_ = 0;
        levelBefore_ = 0.0f;
        current_ = 0.0f;
        break;
    }
}

void MultiPointEnvelopeImpl::gateOn(VoicingType type)
{
    if (type == VoicingType::Legato)
        return;
    changeStatus(Running);
    if (type == VoicingType::NewNote) {
        levelBefore_ = 0.0f;
        current_ = 0.0f;
    }
}

void MultiPointEnvelopeImpl::gateOff()
{
    changeStatus(Releasing);
}

void MultiPointEnvelopeImpl::kill()
{
    changeStatus(Idle);
}

// The decay runs on a line from the top of its segment to the sustain level: the level at a
// position is that line's value there, whatever points it ran towards before. The attack is left
// as it is (a retriggered attack keeps its nominal slope from where it started).
float MultiPointEnvelopeImpl::realign()
{
    float level = current_;
    if (status_ == Sustaining) {
        level = sustainLevel();
    } else if (status_ == Running && segment_ == sustainIndex_ && segment_ >= 2) {
        const std::uint32_t length = points_[segment_].samples;
        const float to = positive(points_[segment_].level);
        const float from = positive(points_[segment_ - 1].level);
        level = length <= position_ ? clampLevel(to)
                                    : clampLevel(from + (to - from) * (static_cast<float>(position_) /
                                                                      static_cast<float>(length)));
    } else {
        return 0.0f;
    }
    const float moved = level - current_;
    current_ = level;
    knownLeft_ = 0;
    slopeSegment_ = 0;
    return moved;
}

float MultiPointEnvelopeImpl::jumpLevel(unsigned k, float current) const
{
    const float target = points_[k].level;
    return target >= 0.0f ? clampLevel(target) : current;
}

void MultiPointEnvelopeImpl::runIdle(context_t& ctx) const
{
    ctx.run = ctx.remaining;
    ctx.startLevel = 0.0f;
    ctx.endLevel = 0.0f;
    ctx.position += ctx.run;
}

void MultiPointEnvelopeImpl::runSustaining(context_t& ctx) const
{
    ctx.run = ctx.remaining;
    ctx.startLevel = ctx.endLevel = clampLevel(points_[sustainIndex_].level);
    ctx.position += ctx.run;
}

// The attack and decay keep their nominal slope whatever level they start from, so a retriggered
// attack reaches the top early and holds there until the segment's time has passed.
void MultiPointEnvelopeImpl::runRunning(context_t& ctx) const
{
    const unsigned k = ctx.segment;
    if (k == 0 || k > sustainIndex_) {
        // Only reachable with a sustain index of 0: there is nothing to run, so hold.
        ctx.run = 0;
        ctx.statusChanged = true;
        ctx.nextStatus = Sustaining;
        return;
    }
    const std::uint32_t length = points_[k].samples;
    const std::uint32_t left = length > ctx.position ? length - ctx.position : 0;
    const float current = ctx.startLevel;
    if (length == 0) {
        ctx.run = 0;
        ctx.endLevel = jumpLevel(k, current);
    } else {
        ctx.run = std::min(left, ctx.remaining);
        const float slope = (positive(points_[k].level) - positive(points_[k - 1].level)) / static_cast<float>(length);
        ctx.endLevel = clampLevel(current + slope * static_cast<float>(ctx.run));
    }
    if (ctx.run < left) {
        ctx.position += ctx.run;
    } else if (k == sustainIndex_) {
        ctx.statusChanged = true;
        ctx.nextStatus = Sustaining;
    } else {
        ctx.position = 0;
        ++ctx.segment;
    }
}

// The release always lands on its target when its segment ends, from wherever it started.
void MultiPointEnvelopeImpl::runReleasing(context_t& ctx) const
{
    const unsigned k = ctx.segment;
    if (k == 0 || k >= points_.size()) {
        ctx.run = 0;
        ctx.statusChanged = true;
        ctx.nextStatus = Idle;
        return;
    }
    const std::uint32_t length = points_[k].samples;
    const std::uint32_t left = length > ctx.position ? length - ctx.position : 0;
    const float current = ctx.startLevel;
    if (length == 0) {
        ctx.run = 0;
        ctx.endLevel = jumpLevel(k, current);
    } else if (left == 0) {
        ctx.run = 0;
        ctx.endLevel = current;
    } else {
        ctx.run = std::min(left, ctx.remaining);
        const float slope = (positive(points_[k].level) - current) / static_cast<float>(left);
        ctx.endLevel = clampLevel(current + slope * static_cast<float>(ctx.run));
    }
    if (ctx.run < left) {
        ctx.position += ctx.run;
    } else if (k + 1 >= points_.size()) {
        ctx.statusChanged = true;
        ctx.nextStatus = Idle;
    } else {
        ctx.position = 0;
        ++ctx.segment;
    }
}

void MultiPointEnvelopeImpl::_process(context_t& ctx) const
{
    ctx.startLevel = clampLevel(ctx.endLevel);
    ctx.statusChanged = false;
    switch (ctx.status) {
    case Idle: runIdle(ctx); break;
    case Running: runRunning(ctx); break;
    case Sustaining: runSustaining(ctx); break;
    case Releasing: runReleasing(ctx); break;
    }
}

void MultiPointEnvelopeImpl::writeRun(float* out, float start, float end, unsigned run, bool squared)
{
    if (run == 1)
        out[0] = squared ? end * end : end;
    else if (squared)
        Platform::Vdsp::rampInclusiveSquared(start, end, out, run);
    else
        Platform::Vdsp::rampInclusive(start, end, out, run);
}

// The attack's or decay's nominal slope (see runRunning) of the running segment, of the given
// length; block after block of a segment asks for the same one.
float MultiPointEnvelopeImpl::runningSlope(std::uint32_t length)
{
    if (slopeSegment_ != segment_) {
        slope_ =
            (positive(points_[segment_].level) - positive(points_[segment_ - 1].level)) / static_cast<float>(length);
        slopeSegment_ = segment_;
    }
    return slope_;
}

// The whole call inside one stretch of constant slope, the usual case for a block much shorter than
// the envelope's times: the same sums as one pass of the general loop, without its bookkeeping.
bool MultiPointEnvelopeImpl::processWithinSegment(float* out, unsigned frames, bool squared)
{
    float start = 0.0f;
    float end = 0.0f;
    if (!advanceWithinSegment(frames, start, end))
        return false;
    if (out != nullptr)
        writeRun(out, start, end, frames, squared);
    return true;
}

bool MultiPointEnvelopeImpl::advanceWithinSegment(unsigned frames, float& start, float& end)
{
    if (advanceOnKnownSlope(frames, start, end))
        return true;
    if (status_ != Running || segment_ == 0 || segment_ > sustainIndex_)
        return false;
    const std::uint32_t length = points_[segment_].samples;
    if (length == 0 || length <= position_ || length - position_ <= frames)
        return false;
    const float slope = runningSlope(length);
    knownLeft_ = length - position_;
    advanceRunning(frames, slope, start, end);
    return true;
}

// sustain() looks at the sustain level only through clampLevel's comparisons, which a denormal
// level (flushed or not) fails alike.
bool MultiPointEnvelopeImpl::advanceOnKnownSlope(unsigned frames, float& start, float& end)
{
    if (status_ == Sustaining) {
        sustain(frames);
        // Flat at the sustain level from the first sample, as the general loop writes it.
        start = end = current_;
        return true;
    }
    return runOnKnownSlope(frames, start, end);
}

float MultiPointEnvelopeImpl::sustainLevel() const
{
    return clampLevel(points_[sustainIndex_].level);
}

bool MultiPointEnvelopeImpl::runOnKnownSlope(unsigned frames, float& start, float& end)
{
    if (frames >= knownLeft_)
        return false;
    advanceRunning(frames, slope_, start, end);
    return true;
}

bool MultiPointEnvelopeImpl::rampOnKnownSlope(unsigned frames, float& start, float& step)
{
    float end = 0.0f;
    if (frames < 2 || !runOnKnownSlope(frames, start, end))
        return false;
    step = Platform::Vdsp::inclusiveRampStep(start, end, frames);
    return true;
}

bool MultiPointEnvelopeImpl::renderOnKnownSlope(float* out, unsigned frames, bool squared)
{
    float start = 0.0f;
    float end = 0.0f;
    if (frames == 0 || !advanceOnKnownSlope(frames, start, end))
        return false;
    if (out != nullptr)
        writeRun(out, start, end, frames, squared);
    return true;
}

// writeRun's samples as a ramp: a run of one sample is its end level; a longer one is
// rampInclusive's line from start to end.
bool MultiPointEnvelopeImpl::rampWithinSegment(unsigned frames, float& start, float& step)
{
    float end = 0.0f;
    if (frames == 0 || !advanceWithinSegment(frames, start, end))
        return false;
    if (frames == 1) {
        start = end;
        step = 0.0f;
    } else {
        step = Platform::Vdsp::inclusiveRampStep(start, end, frames);
    }
    return true;
}

std::pair<float, float> MultiPointEnvelopeImpl::sustain(unsigned frames)
{
    position_ += frames;
    levelBefore_ = current_;
    current_ = clampLevel(points_[sustainIndex_].level);
    return {levelBefore_, current_};
}

std::pair<float, float> MultiPointEnvelopeImpl::process(float* out, unsigned frames, bool squared)
{
    if (frames > 0 && processWithinSegment(out, frames, squared))
        return {levelBefore_, current_};
    return processRuns(out, frames, squared);
}

std::pair<float, float> MultiPointEnvelopeImpl::processRuns(float* out, unsigned frames, bool squared)
{
    context_t ctx;
    ctx.status = status_;
    ctx.segment = segment_;
    ctx.position = position_;
    ctx.remaining = frames;
    ctx.startLevel = ctx.endLevel = current_;
    const float before = current_;

    // Every pass either consumes frames or moves to a later segment or status, and idle and
    // sustaining consume everything, so the loop ends.
    while (ctx.remaining > 0) {
        _process(ctx);
        if (out != nullptr && ctx.run > 0) {
            writeRun(out, ctx.startLevel, ctx.endLevel, ctx.run, squared);
            out += ctx.run;
        }
        ctx.remaining -= ctx.run;
        if (ctx.statusChanged) {
            changeStatus(ctx.nextStatus);
            ctx.status = status_;
            ctx.segment = segment_;
            ctx.position = position_;
            if (status_ == Idle)
                ctx.startLevel = ctx.endLevel = 0.0f;
        }
    }
    segment_ = ctx.segment;
    position_ = ctx.position;
    knownLeft_ = 0;
    levelBefore_ = before;
    current_ = ctx.endLevel;
    return {levelBefore_, current_};
}

} // namespace Lumora::DSP::ENV

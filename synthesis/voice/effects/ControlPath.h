#pragma once

#include <array>
#include <cstdint>

namespace Lumora::Corvane::Module {

// An effect's modulation is worked out at every multiple of this many samples of the engine's
// sample clock, whatever the host's block size.
inline constexpr unsigned kControlStep = 32;

// N control values (read points, delay times) that an effect works out at fixed points of the
// engine's sample clock, every kControlStep samples, and follows in a straight line between them.
// A block is cut into pieces at those points; each piece is aimed at where the line stands at its
// end, so a line that glides linearly across each piece follows the same path at every block
// size. Reading the modulation once per block instead stepped it at the block rate, which a long
// block made audible as sidebands.
//
// The values worked out at a point are reached at the next point: the line runs one step behind
// the modulation, as a block's values were reached at its end. Where the clock jumps (a reset, a
// locate) or before the first block, a line starts afresh from where it stood (or, the first
// time, at the values themselves) to the next point.
template <unsigned N>
class ControlPath {
public:
    using Values = std::array<float, N>;

    // Cuts the block of `frames` samples from sample time `time` into pieces. At each point it
    // reaches (and where it starts afresh) it calls step(time, length, from, to): to takes the
    // values for the point `length` samples on, from holds where the line stands (a value set
    // there makes the line leave from it, a jump). Then piece(offset, length, targets) for each
    // piece, targets being where the line stands at the piece's end.
    template <class Step, class Piece>
    void run(std::uint64_t time, unsigned frames, Step&& step, Piece&& piece)
    {
        for (unsigned done = 0; done < frames;) {
            const std::uint64_t at = time + done;
            if (!started_ || at >= end_ || at < start_)
                open(at, step);
            const auto left = static_cast<unsigned>(end_ - at);
            const unsigned n = frames - done < left ? frames - done : left;
            aim(at + n);
            piece(done, n, static_cast<const Values&>(last_));
            done += n;
        }
    }

    // Where the line stood at the end of the last piece.
    const Values& last() const { return last_; }
    // The values of the point the line runs to.
    const Values& next() const { return to_; }
    // The next block starts afresh, from the values it works out.
    void restart() { started_ = false; }

private:
    template <class Step>
    void open(std::uint64_t at, Step& step)
    {
        const bool carried = started_ && at == end_;
        from_ = carried ? to_ : last_;
        start_ = at;
        end_ = (at / kControlStep + 1) * kControlStep;
        const bool first = !started_;
        step(at, static_cast<unsigned>(end_ - at), from_, to_);
        if (first)
            from_ = to_;
        started_ = true;
    }

    // The line's values at sample time `at` within the step: its end exactly at its end.
    void aim(std::uint64_t at)
    {
        if (at == end_) {
            last_ = to_;
            return;
        }
        const float share = static_cast<float>(at - start_) / static_cast<float>(end_ - start_);
        for (unsigned k = 0; k < N; ++k)
            last_[k] = from_[k] + (to_[k] - from_[k]) * share;
    }

    Values from_{};
    Values to_{};
    Values last_{};
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
    bool started_ = false;
};

} // namespace Lumora::Corvane::Module

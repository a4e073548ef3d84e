#pragma once

namespace Platform {

// The song's position in beats from the bar numbers a host gives. Hosts number bars through a
// change of time signature, so bar × beats per bar counts the bars before the change in the new
// signature's beats: from 4/4 to 3/4 at bar 10 the position would fall from 40 beats to 30, a
// jump back, and from 3/4 to 4/4 leap ahead. The count instead goes on from the change's bar
// line, converted into the new note value (a change always falls on a bar line), as an offset
// beyond bar × beats per bar. The first bar has nothing before it, so a change there (or a jump
// back to the start) counts from 0 again.
class HostBarCount {
public:
    // Takes the bar (counted from 0) and the signature the host gives now, and answers the beat,
    // in the signature's note value, at which that bar starts.
    double barStart(double bar, double beatsPerBar, double beatUnit);
    // The offset the last signature change left.
    double offset() const { return offset_; }
    // A host that gives the whole song's beat itself: the bars need no offset.
    void countFromStart() { offset_ = 0.0; }

private:
    bool known_ = false;
    double beatsPerBar_ = 4.0;
    double beatUnit_ = 4.0;
    double offset_ = 0.0;
};

} // namespace Platform

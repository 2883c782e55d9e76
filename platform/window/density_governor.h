// DensityGovernor: how many drawing-buffer pixels per CSS pixel a page draws at, stepped to the
// frame rate it gets. A phone's browser draws the picture in parallel with the game, so a frame
// that costs too much shows as a longer wait between frames, not as time in the game's own frame:
// the governor is told the time between frames and answers with the density to draw at.
//
// It steps down as soon as a short run of frames comes too slowly for the display (the game
// stutters at once otherwise) and up again only after a longer run of quick ones. A step up that
// brings slow frames back within a few seconds was a step too far: the next try at that density
// waits twice as long (up to a minute), so the picture does not pulse between two densities. The
// density never goes below one pixel per CSS pixel, nor above the ceiling (the quality's cap).
//
// The display's pace is learnt from the frames themselves: the quickest run of frames seen is one
// frame of the display (60, 90, 120 Hz ...); a run is slow when its frames take clearly longer.
#pragma once

namespace ck {

class DensityGovernor {
public:
    // Frames per verdict: half a second at 60 Hz.
    static constexpr int kRun = 30;
    // How much density one step takes off or gives back.
    static constexpr double kStep = 0.25;
    // A run is slow past this many display frames a frame (below 48 Hz on a 60 Hz display) ...
    static constexpr double kSlow = 1.25;
    // ... and quick below this many (57 Hz on 60).
    static constexpr double kQuick = 1.06;
    // Quick runs in a row before the first step up, and most a failed try can make it.
    static constexpr int kUpAfterRuns = 4;
    static constexpr int kMostUpAfterRuns = 120;
    // A step down this many runs or fewer after a step up says the step up failed.
    static constexpr int kFailedWithinRuns = 8;

    // ceiling: the most pixels per CSS pixel to draw at (under 1, it is 1).
    explicit DensityGovernor(double ceiling = 1.0);

    // The density to draw at now.
    double density() const { return density_; }
    double ceiling() const { return ceiling_; }
    // A new ceiling (the device or quality changed); the density is kept under it.
    void setCeiling(double ceiling);

    // One frame took `intervalMs` since the previous one. True when density() changed.
    bool frame(double intervalMs);
    // Frames stopped (a pause, a hidden page): the run going on is dropped, nothing else.
    void interrupt();

    // The display's frame, as learnt so far, in ms (0 before a whole run was seen).
    double displayFrameMs() const { return displayMs_; }

private:
    bool verdict(double meanMs);
    void step(double to);

    double ceiling_ = 1.0;
    double density_ = 1.0;
    double displayMs_ = 0;
    int runFrames_ = 0;
    double runMs_ = 0;
    bool settling_ = false;
    int quickRuns_ = 0;
    int upAfterRuns_ = kUpAfterRuns;
    int runsSinceUp_ = -1;
};

}  // namespace ck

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
// The aim is 60 frames a second: a run is slow when its frames take clearly longer than a 60 Hz
// display's, quick when they come about that often or faster. A quicker display (90, 120 Hz) is
// not chased at the cost of pixels; a slower one (a phone saving power at 30 Hz) draws at 1.
#pragma once

namespace ck {

class DensityGovernor {
public:
    // A verdict every run of frames: 30 frames, or half a second when they come more slowly
    // (then at least kFewestInRun), so a slow page is judged as often as a quick one.
    static constexpr int kRun = 30;
    static constexpr double kRunMs = 500;
    static constexpr int kFewestInRun = 4;
    // The frames right after a step pay for the new buffer and the layout: not counted.
    static constexpr int kSettleFrames = 3;
    // How much density one step takes off or gives back.
    static constexpr double kStep = 0.25;
    // The frame aimed at, and how long a run's frames may take: slow past 1.25 of it (below 48
    // frames a second), quick under 1.06 (above 56).
    static constexpr double kAimMs = 1000.0 / 60;
    static constexpr double kSlow = 1.25;
    static constexpr double kQuick = 1.06;
    // Quick runs in a row before a step up (two seconds at 60 Hz), and most a failed try can make
    // it.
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

private:
    bool verdict(double meanMs);
    void step(double to);

    double ceiling_ = 1.0;
    double density_ = 1.0;
    int runFrames_ = 0;
    double runMs_ = 0;
    int settleFrames_ = 0;
    int quickRuns_ = 0;
    int upAfterRuns_ = kUpAfterRuns;
    int runsSinceUp_ = -1;
};

}  // namespace ck

#pragma once

// The drifting picture of the left column. The picture repeats itself after half its width, so moving it one
// pixel per tick and jumping back by that half after each cycle looks like an endless scroll to the right.
class Animation final
{
public:
    Animation() = default;

    // AnimationPeriod := half the picture width, AnimationOffset := random01 (0 <= r < 1) of the period; both
    // rounded to the nearest integer, a half to the even neighbour.
    void Start(int pictureWidth, double random01);

    // One tick: the offset falls by one pixel and wraps from 0 to AnimationPeriod - 1.
    // Returns the picture's new left edge, minus AnimationOffset.
    int ScrollAnimation();

    int AnimationPeriod() const { return m_period; }
    int AnimationOffset() const { return m_offset; }

    // The tick interval in milliseconds for a slider position: the position cubed. 0 means no ticks.
    static int TickInterval(int sliderPosition);

private:
    int m_period = 0;
    int m_offset = 0;
};

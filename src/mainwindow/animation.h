#pragma once

// The drifting picture of the left column. The picture repeats itself after half its width, so moving it one
// pixel per tick and jumping back by that half after each cycle looks like an endless scroll to the right.
class Animation final
{
public:
    Animation() = default;

    // animationPeriod := half the picture width, animationOffset := random01 (0 <= r < 1) of the period; both
    // rounded to the nearest integer, a half to the even neighbour.
    void start(int pictureWidth, double random01);

    // One tick: the offset falls by one pixel and wraps from 0 to animationPeriod - 1.
    // Returns the picture's new left edge, minus animationOffset.
    int scrollAnimation();

    int animationPeriod() const { return m_period; }
    int animationOffset() const { return m_offset; }

    // The tick interval in milliseconds for a slider position: the position cubed. 0 means no ticks.
    static int tickInterval(int sliderPosition);

private:
    int m_period = 0;
    int m_offset = 0;
};

#include "animation.h"

#include <cmath>

namespace {
// The default floating-point rounding mode rounds a half to the even neighbour.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}
} // namespace

void Animation::Start(int pictureWidth, double random01)
{
    m_period = RoundHalfEven(pictureWidth / 2.0);
    m_offset = RoundHalfEven(random01 * m_period);
}

int Animation::ScrollAnimation()
{
    if (m_period <= 0)
        return -m_offset;
    m_offset = (m_offset == 0 ? m_period : m_offset) - 1;
    return -m_offset;
}

int Animation::TickInterval(int sliderPosition)
{
    return RoundHalfEven(std::pow(double(sliderPosition), 3.0));
}

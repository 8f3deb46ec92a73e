#include "animation.h"

#include <cmath>

namespace {
// The default floating-point rounding mode rounds a half to the even neighbour.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}
} // namespace

void Animation::start(int pictureWidth, double random01)
{
    m_period = roundHalfEven(pictureWidth / 2.0);
    m_offset = roundHalfEven(random01 * m_period);
}

int Animation::scrollAnimation()
{
    if (m_period <= 0)
        return -m_offset;
    m_offset = (m_offset == 0 ? m_period : m_offset) - 1;
    return -m_offset;
}

int Animation::tickInterval(int sliderPosition)
{
    return roundHalfEven(std::pow(double(sliderPosition), 3.0));
}

#include "progressline.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int terminalColumns(FILE *terminal)
{
    winsize size = {};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

ProgressLine::ProgressLine(FILE *terminal) : m_terminal(terminal) {}

int ProgressLine::width() const
{
    // One column short of the terminal's: a character in the last column makes some terminals wrap at once.
    return m_terminal ? terminalColumns(m_terminal) - 1 : 0;
}

void ProgressLine::show(const QString &text)
{
    if (!m_terminal)
        return;
    m_text = text;
    draw();
}

void ProgressLine::hide()
{
    if (!m_terminal || !m_shown)
        return;
    std::fputs("\r\033[K", m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
}

void ProgressLine::restore()
{
    if (m_terminal && !m_shown && !m_text.isEmpty())
        draw();
}

void ProgressLine::draw()
{
    const int width = this->width();
    const QString text = m_text.size() > width ? m_text.left(qMax(0, width - 1)) + QChar(0x2026) : m_text;
    std::fputs(("\r" + text.toUtf8() + "\033[K").constData(), m_terminal);
    std::fflush(m_terminal);
    m_shown = true;
}

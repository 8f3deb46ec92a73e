#pragma once

#include <QString>

#include <cstdio>

// One line on a terminal that is redrawn in place ("\r", the text, erase to the end of the line), cut to the
// terminal's width so that it never wraps. Other output to the same terminal hides it first and restores it after.
class ProgressLine final
{
    Q_DISABLE_COPY_MOVE(ProgressLine)

public:
    // terminal: the stream of a terminal, or nullptr for no line at all.
    explicit ProgressLine(FILE *terminal);

    bool isActive() const { return m_terminal != nullptr; }
    // The characters a line may hold without wrapping; 0 without a terminal.
    int width() const;
    void show(const QString &text);
    // Erases the line (if shown); restore() shows it again.
    void hide();
    void restore();

private:
    void draw();

    FILE *m_terminal;
    QString m_text;
    bool m_shown = false;
};

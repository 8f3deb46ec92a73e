#pragma once

#include <QObject>
#include <QString>

// What the pattern field does with the text one key stroke produces.
enum class PatternKey
{
    Accept,      // a-z, A-Z, 0-9, "-", "?", Backspace: the field handles it as usual
    StartSearch, // Enter (carriage return): swallowed, the search starts
    Drop,        // Ctrl+Enter (line feed): swallowed silently
    Refuse,      // any other printable character: swallowed after a message
    PassThrough, // no character, or another control character: the field's own keys and shortcuts
};

PatternKey classifyPatternKey(const QString &text);

// Filter on the pattern field: every character typed into it passes here before the field sees it. Keys that
// produce no printable character (arrows, Delete, Tab, Ctrl+C/V/X/Z/A) pass to the field unchanged, so its editing
// keys and clipboard shortcuts work; text pasted that way is checked by the search when it starts.
class PatternFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PatternFilter)

public:
    explicit PatternFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void startRequested();

private:
    bool filterText(const QString &text);
};

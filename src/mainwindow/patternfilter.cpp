#include "patternfilter.h"

#include "messagebox.h"
#include "searchrequest.h"
#include "wording.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

// The first character of text (a whole code point) that the field refuses, or empty.
QString firstRefused(const QString &text)
{
    return firstForbiddenCharacter(text, PatternText::Typed);
}

} // namespace

PatternKey classifyPatternKey(const QString &text)
{
    if (text.isEmpty())
        return PatternKey::PassThrough;
    if (text == QLatin1String("\r"))
        return PatternKey::StartSearch;
    if (text == QLatin1String("\n"))
        return PatternKey::Drop;
    if (firstRefused(text).isEmpty())
        return PatternKey::Accept;
    if (text.size() == 1 && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f))
        return PatternKey::PassThrough;
    return PatternKey::Refuse;
}

PatternFilter::PatternFilter(QObject *parent) : QObject(parent) {}

bool PatternFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl+Enter is a line feed, plain Enter a carriage return, whatever text the platform attaches.
            return filterText(key->modifiers() & Qt::ControlModifier ? QStringLiteral("\n") : QStringLiteral("\r"));
        }
        return filterText(key->text());
    }
    if (event->type() == QEvent::InputMethod) {
        // Composed characters (dead keys, input methods) arrive here instead of as key presses.
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!commit.isEmpty() && classifyPatternKey(commit) == PatternKey::Refuse) {
            ShowMessage(MessageIcon::Error, forbiddenCharacterMessage(firstRefused(commit)));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PatternFilter::filterText(const QString &text)
{
    switch (classifyPatternKey(text)) {
    case PatternKey::Accept:
    case PatternKey::PassThrough:
        return false;
    case PatternKey::StartSearch:
        emit startRequested();
        return true;
    case PatternKey::Drop:
        return true;
    case PatternKey::Refuse:
        ShowMessage(MessageIcon::Error, forbiddenCharacterMessage(firstRefused(text)));
        return true;
    }
    return false;
}
